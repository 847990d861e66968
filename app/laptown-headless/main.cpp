// laptown-headless: runs the game loop without a window, for tests, tools and scripted play.
#include <iostream>

#include "app/laptown-headless/cli.h"

int main(int argc, char** argv) { return lt::run_headless(argc, argv, std::cout, std::cerr); }
