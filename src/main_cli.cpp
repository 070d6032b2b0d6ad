/*
 * Hands the arguments and standard streams to CommandLine, whose result becomes the exit status.
 */
#include <iostream>

#include "CommandLine.h"

int main(int argc, char* argv[]) {
  return CommandLine(argc, argv).run({std::cin, std::cout}, std::cerr);
}
