// hadith-content-check DIR: reports every missing or unusable asset of a
// content pack and exits non-zero if there is any.
#include <iostream>
#include <string>

#include "app/content_check.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: hadith-content-check DIR\n";
        return 2;
    }
    return app::check_content(argv[1], std::cout);
}
