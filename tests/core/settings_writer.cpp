// A writer for the crash test: saves two favourite sets in turn, without end.
//   settings_writer PATH   writes one byte to stdout once it is about to start
#include <unistd.h>

#include <cstdio>

#include "core/app_state.h"
#include "core/settings_store.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: settings_writer PATH\n");
        return 2;
    }
    core::SettingsStore store(argv[1]);
    core::AppState odd, even;
    for (int n = 1; n <= 42; ++n) {
        odd.favourite(n) = n % 2;
        even.favourite(n) = 1 - n % 2;
    }
    if (::write(STDOUT_FILENO, "r", 1) != 1) return 1;
    for (;;) {
        if (!store.save_favourites(even)) return 1;
        if (!store.save_favourites(odd)) return 1;
    }
}
