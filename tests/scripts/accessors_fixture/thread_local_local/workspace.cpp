/*
 * Gives each thread its own Workspace, valid until that thread ends.
 */
namespace fixture {

struct Workspace {
    int used = 0;
};

Workspace &workspace_of_this_thread()
{
    thread_local Workspace workspace;
    return workspace;
}

}  // namespace fixture
