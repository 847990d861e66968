// laptown: the desktop game in a window.
#include <iostream>

#include "app/laptown/desktop.h"

int main(int argc, char** argv) { return lt::run_desktop(argc, argv, std::cout, std::cerr); }
