#include "app/app.h"

#include "core/menu.h"

namespace app {

App::App(content::ContentPack& content, std::string settings_path, platform::Renderer& renderer,
         platform::SoundOutput& sound, platform::SystemServices& system, AppOptions options)
    : system_(system),
      settings_(std::move(settings_path)),
      services_{state_, catalogue_, settings_, content, sound, system, options.contact_url} {
    for (const char* imageless : {"swipe_controller", "favourite_selected", "favourites", "btn_controller"}) {
        content.expect_no_image(imageless);
    }
    core::register_menu(registry_, services_);
    scene_ = std::make_unique<scene::Scene>(registry_, content, content, renderer, options.screen_width,
                                            options.screen_height);
}

void App::start() { scene_->start("menu"); }

}  // namespace app
