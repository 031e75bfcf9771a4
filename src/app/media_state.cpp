/*
 * Builds a snapshot of the app for the media controls, status and hadith from the app's state and
 * the active controls from its scene, and compares two snapshots field by field.
 */
#include "app/media_state.h"

#include <tuple>

#include "bar/kinds.h"

namespace app {

namespace {

// Ties references, not copies, so `m` must outlive the result. A field left out here would change
// without the comparison noticing.
auto fields(const MediaState& m) {
    return std::tie(m.status, m.title, m.edition, m.hadith, m.can_play, m.can_pause, m.can_stop, m.can_previous,
                    m.can_next);
}

}  // namespace

bool MediaState::operator==(const MediaState& o) const { return fields(*this) == fields(o); }

MediaState media_state(App& app, const content::ContentPack& pack) {
    const core::AppState& state = app.state();
    const scene::Scene& scene = app.scene();
    MediaState m;
    m.edition = pack.edition_name().empty() ? app_display_name : pack.edition_name();
    // Playing is tested first, so it wins if both flags are set.
    if (state.audio_playing) m.status = MediaState::Status::playing;
    else if (state.paused) m.status = MediaState::Status::paused;
    if (m.status != MediaState::Status::stopped && content::Catalogue::valid(state.hadith)) {
        m.hadith = state.hadith;
        m.title = content::one_line_title(pack.title(state.hadith));
    }
    m.can_play = scene.exists(bar::kind::btn_play_all);
    m.can_pause = scene.exists(bar::kind::pause);
    m.can_stop = scene.exists(bar::kind::stop);
    m.can_previous = scene.exists(bar::kind::btn_play_previous);
    m.can_next = scene.exists(bar::kind::btn_play_next);
    return m;
}

}  // namespace app
