/*
 * Tests the app's state, scene and sound log against a table of named rules once per call of
 * check() and returns the first rule that is broken. Before the rules run, check() starts its
 * history afresh if the app's generation changed, replays the sound calls into its own list of
 * sounds, and sorts the scene's elements into small indexes. The rules read those indexes and that
 * list instead of walking the scene themselves, so this preparation has to come first. A few rules
 * also compare with what an earlier check stored. Settings are held against the parsed text of
 * data.ini, and the bar against tabled configurations by way of a string of letters.
 */
#include "soak/invariants.h"

#include <sys/stat.h>

#include <sstream>
#include <unordered_map>

#include "app/app.h"
#include "bar/bar.h"
#include "content/catalogue.h"
#include "content/rules.h"
#include "scene/scene.h"

namespace soak {

namespace {

constexpr int frame_rate = scene::Scene::frame_rate;
// Frames an Arabic first part may spend moving wholly off the screen: it is
// created one screen width off and is on the screen after its first move.
constexpr int off_screen_allowance = 3;
// A one-shot recitation is heard for S seconds; the bar returns to rest
// (S + 1) seconds after play, later still when play came before the swipe
// controller existed (it counts the recitation down).
constexpr int late_end_allowance = 30;

// Removes spaces, tabs and carriage returns at both ends. Text made of nothing else gives an empty
// string, which parse_settings() relies on to skip blank lines.
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// The prefix takes 6 characters and the suffix 3, so a length above 9 leaves at least one
// character between them: "hadith1_en" has 10 and passes, "hadith_en" has 9 and does not.
bool is_page_part(const std::string& kind) {
    return kind.size() > 9 && kind.compare(0, 6, "hadith") == 0 &&
           (kind.compare(kind.size() - 3, 3, "_ar") == 0 || kind.compare(kind.size() - 3, 3, "_en") == 0);
}

bool is_english_part(const std::string& kind) {
    return is_page_part(kind) && kind.compare(kind.size() - 3, 3, "_en") == 0;
}

// all() returns a reference, so its answer for a kind that is not indexed has to be an object that
// outlives the call.
const std::vector<const scene::Element*> no_elements;

// Stream formatting keeps messages short: 12.5 prints as "12.5", where std::to_string would give
// "12.500000".
std::string num(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

}  // namespace

// Slot 0 holds loop, slot 1 tool_tip and slot 1 + n the favourite n, so favourite 1 is in slot 2.
// settings_match_file() builds its list in the same order and compares slot by slot; change both
// together.
std::vector<int> parse_settings(const std::string& text) {
    std::vector<int> out(2 + content::hadith_count, 0);
    // tool_tip is the one setting whose default is 1. A file without the key must still yield 1
    // here.
    out[1] = 1;
    std::istringstream in(text);
    std::string line, section;
    while (std::getline(in, line)) {
        // Trimming first also drops the carriage return of a CR LF line end, which would otherwise
        // hide the closing bracket of a section line from the test below.
        line = trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        // A line of one character cannot be both brackets, so the length is at least 2 here and
        // the subtraction below cannot wrap around.
        if (line.front() == '[' && line.back() == ']') {
            section = trim(line.substr(1, line.size() - 2));
            continue;
        }
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
        int v = 0;
        try {
            std::size_t used = 0;
            // stoi stops quietly at the first character that is no digit: "12x" gives 12 with used
            // = 2. Comparing used with the length rejects such values, while an empty or too large
            // value throws and is caught. Either way the slot keeps its default or what an earlier
            // line gave it.
            v = std::stoi(value, &used);
            if (used != value.size()) continue;
        } catch (...) {
            continue;
        }
        // Section and key must match exactly, including case. When a key is repeated, the last
        // readable value wins.
        if (section == "settings" && key == "loop") out[0] = v;
        if (section == "settings" && key == "tool_tip") out[1] = v;
        if (section == "favourites") {
            for (int n = 1; n <= content::hadith_count; ++n) {
                if (key == content::favourite_key(n)) out[static_cast<std::size_t>(1 + n)] = v;
            }
        }
    }
    return out;
}

const std::vector<Invariant>& InvariantChecker::table() {
    using C = InvariantChecker;
    // The order matters: check() stops at the first failing row, so when several rules break in
    // one frame the earliest row is the one reported. The table is static because each checker
    // keeps pointers to its rows.
    static const std::vector<Invariant> t = {
        {"hadith_zero_off_reader", "hadith is 0 in list mode and on every other screen", &C::hadith_zero_off_reader},
        {"shown_hadith_record",
         "while hadith = N > 0: playing is N*100 or a segment id of N, hadith_length = (S+1)*60, timer <= "
         "hadith_length",
         &C::shown_hadith_record},
        {"translation_face_matches_page", "arabic_trans is the translation control exactly while an English page is shown",
         &C::translation_face_matches_page},
        {"one_segment_overlay", "at most one segment overlay exists", &C::one_segment_overlay},
        {"overlay_is_playing_segment", "a segment overlay is that of playing, a segment of the shown hadith",
         &C::overlay_is_playing_segment},
        {"loop_pair",
         "at most one pair of loop controls on the reader, none in list mode; an active one matches loop",
         &C::loop_pair},
        {"favourite_control",
         "exactly one favourite control on the reader; once the page rests it has the shown hadith's form",
         &C::favourite_control},
        {"page_stays_on_screen", "no Arabic first part keeps moving wholly off the screen",
         &C::page_stays_on_screen},
        {"one_page_of_the_shown_hadith",
         "at most one page (Arabic or English first part) exists, that of the shown hadith, at x = 0 once at "
         "rest; none in list mode",
         &C::one_page_of_the_shown_hadith},
        {"bar_configuration", "the reader's bar is in one of its tabled configurations", &C::bar_configuration},
        {"bar_matches_player_flags",
         "pause is active exactly while a recitation sounds, stop while one sounds or is paused",
         &C::bar_matches_player_flags},
        {"one_swipe_controller", "at most one swipe controller exists", &C::one_swipe_controller},
        {"settings_match_file", "loop, tool_tip and fav1..fav42 equal what data.ini holds",
         &C::settings_match_file},
        {"tool_tip_never_returns", "tool_tip never goes back from 0 to 1 in a run", &C::tool_tip_never_returns},
        {"sound_matches_audio_playing",
         "the sound output plays something exactly when audio_playing = 1; sounds start at priority 10",
         &C::sound_matches_audio_playing},
        {"silent_in_english", "nothing sounds or waits paused while the English page is shown",
         &C::silent_in_english},
        {"still_frame_changes_nothing",
         "a frame that begins with the app still changes no element, no app-state variable and calls no sound",
         &C::still_frame_changes_nothing},
    };
    return t;
}

std::vector<std::string> InvariantChecker::all_names() {
    std::vector<std::string> out;
    for (const Invariant& i : table()) out.push_back(i.name);
    return out;
}

InvariantChecker::InvariantChecker(std::set<std::string> only) {
    // Walking the table rather than the given names keeps the table's order, whatever names were
    // asked for. A name that matches no row selects nothing.
    for (const Invariant& i : table()) {
        if (only.empty() || only.count(i.name)) enabled_.push_back(&i);
    }
}

// Forgets what was learnt about the previous app instance. Sounds, element ids and settings from
// before would otherwise be compared with those of a new one and raise false failures.
void InvariantChecker::start_generation(SoakRun& run) {
    generation_ = run.generation();
    sounds_.clear();
    sound_fault_.clear();
    off_screen_frames_.clear();
    last_settings_.clear();
    last_file_ = FileId{};
    // Taking the current value as the previous one means the first comparison of a generation sees
    // no change, even if the last app ended with tool_tip at 0 and this one begins at 1.
    last_tool_tip_ = run.app().state().tool_tip;
    after_still_.taken = false;
    if (const scene::Layout* reader = run.pack().layout("reader")) {
        for (const scene::LayoutEntry& e : reader->entries) {
            // Either form may be the one in the layout; both are taken to stand at the same place.
            // bar_signature() measures the control's position from here.
            if (e.kind == "btn_favourite" || e.kind == "btn_favourite_1") {
                favourite_x_ = e.x;
                favourite_y_ = e.y;
            }
        }
    }
}

std::optional<Failure> InvariantChecker::check(SoakRun& run) {
    run_ = &run;
    // The history must be reset before this frame's sound calls are replayed, or the reset would
    // throw them away.
    if (run.generation() != generation_) start_generation(run);
    // Has to be read before follow_sound(), which empties the log. still_frame_changes_nothing()
    // needs to know whether there were any calls.
    sound_called_ = !run.sound().log().empty();
    follow_sound(run);
    // The index holds pointers to the scene's elements, so it is built anew at each check and not
    // carried over from one frame to the next.
    index_elements();
    for (const Invariant* i : enabled_) {
        std::string why = (this->*(i->check))();
        if (!why.empty()) return Failure{i->name, why, run.frames()};
    }
    return std::nullopt;
}

// Replays the output's call log into the checker's own account of what is
// heard, then counts one frame of sound for whatever is not paused.
void InvariantChecker::follow_sound(SoakRun& run) {
    auto& out = run.sound();
    // Calls are applied in the order they were made, since a stop followed by a play in one frame
    // must leave the new sound in the list, while the reverse must leave none.
    for (const std::string& call : out.log()) {
        std::istringstream in(call);
        std::string verb;
        in >> verb;
        if (verb == "play") {
            Sound s;
            int priority = 0;
            std::string mode;
            in >> s.id >> priority >> mode;
            s.looping = mode == "loop";
            // Only the first fault is kept, and it stays until the next generation. It is noted
            // here because the log is cleared below, and sound_matches_audio_playing() reports it
            // later.
            if (priority != 10 && sound_fault_.empty())
                sound_fault_ = "sound " + std::to_string(s.id) + " started at priority " + std::to_string(priority);
            // The id of a segment is expected to be played looping. Ids that belong to no segment,
            // such as that of a whole recitation, may be played once.
            if (!s.looping && run.app().catalogue().hadith_of_segment(s.id) > 0 && sound_fault_.empty())
                sound_fault_ = "segment sound " + std::to_string(s.id) + " started once, not looping";
            sounds_.push_back(s);
        } else if (verb == "stop") {
            // Stop, pause and resume are applied to the whole list, not to a single id.
            sounds_.clear();
        } else if (verb == "pause") {
            for (Sound& s : sounds_) s.paused = true;
        } else if (verb == "resume") {
            for (Sound& s : sounds_) s.paused = false;
        }
    }
    // Without this the next check would replay the same calls and count each sound twice.
    out.clear_log();
    for (Sound& s : sounds_) {
        // A sound started in this frame is counted for it too, so its count is 1 after the check
        // that first sees it.
        if (!s.paused) ++s.sounded_frames;
    }
    // One-shot sounds heard to their end are of no further interest.
    std::vector<Sound> kept;
    for (const Sound& s : sounds_) {
        // A one-shot sound stays past its end while alive() still accepts it. For a recitation of
        // 10 seconds at 60 frames a second, ended() turns true at 600 frames but the sound is
        // dropped at 691, because audio_playing may remain 1 in between.
        if (s.looping || s.paused || !ended(s) || alive(s)) kept.push_back(s);
    }
    sounds_.swap(kept);
}

namespace {

// The kinds the checks look up by name.
const std::vector<std::string>& named_kinds() {
    // The position in this list is the slot in by_kind_. A kind that a check asks all() for must
    // be listed here, or it looks as if no such element existed.
    static const std::vector<std::string> kinds = {
        "btn_play_all", "pause", "stop", "btn_play_previous", "btn_play_next", "btn_loop", "btn_loop_faded",
        "btn_play_faded", "pause_faded", "stop_faded", "btn_play_previous_faded", "btn_play_next_faded",
        "btn_favourite", "btn_favourite_1", "eng_trans", "arabic_trans", "eng_trans_decoy", "hadith_selection",
        "btn_menu", "swipe_controller"};
    return kinds;
}

const std::unordered_map<std::string, std::size_t>& kind_slots() {
    // Built once from named_kinds() on first use, so names and slots cannot drift apart.
    static const std::unordered_map<std::string, std::size_t> slots = [] {
        std::unordered_map<std::string, std::size_t> m;
        for (std::size_t i = 0; i < named_kinds().size(); ++i) m[named_kinds()[i]] = i;
        return m;
    }();
    return slots;
}

}  // namespace

// Sorts the elements in one pass. Inactive elements are indexed as well, since several rules are
// about how many exist; rules that care about active ones count those separately.
void InvariantChecker::index_elements() {
    const auto& catalogue = run_->app().catalogue();
    elements_ = run_->app().scene().elements();
    by_kind_.resize(named_kinds().size());
    // Clearing the inner lists rather than replacing them keeps their storage for the next frame.
    for (auto& v : by_kind_) v.clear();
    overlays_.clear();
    moving_first_parts_.clear();
    first_parts_.clear();
    list_shown_ = english_shown_ = false;
    const bool reader = run_->app().scene().screen() == "reader";
    for (const scene::Element* e : elements_) {
        const std::string& kind = e->kind();
        // Exact names are tried before prefixes. "hadith_selection" starts with "hadith" and would
        // otherwise be handled as a part of a page.
        if (auto it = kind_slots().find(kind); it != kind_slots().end()) {
            by_kind_[it->second].push_back(e);
        } else if (kind.compare(0, 6, "hadith") == 0) {
            // Any active English part counts, not just the first one, so a page whose first part
            // is gone or inactive is still seen as shown.
            if (e->active() && is_english_part(kind)) english_shown_ = true;
            const int arabic = catalogue.hadith_of_arabic_first_part(kind);
            // Being active and having a speed are both required here, while the list of first
            // parts below takes inactive and resting ones too.
            if (e->active() && e->speed != 0 && arabic > 0) moving_first_parts_.push_back(e);
            // The English lookup is used only when the kind is no Arabic first part, so an element
            // enters the list at most once, along with its hadith.
            const int first = arabic > 0 ? arabic : catalogue.hadith_of_english_first_part(kind);
            if (first > 0) first_parts_.emplace_back(e, first);
        } else if (kind.compare(0, 10, "btn_hadith") == 0) {
            // The list counts as shown only on the reader; the same buttons on another screen do
            // not turn list mode on.
            if (reader && e->active() && content::hadith_of_list_button(kind) > 0) list_shown_ = true;
        } else if (kind.compare(0, 9, "highlight") == 0 && content::segment_of_overlay(kind) > 0) {
            overlays_.push_back(e);
        }
    }
}

// The reference points into the index and its contents change with the next index_elements(), so
// it should not be kept beyond the current check.
const std::vector<const scene::Element*>& InvariantChecker::all(const std::string& kind) const {
    auto it = kind_slots().find(kind);
    return it == kind_slots().end() ? no_elements : by_kind_[it->second];
}

int InvariantChecker::active_count(const std::string& kind) const {
    int n = 0;
    for (const scene::Element* e : all(kind)) n += e->active();
    return n;
}

bool InvariantChecker::list_mode() const { return list_shown_; }

// True also when there is no page at all. Only active Arabic first parts with a speed count as
// movement.
bool InvariantChecker::pages_at_rest() const { return moving_first_parts_.empty(); }

bool InvariantChecker::english_shown() const { return english_shown_; }

// A one-shot recitation of hadith N is heard for S(N) seconds; anything of
// unknown length (no such hadith) is over at once.
bool InvariantChecker::ended(const Sound& s) const {
    // A looping sound has no end, however long it has been heard.
    if (s.looping) return false;
    const content::HadithRecord* r = run_->app().catalogue().find(s.id);
    // Counted in frames: 10 seconds at 60 frames a second are over once 600 have sounded. Paused
    // frames do not add to the count.
    const long long heard = r ? static_cast<long long>(r->seconds) * frame_rate : 0;
    return s.sounded_frames >= heard;
}

// Whether the sound may still count as playing for audio_playing = 1: a
// one-shot one until the bar has had its time to return to rest.
bool InvariantChecker::alive(const Sound& s) const {
    if (s.paused) return false;
    if (s.looping) return true;
    const content::HadithRecord* r = run_->app().catalogue().find(s.id);
    // Allows one second more than ended() does, plus the late allowance: for 10 seconds that is 11
    // * 60 + 30 = 690 frames. A one-shot sound without a record gets 60 + 30 = 90.
    const long long limit = (r ? static_cast<long long>(r->seconds) + 1 : 1) * frame_rate + late_end_allowance;
    return s.sounded_frames <= limit;
}

std::string InvariantChecker::hadith_zero_off_reader() {
    const core::AppState& st = run_->app().state();
    const std::string& screen = run_->app().scene().screen();
    // The range is tested first, so that a value outside it is reported as such and not as a
    // matter of screen or list mode.
    if (st.hadith < 0 || st.hadith > content::hadith_count) return "hadith = " + std::to_string(st.hadith);
    if (st.hadith != 0 && screen != "reader")
        return "hadith = " + std::to_string(st.hadith) + " on screen " + screen;
    if (st.hadith != 0 && list_mode()) return "hadith = " + std::to_string(st.hadith) + " with the list shown";
    return "";
}

std::string InvariantChecker::shown_hadith_record() {
    const core::AppState& st = run_->app().state();
    const int n = st.hadith;
    const content::HadithRecord* r = run_->app().catalogue().find(n);
    // Without a record there is no length or segment count to compare with, so the rule holds.
    if (!r) return "";
    // Segment ids count up from N * 100 + 1. Hadith 7 with 3 segments allows 701 to 703, and 700
    // stands for the whole recitation.
    const bool segment = st.playing >= n * 100 + 1 && st.playing <= n * 100 + r->segments;
    if (st.playing != n * 100 && !segment)
        return "hadith = " + std::to_string(n) + " but playing = " + std::to_string(st.playing);
    // One second longer than the recitation: 10 seconds give 11 * 60 = 660 frames. The timer may
    // reach this value but not pass it.
    const int length = (r->seconds + 1) * frame_rate;
    if (st.hadith_length != length)
        return "hadith = " + std::to_string(n) + ": hadith_length = " + std::to_string(st.hadith_length) +
               ", not " + std::to_string(length);
    if (st.timer > st.hadith_length)
        return "timer = " + std::to_string(st.timer) + " > hadith_length = " + std::to_string(st.hadith_length);
    return "";
}

std::string InvariantChecker::one_segment_overlay() {
    // An inactive overlay counts as well, and the message marks it so that a leftover can be told
    // from a second visible one.
    if (overlays_.size() <= 1) return "";
    std::string names;
    for (const scene::Element* e : overlays_) names += " " + e->kind() + (e->active() ? "" : "(inactive)");
    return std::to_string(overlays_.size()) + " segment overlays:" + names;
}

std::string InvariantChecker::overlay_is_playing_segment() {
    const core::AppState& st = run_->app().state();
    for (const scene::Element* e : overlays_) {
        const int id = content::segment_of_overlay(e->kind());
        // The overlay's id must be the one in playing, and its hundreds must be the shown hadith:
        // 703 / 100 is 7. The second test catches a playing value that moved on to another hadith.
        if (id != st.playing || id / 100 != st.hadith)
            return e->kind() + " shown with hadith = " + std::to_string(st.hadith) +
                   ", playing = " + std::to_string(st.playing);
    }
    return "";
}

std::string InvariantChecker::loop_pair() {
    const auto& on = all("btn_loop");
    const auto& off = all("btn_loop_faded");
    if (run_->app().scene().screen() != "reader") return "";
    // Both controls exist together or not at all; one without the other fails even if it would be
    // the right one.
    if (on.size() > 1 || off.size() > 1 || on.size() != off.size())
        return std::to_string(on.size()) + " btn_loop and " + std::to_string(off.size()) + " btn_loop_faded";
    if (list_mode() && !on.empty()) return "a loop control pair in list mode";
    const int active_on = active_count("btn_loop"), active_off = active_count("btn_loop_faded");
    // Neither being active is accepted, since the bar has configurations with both inactive.
    // Having two active is not.
    if (active_on + active_off > 1) return "both loop controls active";
    const int loop = run_->app().state().loop;
    if ((active_on && loop != 1) || (active_off && loop != 0))
        return std::string(active_on ? "btn_loop" : "btn_loop_faded") + " active with loop = " + std::to_string(loop);
    return "";
}

std::string InvariantChecker::favourite_control() {
    if (run_->app().scene().screen() != "reader") return "";
    const auto& plain = all("btn_favourite");
    const auto& marked = all("btn_favourite_1");
    // The two forms are counted together, so a missing control, a doubled one and one of each form
    // all fail here. The lines below can then rely on exactly one.
    if (plain.size() + marked.size() != 1)
        return std::to_string(plain.size()) + " btn_favourite and " + std::to_string(marked.size()) +
               " btn_favourite_1";
    const scene::Element* control = plain.empty() ? marked[0] : plain[0];
    if (!control->active()) return control->kind() + " inactive";
    const core::AppState& st = run_->app().state();
    // While an Arabic page slides in, the control may still show the form of the hadith before, so
    // the form is compared only at rest.
    if (st.hadith > 0 && pages_at_rest()) {
        const int flag = st.favourite(st.hadith);
        // Holds when the marked form goes with flag 1 and the plain form with any other value.
        // With flag 1 and no marked control both sides are true, and the rule fails.
        if ((flag == 1) != marked.empty()) return "";
        return control->kind() + " shown for hadith " + std::to_string(st.hadith) + " with fav" +
               std::to_string(st.hadith) + " = " + std::to_string(flag);
    }
    return "";
}

std::string InvariantChecker::page_stays_on_screen() {
    const scene::Scene& sc = run_->app().scene();
    // Collects only the pages that are off the screen in this frame. A page that came back,
    // stopped or vanished is not carried over, so its count starts again from 1 if it leaves once
    // more.
    std::map<std::uint64_t, int> still;
    for (const scene::Element* e : moving_first_parts_) {
        // A finger may hold a sliding page in parts above or below the
        // screen; only a page that stays off once let go is a fault.
        const bool off = e->x + e->width <= 0 || e->x >= sc.width() ||
                         (!sc.touch_down() && (e->y + e->height <= 0 || e->y >= sc.height()));
        if (!off) continue;
        auto it = off_screen_frames_.find(e->id());
        const int frames = (it == off_screen_frames_.end() ? 0 : it->second) + 1;
        // Frames 1 to 3 in a row are tolerated and the 4th fails.
        if (frames > off_screen_allowance)
            return e->kind() + " moving wholly off the screen at x = " + num(e->x) + " for " +
                   std::to_string(frames) + " frames";
        still[e->id()] = frames;
    }
    off_screen_frames_.swap(still);
    return "";
}

std::string InvariantChecker::one_page_of_the_shown_hadith() {
    if (run_->app().scene().screen() != "reader") return "";
    const int hadith = run_->app().state().hadith;
    // Inactive first parts count too, as does an Arabic and an English one of the same hadith
    // together.
    if (first_parts_.size() > 1)
        return std::to_string(first_parts_.size()) + " pages: " + first_parts_[0].first->kind() + " and " +
               first_parts_[1].first->kind();
    if (first_parts_.empty()) return "";
    const scene::Element* page = first_parts_[0].first;
    if (list_mode()) return page->kind() + " left over the list";
    if (first_parts_[0].second != hadith) return page->kind() + " shown with hadith = " + std::to_string(hadith);
    // Pages move only sideways while sliding in, and come to rest at x = 0.
    if (page->speed == 0 && page->x != 0) return page->kind() + " at rest at x = " + num(page->x);
    return "";
}

std::string InvariantChecker::translation_face_matches_page() {
    if (run_->app().scene().screen() != "reader") return "";
    const bool arabic_face = !all("arabic_trans").empty();
    // Fails both ways: when the control exists without an active English part, and when such a
    // part is shown without the control. The control's mere existence counts here, active or not.
    if (arabic_face == english_shown()) return "";
    return arabic_face ? "arabic_trans with no English page shown" : "an English page shown without arabic_trans";
}

// One letter per control of the bar, in this order:
// play pause stop previous next loop | placeholders play pause stop previous
// next | favourite translation list-control menu.
//   A/I active or inactive (? when the control is missing or doubled);
//   loop: N no pair, M the one matching loop active, X both inactive;
//   placeholders: V visible, H hidden;
//   favourite: P in place, D moved down out of view;
//   translation: E eng_trans (eng_trans_decoy while the tour is due), R arabic_trans, I none active.
std::string InvariantChecker::bar_signature() const {
    // A question mark never occurs in signature_of(), so a single doubtful control makes the whole
    // string match no configuration. With play, previous and next active, pause and stop inactive
    // and one loop control active, the first group reads AIIAAM.
    std::string sig;
    auto one = [&](const std::string& kind) -> const scene::Element* {
        // A doubled control is treated like a missing one, because neither leaves a single element
        // to describe.
        const auto& v = all(kind);
        return v.size() == 1 ? v[0] : nullptr;
    };
    for (const bar::PlayerControl& p : bar::player_controls) {
        const scene::Element* e = one(std::string(p.control));
        sig += e ? (e->active() ? 'A' : 'I') : '?';
    }
    const auto& on = all("btn_loop");
    const auto& off = all("btn_loop_faded");
    if (on.empty() && off.empty()) {
        sig += 'N';
    } else if (on.size() == 1 && off.size() == 1) {
        const int a = active_count("btn_loop") + active_count("btn_loop_faded");
        // Only the number of active controls is looked at. Whether the active one agrees with loop
        // is left to loop_pair().
        sig += a == 0 ? 'X' : a == 1 ? 'M' : '?';
    } else {
        sig += '?';
    }
    sig += '|';
    for (const bar::PlayerControl& p : bar::player_controls) {
        const scene::Element* e = one(std::string(p.placeholder));
        // A placeholder has to be active even when hidden; the letter tells only whether it is
        // visible.
        sig += e && e->active() ? (e->visible ? 'V' : 'H') : '?';
    }
    sig += '|';
    const scene::Element* fav = one("btn_favourite");
    if (!fav) fav = one("btn_favourite_1");
    if (!fav) {
        sig += '?';
    } else if (fav->x == favourite_x_ && fav->y == favourite_y_) {
        // The position is compared exactly with the one from the layout. Moved down by
        // favourite_drop it reads D; anywhere else, or shifted sideways, it matches no
        // configuration.
        sig += 'P';
    } else if (fav->x == favourite_x_ && fav->y == favourite_y_ + content::favourite_drop) {
        sig += 'D';
    } else {
        sig += '?';
    }
    const int tool_tip = run_->app().state().tool_tip;
    const std::size_t forms = all("eng_trans").size() + all("arabic_trans").size() + all("eng_trans_decoy").size();
    // The three forms replace one another, so exactly one may exist, whether active or not.
    if (forms != 1) {
        sig += '?';
    } else if (active_count("arabic_trans")) {
        sig += 'R';
    } else if (active_count("eng_trans")) {
        // Both English forms share the letter E, but each only with its own tool_tip value:
        // eng_trans with 0 and the decoy with 1. The wrong one for the current value reads as a
        // question mark.
        sig += tool_tip == 0 ? 'E' : '?';
    } else if (active_count("eng_trans_decoy")) {
        sig += tool_tip == 1 ? 'E' : '?';
    } else {
        sig += 'I';
    }
    for (const char* k : {"hadith_selection", "btn_menu"}) {
        const scene::Element* e = one(k);
        sig += e ? (e->active() ? 'A' : 'I') : '?';
    }
    return sig;
}

namespace {

// A configuration of the bar's table in the letters of bar_signature().
std::string signature_of(const bar::Configuration& c) {
    // Has to follow bar_signature() letter for letter, including the separators, as the two
    // strings are compared whole. A control added to one must be added to the other.
    std::string sig;
    for (bool active : c.active) sig += active ? 'A' : 'I';
    sig += c.loop == bar::LoopPair::absent ? 'N' : c.loop == bar::LoopPair::matching ? 'M' : 'X';
    sig += '|';
    for (bool visible : c.placeholder_visible) sig += visible ? 'V' : 'H';
    sig += '|';
    sig += c.favourite_in_place ? 'P' : 'D';
    sig += c.translation == bar::Translation::inactive ? 'I' : c.translation == bar::Translation::offers_english ? 'E' : 'R';
    sig += c.list_control_active ? 'A' : 'I';
    // btn_menu is active in every configuration.
    sig += 'A';
    return sig;
}

}  // namespace

std::string InvariantChecker::bar_configuration() {
    if (run_->app().scene().screen() != "reader") return "";
    const std::string sig = bar_signature();
    for (const bar::Configuration& c : bar::configurations()) {
        // The bar stands as laid out only in the two frames after the reader
        // is entered from the favourites screen, until the hand-over sets Idle.
        const bool allowed = c.mode != bar::Mode::as_laid_out || run_->app().state().favourite_selected;
        // One equal and allowed configuration is enough. The string does not say which mode the
        // bar is in, so whether that mode fits the player is checked by
        // bar_matches_player_flags().
        if (sig == signature_of(c) && allowed) return "";
    }
    return "bar " + sig + " is none of the configurations (play pause stop prev next loop | placeholders | "
           "favourite translation list menu)";
}

std::string InvariantChecker::bar_matches_player_flags() {
    if (run_->app().scene().screen() != "reader") return "";
    const core::AppState& st = run_->app().state();
    // While a favourite is handed over the bar stands as laid out, every control active.
    if (st.favourite_selected == 1 && all("btn_loop").empty() && st.hadith == 0) return "";
    const int pause = active_count("pause"), stop = active_count("stop");
    // The count itself is compared, so two active pause controls fail as well, even with
    // audio_playing = 1.
    if (pause != st.audio_playing)
        return "pause " + std::string(pause ? "active" : "inactive") + " with audio_playing = " +
               std::to_string(st.audio_playing);
    // Stop is needed in both states, since a paused recitation can still be ended; pause above
    // belongs to the sounding one alone.
    const int should_stop = st.audio_playing == 1 || st.paused == 1;
    if (stop != should_stop)
        return "stop " + std::string(stop ? "active" : "inactive") + " with audio_playing = " +
               std::to_string(st.audio_playing) + ", paused = " + std::to_string(st.paused);
    return "";
}

std::string InvariantChecker::one_swipe_controller() {
    const std::size_t n = all("swipe_controller").size();
    return n <= 1 ? "" : std::to_string(n) + " swipe controllers";
}

std::string InvariantChecker::settings_match_file() {
    const core::AppState& st = run_->app().state();
    // Same order as the result of parse_settings(): loop, tool_tip, then the favourites from 1 on.
    std::vector<int> now{st.loop, st.tool_tip};
    for (int n = 1; n <= content::hadith_count; ++n) now.push_back(st.favourite(n));
    // If stat fails, the id keeps its size of -1, which no real file has, so a file that
    // disappears or appears is noticed as a change.
    FileId id;
    struct stat info {};
    if (::stat(run_->settings_path().c_str(), &info) == 0) {
        id.inode = info.st_ino;
        // Seconds are widened before the multiplication. Nanoseconds are kept so that two writes
        // within one second can be told apart.
        id.mtime_ns = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
        id.size = info.st_size;
    }
    // Reading and parsing the file is left out while neither the app's values nor the file's
    // identity has changed since the last comparison. Both are needed, as a change on either side
    // alone can break the match.
    if (now == last_settings_ && !(id != last_file_)) return "";
    last_settings_ = now;
    last_file_ = id;
    const std::vector<int> file = parse_settings(run_->settings_text());
    static const char* names[] = {"loop", "tool_tip"};
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (now[i] == file[i]) continue;
        // Slot 2 is favourite 1, hence the index less one.
        const std::string name = i < 2 ? names[i] : content::favourite_key(static_cast<int>(i) - 1);
        // Compare again at the next frame, whatever changes.
        last_settings_.clear();
        return name + " = " + std::to_string(now[i]) + " in the app, " + std::to_string(file[i]) + " in data.ini";
    }
    return "";
}

std::string InvariantChecker::tool_tip_never_returns() {
    const int t = run_->app().state().tool_tip;
    const int before = last_tool_tip_;
    // Stored before the result is returned, so a step from 0 to 1 is reported once and not again
    // at the next check.
    last_tool_tip_ = t;
    return before == 0 && t == 1 ? "tool_tip went from 0 back to 1" : "";
}

std::string InvariantChecker::sound_matches_audio_playing() {
    if (!sound_fault_.empty()) return sound_fault_;
    const int audio = run_->app().state().audio_playing;
    auto describe = [](const Sound& s) {
        return "sound " + std::to_string(s.id) + (s.looping ? " looping" : " once") + (s.paused ? " paused" : "") +
               " heard for " + std::to_string(s.sounded_frames) + " frames";
    };
    // One living sound is enough when audio_playing is 1, whereas with any other value a single
    // unfinished, unpaused sound is a failure. For a one-shot recitation of 10 seconds, frames 600
    // to 690 are accepted with either value, which leaves the bar time to return to rest.
    if (audio == 1) {
        for (const Sound& s : sounds_) {
            if (alive(s)) return "";
        }
        return sounds_.empty() ? "audio_playing = 1 and nothing sounds"
                               : "audio_playing = 1 and nothing sounds (last: " + describe(sounds_.back()) + ")";
    }
    for (const Sound& s : sounds_) {
        if (!s.paused && !ended(s)) return "audio_playing = " + std::to_string(audio) + " while " + describe(s);
    }
    return "";
}

std::string InvariantChecker::silent_in_english() {
    if (run_->app().scene().screen() != "reader" || !english_shown()) return "";
    for (const Sound& s : sounds_) {
        // Being paused does not excuse a sound here: one that is waiting could be resumed under
        // the English page. A one-shot sound heard to its end no longer counts.
        if (!ended(s))
            return "English page shown while sound " + std::to_string(s.id) + (s.paused ? " waits paused" : " sounds");
    }
    return "";
}

// Copies what a still frame must leave alone. difference() sees nothing else, so a new property of
// an element has to be added both here and to Look::fields() to be covered.
void InvariantChecker::take_still_picture(StillPicture& into) const {
    app::App& a = run_->app();
    const scene::Scene& scene = a.scene();
    into.screen = scene.screen();
    into.state = a.state();
    // In place, so that the strings keep their storage from frame to frame.
    std::size_t n = 0;
    scene.for_each_element([&](const scene::Element& e) {
        if (n == into.elements.size()) into.elements.emplace_back();
        StillPicture::Look& l = into.elements[n++];
        l.kind = e.kind();
        l.image = e.image();
        l.x = e.x;
        l.y = e.y;
        l.opacity = e.opacity;
        l.speed = e.speed;
        l.direction = e.direction;
        l.width = e.width;
        l.height = e.height;
        l.countdown_0 = e.countdowns[0];
        l.countdown_1 = e.countdowns[1];
        l.active = e.active();
        l.visible = e.visible;
    });
    // Drops entries left from an earlier, longer picture, which would otherwise count as elements
    // of this one.
    into.elements.resize(n);
    into.taken = true;
}

// The argument is the earlier picture and this object the later one, so the messages read from old
// to new. Only the first difference found is named.
std::string InvariantChecker::StillPicture::difference(const StillPicture& o) const {
    if (screen != o.screen) return "the screen, " + o.screen + " to " + screen;
    if (!(state == o.state)) return "the app state";
    if (elements.size() != o.elements.size())
        return std::to_string(o.elements.size()) + " elements to " + std::to_string(elements.size());
    // Elements are compared by position, so the same elements in another order count as a change.
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (!(elements[i] == o.elements[i])) return "element " + elements[i].kind;
    }
    return "";
}

// The frames a still app sleeps through are counted, not run: running one
// must change nothing.
std::string InvariantChecker::still_frame_changes_nothing() {
    std::string why;
    // A comparison needs a stored picture as well as a still beginning; the first frame after a
    // reset has none and is passed over.
    const bool began_still = run_->last_frame_began_still() && after_still_.taken;
    const bool still_now = run_->app().still();
    // The picture is needed either to compare with the last one or to serve as the start of the
    // next frame. When the app is busy at both ends the copying is saved.
    if (began_still || still_now) take_still_picture(now_);
    if (began_still && sound_called_) {
        why = "a frame that began still called the sound output";
    } else if (began_still) {
        const std::string changed = now_.difference(after_still_);
        if (!changed.empty()) why = "a frame that began still changed " + changed;
    }
    if (still_now) {
        // Done after the comparison, since it replaces the earlier picture. Swapping hands the old
        // one's storage to the next picture instead of copying.
        std::swap(after_still_, now_);
    } else {
        // A picture from before a busy frame must not be compared with a later still one.
        after_still_.taken = false;
    }
    return why;
}

}  // namespace soak
