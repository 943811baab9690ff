/*
 * Passes the command line and standard streams on, returning the exit code.
 */
#include <iostream>

#include "app/runner/GameRunner.hpp"

int main(int argc, char** argv) { return colorgame::RunColorgame(argc, argv, std::cout, std::cerr); }
