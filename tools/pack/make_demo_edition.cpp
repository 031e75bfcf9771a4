// make_demo_edition DIR: writes the generated demo edition's source.
#include <iostream>

#include "demo_edition.h"

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '\0') {
        std::cerr << "usage: make_demo_edition DIR\n";
        return 2;
    }
    return pack::write_demo_edition(argv[1], std::cerr) ? 0 : 1;
}
