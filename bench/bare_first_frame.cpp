// The start-up baseline: a bare SDL program that opens a window, draws the
// menu screen's images from a content pack in layout order, presents that one
// frame and exits. Usage: bare_first_frame --content DIR
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bare_sdl.h"

int main(int argc, char** argv) {
    std::string content;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--content") == 0) content = argv[i + 1];
    }
    if (content.empty()) {
        std::fprintf(stderr, "usage: bare_first_frame --content DIR\n");
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    IMG_Init(IMG_INIT_PNG);
    int status = 0;
    {
        bench::BareSdl bare({content});
        if (!bare.ok()) {
            std::fprintf(stderr, "no renderer: %s\n", SDL_GetError());
            status = 1;
        } else {
            bare.draw_frame(bench::layout_images(content, "menu"));
            std::printf("first frame presented\n");
        }
    }
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
    return status;
}
