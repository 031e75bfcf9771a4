// Preloaded into a program under the start-up benchmark: after the program's
// first SDL_RenderPresent returns, writes one line to the file descriptor named
// by HADITH_BENCH_PRESENT_FD, so the runner sees the moment the first frame
// was presented, whatever the program does before and after.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>

struct SDL_Renderer;

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
    using Present = void (*)(SDL_Renderer*);
    static Present real = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    static bool marked = false;
    if (real) real(renderer);
    if (marked) return;
    marked = true;
    if (const char* fd = std::getenv("HADITH_BENCH_PRESENT_FD")) {
        const int n = std::atoi(fd);
        if (n > 2) {
            const char line[] = "presented\n";
            (void)!write(n, line, sizeof line - 1);
            close(n);
        }
    }
}
