// What every behaviour module is handed: the shared state, the catalogue, the
// settings store, the content pack and the platform services. Nothing is global.
#pragma once

#include <string>

#include "content/catalogue.h"
#include "content/content_pack.h"
#include "core/app_state.h"
#include "core/settings_store.h"
#include "platform/sound.h"
#include "platform/system.h"

namespace core {

struct Services {
    AppState& state;
    const content::Catalogue& catalogue;
    SettingsStore& settings;
    const content::ContentPack& content;
    platform::SoundOutput& sound;
    platform::SystemServices& system;
    // The web address the contact screen's icon opens.
    std::string contact_url;
};

// Every sound of the app is started at this priority.
constexpr int sound_priority = 10;

// Drawing layers, lowest first: pages lie under the bar, overlays on the
// pages, greyed placeholders beneath their controls, the list and its bar
// above the controls, the tour above everything.
namespace layer {
constexpr int page = 0;
constexpr int overlay = 1;
constexpr int bar = 2;
constexpr int placeholder = 3;
constexpr int control = 4;
constexpr int list = 5;
constexpr int selection = 6;
constexpr int tour = 7;
}  // namespace layer

}  // namespace core
