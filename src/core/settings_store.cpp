// Placeholder until the settings store lands: defaults only, nothing written.
#include "core/settings_store.h"

namespace core {

SettingsStore::SettingsStore(std::string path) : path_(std::move(path)) {}
void SettingsStore::load_all(AppState& state) const {
    state.loop = 0;
    state.tool_tip = 1;
    reload_favourites(state);
}
void SettingsStore::reload_favourites(AppState& state) const { state.fav.fill(0); }
bool SettingsStore::save_favourites(const AppState&) { return false; }
bool SettingsStore::save_loop(int) { return false; }
bool SettingsStore::save_tour_done() { return false; }

}  // namespace core
