/*
 * Hands the arguments to run_program, whose result becomes the exit code.
 */
#include "app/main_block.h"

int main(int argc, char *argv[])
{
    return app::run_program(argc, argv);
}
