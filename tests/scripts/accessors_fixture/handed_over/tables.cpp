// What a source may hold: tables, constants and values built once, functions
// and classes with their own members.

#include <array>
#include <functional>
#include <string>

namespace fixture {

namespace {

constexpr int kChunk = 1 << 20;
const std::array<const char *, 2> kNames = {"one", "two"};
const char *const kTitle = "title";
static const std::string kSuffix = ".part";

struct Pool {
    static Pool &make();
    int count = 0;
};

int twice(int v) { return 2 * v; }

const auto kSquare = [](int v) { return v * v; };

}  // namespace

class Job {
public:
    Job(int size) : size_{size}, parts_(size / kChunk) {}
    int parts() const { return parts_; }

private:
    static int counted(int v);
    int size_;
    int parts_ = 0;
};

int Job::counted(int v)
{
    static const std::array<int, 3> table = {1, 2, 3};
    static constexpr int limit = 3;
    int total = 0;
    for (int i = 0; i < limit; ++i)
        total += table[i] * v;
    const std::function<int(int)> f = [](int x) { return x + 1; };
    return f(total) + twice(kSquare(v)) + static_cast<int>(kNames.size());
}

void set_size(Job &job, int size);

}  // namespace fixture
