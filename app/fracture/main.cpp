/*
 * Hands the arguments, minus the program name, to runFractureCommand with the standard streams.
 */
#include <iostream>
#include <string>
#include <vector>

#include "app/FractureCommand.h"

int main(int argc, char** argv) {
    return lh::runFractureCommand(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                  std::cerr);
}
