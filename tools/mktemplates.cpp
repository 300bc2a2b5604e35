// mktemplates <program folder>: writes the template tables into
// <program folder>/ini/ and the .dat masters into <program folder>/.
#include "data/layouts/templates.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mktemplates <program folder>\n");
        return 2;
    }
    try {
        data::writeProgramFolderTemplates(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mktemplates: %s\n", e.what());
        return 1;
    }
    return 0;
}
