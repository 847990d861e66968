/*
 * Passes the command line and standard streams to run_balance, whose status it returns.
 */
#include <iostream>

#include "app/laptown-balance/balance.h"

int main(int argc, char** argv) { return balance::run_balance(argc, argv, std::cout, std::cerr); }
