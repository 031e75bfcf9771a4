// What to decode ahead: the images the next touch may need, given what the
// screen shows now.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "content/catalogue.h"
#include "content/content_pack.h"
#include "core/app_state.h"
#include "scene/scene.h"

namespace app {

// Most wanted first, as the next touch is likely to need them. On a shown
// hadith: the next hadith's first part (a swipe on), the screen's elements
// that do not show now (the list under the hadith, for a return), the bar's
// controls in every configuration and face, the rest of the next hadith that
// shows at rest, the previous hadith's (a swipe back), the lower parts of the
// page (a drag), the page in the other language (the translation control).
// On the list: the page under the finger, which its release opens, then the
// controls a shown hadith brings. On the menu: the page of a favourite under
// the finger, the reader's list and controls; on the intro and contact
// screens, the menu.
std::vector<std::string> images_ahead(const scene::Scene& scene, const core::AppState& state,
                                      const content::Catalogue& catalogue, const content::ContentPack& pack);

// The answer above, worked out again only when what it rests on changes (the
// screen, the hadith shown and its language, the list button under the
// finger, which elements show).
class ImagesAhead {
public:
    // True when the answer changed since the last call.
    bool update(const scene::Scene& scene, const core::AppState& state, const content::Catalogue& catalogue,
                const content::ContentPack& pack);
    const std::vector<std::string>& images() const { return images_; }

private:
    struct Key {
        std::string screen;
        int hadith = -1;
        int pressed = -1;
        bool english = false;
        std::uint64_t showing = 0;
        bool operator==(const Key& o) const {
            return hadith == o.hadith && pressed == o.pressed && english == o.english && showing == o.showing &&
                   screen == o.screen;
        }
    };
    Key key_;
    std::vector<std::string> images_;
};

}  // namespace app
