#include "app/app.h"

#include "core/intro_contact.h"
#include "core/menu.h"
#include "favourites/favourites.h"
#include "player/player.h"
#include "reader/reader.h"
#include "reader/return_to_list.h"
#include "reader/translation.h"
#include "tour/tour.h"

namespace app {

App::App(content::ContentPack& content, std::string settings_path, platform::Renderer& renderer,
         platform::SoundOutput& sound, platform::SystemServices& system, AppOptions options)
    : system_(system),
      settings_(std::move(settings_path)),
      services_{state_, catalogue_, settings_, content, sound, system, options.contact_url} {
    for (const char* imageless : {"swipe_controller", "favourite_selected", "favourites", "btn_controller"}) {
        content.expect_no_image(imageless);
    }
    // A page part whatever its image behaves as a page: as wide as the screen,
    // and without a usable image reaching down to the bar (or the bottom edge
    // without one).
    double page_height = options.screen_height;
    if (const scene::Layout* reader = content.layout("reader")) {
        for (const scene::LayoutEntry& e : reader->entries) {
            if (e.kind == "base" && e.y > 0 && e.y < page_height) page_height = e.y;
        }
    }
    const platform::Size page{options.screen_width, static_cast<int>(page_height)};
    for (const content::HadithRecord& r : catalogue_.all()) {
        for (const std::string& part : r.arabic_parts) content.set_page_size(part, page);
        for (const std::string& part : r.english_parts) content.set_page_size(part, page);
    }
    // Several modules add handlers to the same kinds (the swipe controller
    // above all); they run in this order.
    core::register_menu(registry_, services_);
    reader::register_reader(registry_, services_);
    player::register_player(registry_, services_);
    reader::register_translation(registry_, services_);
    reader::register_return_to_list(registry_, services_);
    favourites::register_favourites(registry_, services_);
    tour::register_tour(registry_, services_);
    core::register_intro_contact(registry_, services_);
    scene_ = std::make_unique<scene::Scene>(registry_, content, content, renderer, options.screen_width,
                                            options.screen_height);
}

void App::start() { scene_->start("menu"); }

}  // namespace app
