#include "app/prefetch.h"

#include <algorithm>

#include "bar/bar.h"

namespace app {

namespace {

bool english_shown(const scene::Scene& scene, const content::HadithRecord& shown) {
    return scene.exists(shown.english_parts.front());
}

class Wanted {
public:
    explicit Wanted(const content::ContentPack& pack) : pack_(pack) {}

    void add(const std::string& image) {
        if (std::find(out_.begin(), out_.end(), image) == out_.end()) out_.push_back(image);
    }
    // The parts of a page that lie on a screen `height` high when the page
    // rests at its top.
    void page_at_rest(const std::vector<std::string>& parts, int height) {
        int y = 0;
        for (const std::string& part : parts) {
            if (y >= height) break;
            add(part);
            const auto size = pack_.image_size(part);
            y += size ? size->h : height;
        }
    }
    void list_buttons() {
        for (int n = content::first_hadith; n <= content::last_hadith; ++n) add(content::list_button(n));
    }
    // Elements on the screen that do not show now (inactive or hidden
    // controls, the list under an open hadith): the next touch may bring them
    // back, and a release point has dropped their textures.
    void unshown(const scene::Scene& scene) {
        for (const scene::Element* e : scene.elements()) {
            if (!e->active() || !e->visible) add(e->image());
        }
    }
    // Every control of the reader's bar, whatever its configuration or face:
    // the loop pair is made only when a hadith opens, the other faces of the
    // favourite and translation controls come by changing form.
    void bar_controls() {
        for (const bar::PlayerControl& p : bar::player_controls) {
            add(std::string(p.control));
            add(std::string(p.placeholder));
        }
        for (std::string_view k : {bar::kind::btn_loop, bar::kind::btn_loop_faded}) add(std::string(k));
        for (std::string_view k : bar::kind::favourite_forms) add(std::string(k));
        for (std::string_view k : bar::kind::translation_forms) add(std::string(k));
    }
    void layout(std::string_view screen) {
        if (const scene::Layout* l = pack_.layout(std::string(screen))) {
            for (const scene::LayoutEntry& e : l->entries) add(e.kind);
        }
    }
    std::vector<std::string> take() { return std::move(out_); }

private:
    const content::ContentPack& pack_;
    std::vector<std::string> out_;
};

}  // namespace

std::vector<std::string> images_ahead(const scene::Scene& scene, const core::AppState& state,
                                      const content::Catalogue& catalogue, const content::ContentPack& pack) {
    Wanted wanted(pack);
    const int height = scene.height();
    if (scene.screen() == content::screen::reader) {
        if (const content::HadithRecord* shown = catalogue.find(state.hadith)) {
            // What a swipe on shows first is the next page's first part; its
            // other parts come to rest beneath the bar.
            const content::HadithRecord* next = catalogue.find(state.hadith + 1);
            if (next) wanted.add(next->arabic_parts.front());
            wanted.unshown(scene);
            wanted.bar_controls();
            if (next) wanted.page_at_rest(next->arabic_parts, height);
            if (const content::HadithRecord* previous = catalogue.find(state.hadith - 1))
                wanted.page_at_rest(previous->arabic_parts, height);
            const bool english = english_shown(scene, *shown);
            const std::vector<std::string>& parts = english ? shown->english_parts : shown->arabic_parts;
            for (std::size_t i = 1; i < parts.size(); ++i) wanted.add(parts[i]);
            wanted.page_at_rest(english ? shown->arabic_parts : shown->english_parts, height);
        } else {
            if (const content::HadithRecord* chosen = catalogue.find(state.btn_pressed))
                wanted.page_at_rest(chosen->arabic_parts, height);
            wanted.unshown(scene);
            wanted.bar_controls();
        }
    } else if (scene.screen() == content::screen::menu) {
        // A favourite under the finger opens on the reader.
        if (const content::HadithRecord* chosen = catalogue.find(state.btn_pressed))
            wanted.page_at_rest(chosen->arabic_parts, height);
        wanted.list_buttons();
        wanted.layout(content::screen::reader);
        wanted.bar_controls();
    } else {
        // The intro and contact screens go back to the menu.
        wanted.layout(content::screen::menu);
    }
    return wanted.take();
}

bool ImagesAhead::update(const scene::Scene& scene, const core::AppState& state, const content::Catalogue& catalogue,
                         const content::ContentPack& pack) {
    const content::HadithRecord* shown = catalogue.find(state.hadith);
    Key key{scene.screen(), state.hadith, state.btn_pressed, shown && english_shown(scene, *shown), 0};
    // Which elements show: a control turned on or off changes the answer.
    scene.for_each_element([&key](const scene::Element& e) {
        key.showing = key.showing * 31 + e.id() * 2 + (e.active() && e.visible ? 1 : 0);
    });
    if (key == key_) return false;
    key_ = std::move(key);
    std::vector<std::string> images = images_ahead(scene, state, catalogue, pack);
    if (images == images_) return false;
    images_ = std::move(images);
    return true;
}

}  // namespace app
