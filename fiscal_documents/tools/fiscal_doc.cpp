/*
 * Hands the command-line arguments, without the program name, to fiscaldoc::run and exits with its
 * result.
 */
#include "fiscal_documents/FiscalDoc.h"

#include <iostream>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    return fiscaldoc::run(args, std::cout, std::cerr);
}
