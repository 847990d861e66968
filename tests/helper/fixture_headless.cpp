// laptown-headless with the tests' sample components beside the game's, for the command-line
// tool's tests, whose fixture scenes are built from them.
#include <iostream>

#include "app/laptown-headless/cli.h"
#include "tests/support/sample_types.h"

int main(int argc, char** argv) {
    return lt::run_headless(argc, argv, std::cout, std::cerr, lt::test::register_sample_types);
}
