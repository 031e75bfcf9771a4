// Memory: a scripted walk through all 42 hadith on the SDL backends (software
// renderer, offscreen video, dummy audio), counting after every frame the
// textures resident and the recitations held by the sound output, against what
// the screen needs at that moment; then the process's peak RSS.
// Usage: memory_walk --content DIR
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/app.h"
#include "app/sdl/sdl_app.h"
#include "content/catalogue.h"
#include "content/content_pack.h"
#include "content/rules.h"
#include "figures.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_sound.h"
#include "platform/sdl/sdl_system.h"
#include "platform/sdl/sdl_window.h"
#include "scenarios.h"
#include "sdl_libraries.h"
#include "support/app_harness.h"

namespace {

constexpr double mib = 1024.0 * 1024.0;

// Forwards to the SDL renderer and keeps what its cache holds by name: an
// image or text line is resident from its first draw until the next release.
// Bytes are width x height x 4, the software renderer's texture format.
class CountingRenderer : public platform::Renderer {
public:
    CountingRenderer(platform::sdl::SdlRenderer& inner, const content::ContentPack& pack)
        : inner_(inner), pack_(pack) {
        heading_ = TTF_OpenFont(pack.font_path(platform::Font::heading).c_str(),
                                platform::sdl::SdlRenderer::heading_size);
        small_ = TTF_OpenFont(pack.font_path(platform::Font::small).c_str(), platform::sdl::SdlRenderer::small_size);
    }
    ~CountingRenderer() override {
        if (heading_) TTF_CloseFont(heading_);
        if (small_) TTF_CloseFont(small_);
    }

    void begin_frame() override {
        drawn_text_bytes_ = 0;
        drawn_texts_.clear();
        inner_.begin_frame();
    }
    // An image wholly off the screen is not loaded.
    void draw_image(const std::string& image, double x, double y, double opacity) override {
        const auto size = pack_.found_image_size(image);
        if (opacity > 0 && size && x < content::screen_width && y < content::screen_height && x + size->w > 0 &&
            y + size->h > 0)
            images_.insert(image);
        inner_.draw_image(image, x, y, opacity);
    }
    void fill_rect(double x, double y, double w, double h, platform::Color color) override {
        inner_.fill_rect(x, y, w, h, color);
    }
    void draw_text(platform::Font font, const std::string& text, double x, double y, platform::Color color) override {
        TTF_Font* f = font == platform::Font::small ? small_ : heading_;
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t end = text.find('#', start);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(start, end - start);
            start = end + 1;
            int w = 0, h = 0;
            if (line.empty() || !f || TTF_SizeUTF8(f, line.c_str(), &w, &h) != 0) continue;
            const double bytes = 4.0 * w * h;
            const TextKey key{font == platform::Font::small, line, (color.r << 16) | (color.g << 8) | color.b};
            texts_[key] = bytes;
            if (drawn_texts_.insert(key).second) drawn_text_bytes_ += bytes;
        }
        inner_.draw_text(font, text, x, y, color);
    }
    // Textures are loaded only while a frame is drawn and dropped only
    // outside drawing, so what is resident is at its highest as a frame is
    // finished: `on_drawn` is called then, before the frame is shown.
    void end_frame() override {
        if (on_drawn) on_drawn();
        inner_.end_frame();
    }
    std::function<void()> on_drawn;
    void release_texture(const std::string& image) override {
        images_.erase(image);
        inner_.release_texture(image);
    }
    void release_textures() override {
        ++releases_;
        inner_.release_textures();
    }
    // What the SDL renderer keeps at a release: the images and text lines of
    // the picture the screen shows once the frame is done.
    void release_textures_except(const platform::DrawList& shown) override {
        std::set<std::string> images;
        std::set<TextKey> lines;
        for (const platform::DrawCall& c : shown.calls()) {
            if (c.type == platform::DrawCall::Type::image) images.insert(c.name);
            if (c.type != platform::DrawCall::Type::text) continue;
            std::size_t start = 0;
            while (start <= c.name.size()) {
                std::size_t end = c.name.find('#', start);
                if (end == std::string::npos) end = c.name.size();
                lines.insert(TextKey{c.font == platform::Font::small, c.name.substr(start, end - start),
                                     (c.color.r << 16) | (c.color.g << 8) | c.color.b});
                start = end + 1;
            }
        }
        for (auto it = images_.begin(); it != images_.end();) it = images.count(*it) ? std::next(it) : images_.erase(it);
        for (auto it = texts_.begin(); it != texts_.end();) it = lines.count(it->first) ? std::next(it) : texts_.erase(it);
        inner_.release_textures_except(shown);
    }

    double image_bytes(const std::string& image) const {
        auto s = pack_.image_size(image);
        return s ? 4.0 * s->w * s->h : 0;
    }
    double resident_bytes() const {
        double total = 0;
        for (const auto& i : images_) total += image_bytes(i);
        for (const auto& [k, b] : texts_) total += b;
        return total;
    }
    std::size_t resident_count() const { return images_.size() + texts_.size(); }
    const std::set<std::string>& images() const { return images_; }
    double drawn_text_bytes() const { return drawn_text_bytes_; }
    // Text lines held that the last frame did not draw, and their bytes.
    std::vector<std::string> undrawn_texts(double& bytes) const {
        std::vector<std::string> out;
        bytes = 0;
        for (const auto& [k, b] : texts_) {
            if (drawn_texts_.count(k)) continue;
            bytes += b;
            out.push_back("text \"" + std::get<1>(k) + "\"");
        }
        return out;
    }
    int releases() const { return releases_; }
private:
    platform::sdl::SdlRenderer& inner_;
    const content::ContentPack& pack_;
    TTF_Font* heading_ = nullptr;
    TTF_Font* small_ = nullptr;
    std::set<std::string> images_;
    using TextKey = std::tuple<bool, std::string, int>;
    std::map<TextKey, double> texts_;
    std::set<TextKey> drawn_texts_;
    double drawn_text_bytes_ = 0;
    int releases_ = 0;
};

// Forwards to the SDL sound output and keeps which sounds it holds: the one
// started last, until every sound is stopped.
class CountingSound : public platform::SoundOutput {
public:
    CountingSound(platform::sdl::SdlSound& inner, const content::ContentPack& pack) : inner_(inner), pack_(pack) {}
    void play(int id, int priority, bool looping) override {
        inner_.play(id, priority, looping);
        held_.clear();
        held_.insert(id);
        ++plays_;
        const std::string path = pack_.sound_path(id);
        std::error_code ec;
        const double bytes = path.empty() ? 0 : static_cast<double>(std::filesystem::file_size(path, ec));
        if (!ec) peak_file_bytes_ = std::max(peak_file_bytes_, bytes);
        peak_full_decode_bytes_ = std::max(peak_full_decode_bytes_, full_decode_bytes(path));
    }
    void stop_all() override {
        inner_.stop_all();
        held_.clear();
    }
    void pause_all() override { inner_.pause_all(); }
    void resume_all() override { inner_.resume_all(); }

    int long_recitations_held() const {
        return static_cast<int>(std::count_if(held_.begin(), held_.end(), content::Catalogue::valid));
    }
    int held() const { return static_cast<int>(held_.size()); }
    int plays() const { return plays_; }
    // The largest sound file held, and what decoding it whole at the mixer's
    // format (44.1 kHz, stereo, 16 bit) would hold instead of streaming it.
    double peak_file_bytes() const { return peak_file_bytes_; }
    double peak_full_decode_bytes() const { return peak_full_decode_bytes_; }

private:
    // From a plain PCM WAV header; 0 for anything else.
    static double full_decode_bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        unsigned char h[44] = {};
        if (!in.read(reinterpret_cast<char*>(h), sizeof h) || std::memcmp(h, "RIFF", 4) != 0 ||
            std::memcmp(h + 8, "WAVE", 4) != 0 || std::memcmp(h + 36, "data", 4) != 0)
            return 0;
        const double channels = h[22] | (h[23] << 8);
        const double rate = h[24] | (h[25] << 8) | (h[26] << 16) | (static_cast<unsigned>(h[27]) << 24);
        const double bits = h[34] | (h[35] << 8);
        const double data = h[40] | (h[41] << 8) | (h[42] << 16) | (static_cast<unsigned>(h[43]) << 24);
        if (channels <= 0 || rate <= 0 || bits <= 0) return 0;
        const double seconds = data / (rate * channels * bits / 8);
        return seconds * 44100 * 2 * 2;
    }

    platform::sdl::SdlSound& inner_;
    const content::ContentPack& pack_;
    double peak_file_bytes_ = 0;
    double peak_full_decode_bytes_ = 0;
    std::set<int> held_;
    int plays_ = 0;
};

long peak_rss_kb() {
    struct rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

long current_rss_kb() {
    std::ifstream in("/proc/self/statm");
    long pages = 0, resident = 0;
    in >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct Peaks {
    double textures = 0;
    std::string textures_where;
    double needed = 0;
    double allowed = 0;
    double excess = 0;
    std::string excess_where;
    std::vector<std::string> excess_images;
    // Held for elements on the screen that it does not show (inactive or hidden controls).
    double unshown = 0;
    std::string unshown_where;
    std::vector<std::string> unshown_images;
    int long_recitations = 0;
    int sounds = 0;
    long rss_kb = 0;
    int frames = 0;
    int count_mismatches = 0;
};

class Walk {
public:
    Walk(app::App& app, CountingRenderer& renderer, platform::sdl::SdlRenderer& sdl, CountingSound& sound)
        : app_(app), renderer_(renderer), sdl_(sdl), sound_(sound) {
        renderer_.on_drawn = [this] { sample(false); };
    }
    ~Walk() { renderer_.on_drawn = nullptr; }

    // One frame: the counts as it is drawn, and again once its handlers have
    // removed what they remove.
    void frame() {
        ++peaks_.frames;
        app_.frame(true);
        sample(true);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    void input(platform::InputEvent::Type type, double x, double y) {
        app_.queue_input({type, x, y});
        frame();
    }
    bool tap(const std::string& kind) {
        scene::Element* e = app_.scene().find(kind);
        if (!e) {
            failure_ = "no " + kind + " with hadith " + std::to_string(app_.state().hadith) + " shown";
            return false;
        }
        const double x = e->x + e->width / 2.0, y = e->y + e->height / 2.0;
        input(platform::InputEvent::Type::press, x, y);
        input(platform::InputEvent::Type::release, x, y);
        return true;
    }
    void swipe_left() {
        input(platform::InputEvent::Type::press, 620, 600);
        input(platform::InputEvent::Type::move, 400, 600);
        input(platform::InputEvent::Type::release, 200, 600);
    }

    const Peaks& peaks() const { return peaks_; }
    const std::string& failure() const { return failure_; }
    void set_stage(std::string stage) { stage_ = std::move(stage); }

private:
    // `frame_done`: the frame's release points have run. A text line that a
    // frame stopped drawing is dropped by the release at its end, so it counts
    // as held beyond the screen only once the frame is done.
    void sample(bool frame_done) {
        // What the screen may hold: the images of every element on it, active
        // or not, shown or hidden (current and incoming page parts, overlay,
        // the screen's controls), and the text it drew. An element that has
        // turned into another kind in place (the translation control's two
        // faces) is still the same control: both its images count. Of that,
        // what it shows: the images of its active, visible elements, and the text.
        std::set<std::string> allowed, shown;
        std::map<const scene::Element*, std::set<std::string>> faces;
        for (const scene::Element* e : app_.scene().elements()) {
            std::set<std::string>& mine = faces[e];
            auto before = faces_.find(e);
            if (before != faces_.end()) mine.swap(before->second);
            if (renderer_.image_bytes(e->image()) > 0) mine.insert(e->image());
            allowed.insert(mine.begin(), mine.end());
            if (e->active() && e->visible && mine.count(e->image())) shown.insert(e->image());
        }
        // Elements gone from the screen are forgotten, so that a new one at the
        // same address starts afresh.
        faces_.swap(faces);
        double allowed_bytes = renderer_.drawn_text_bytes();
        for (const auto& i : allowed) allowed_bytes += renderer_.image_bytes(i);
        double shown_bytes = renderer_.drawn_text_bytes();
        for (const auto& i : shown) shown_bytes += renderer_.image_bytes(i);
        const double resident = renderer_.resident_bytes();
        if (renderer_.resident_count() != sdl_.texture_count()) ++peaks_.count_mismatches;
        if (resident > peaks_.textures) {
            peaks_.textures = resident;
            peaks_.textures_where = stage_;
        }
        double excess = 0, unshown = 0;
        std::vector<std::string> extra, unshown_images;
        for (const auto& i : renderer_.images()) {
            if (!allowed.count(i)) {
                excess += renderer_.image_bytes(i);
                extra.push_back(i);
            } else if (!shown.count(i)) {
                unshown += renderer_.image_bytes(i);
                unshown_images.push_back(i);
            }
        }
        double text_excess = 0;
        if (frame_done) {
            for (auto& t : renderer_.undrawn_texts(text_excess)) extra.push_back(std::move(t));
        }
        excess += text_excess;
        if (excess > peaks_.excess) {
            peaks_.excess = excess;
            peaks_.excess_where = stage_;
            peaks_.excess_images = extra;
        }
        if (unshown > peaks_.unshown) {
            peaks_.unshown = unshown;
            peaks_.unshown_where = stage_;
            peaks_.unshown_images = unshown_images;
        }
        peaks_.allowed = std::max(peaks_.allowed, allowed_bytes);
        peaks_.needed = std::max(peaks_.needed, shown_bytes);
        peaks_.long_recitations = std::max(peaks_.long_recitations, sound_.long_recitations_held());
        peaks_.sounds = std::max(peaks_.sounds, sound_.held());
        peaks_.rss_kb = std::max(peaks_.rss_kb, current_rss_kb());
    }

    app::App& app_;
    CountingRenderer& renderer_;
    platform::sdl::SdlRenderer& sdl_;
    CountingSound& sound_;
    Peaks peaks_;
    // The images each element on the screen has had, by element.
    std::map<const scene::Element*, std::set<std::string>> faces_;
    std::string stage_ = "menu";
    std::string failure_;
};

// Open hadith 1 from the list; on each hadith play the full recitation, then
// a segment, and on a multi-part one switch to English and back; swipe on.
bool walk_all(Walk& w, app::App& app) {
    const content::Catalogue& cat = app.catalogue();
    w.frames(2);
    if (!w.tap("btn_start")) return false;
    w.frames(2);
    w.set_stage("list");
    if (!w.tap(content::list_button(1))) return false;
    w.frames(30);
    // A tour still to be shown takes one release a step; let it finish.
    w.set_stage("tour");
    for (int i = 0; i < 10 && app.scene().exists("tool_tip_pointer"); ++i) {
        w.input(platform::InputEvent::Type::press, 360, 600);
        w.input(platform::InputEvent::Type::release, 360, 600);
    }
    w.frames(30);
    for (int n = 1; n <= content::hadith_count; ++n) {
        if (app.state().hadith != n) {
            return false;
        }
        w.set_stage("hadith " + std::to_string(n) + " recitation");
        if (!w.tap("btn_play_all")) return false;
        w.frames(60);
        w.set_stage("hadith " + std::to_string(n) + " segment 1");
        if (!w.tap("btn_play_next")) return false;
        w.frames(30);
        if (cat.is_multi_part_arabic(n) || cat.is_multi_part_english(n)) {
            w.set_stage("hadith " + std::to_string(n) + " English");
            if (!w.tap("eng_trans")) return false;
            w.frames(10);
            w.set_stage("hadith " + std::to_string(n) + " back to Arabic");
            if (!w.tap("arabic_trans")) return false;
            w.frames(10);
        }
        if (n < content::hadith_count) {
            w.set_stage("swipe " + std::to_string(n) + " -> " + std::to_string(n + 1));
            w.swipe_left();
            w.frames(15);
        }
    }
    w.set_stage("back to the list");
    if (!w.tap("hadith_selection")) return false;
    w.frames(10);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string content_dir;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--content") == 0) content_dir = argv[i + 1];
    }
    std::error_code ec;
    if (content_dir.empty() || !std::filesystem::is_directory(content_dir, ec)) {
        std::printf("Memory: no generated content pack (give --content DIR); not measured\n");
        return 0;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    const bench::SdlLibraries sdl(true);
    if (!sdl.started()) {
        std::fprintf(stderr, "memory_walk: SDL_Init: %s\n", sdl.error().c_str());
        return 1;
    }
    const bool audible = sdl.audible();
    int status = 0;
    {
        content::ContentPack pack(content_dir);
        platform::sdl::WindowOptions wo(content::screen_width, content::screen_height);
        wo.vsync = false;
        platform::sdl::SdlWindow window;
        std::string error;
        if (!window.open(wo, error)) {
            std::fprintf(stderr, "memory_walk: %s\n", error.c_str());
            return 1;
        }
        const platform::sdl::DrawingAssets assets = app::drawing_assets(pack);
        platform::sdl::SdlRenderer sdl_renderer(window.renderer(), assets, wo.logical_width, wo.logical_height);
        platform::sdl::SdlSound sdl_sound([&pack](int id) { return pack.sound_path(id); }, audible);
        platform::sdl::SdlSystem system(false);
        CountingRenderer renderer(sdl_renderer, pack);
        CountingSound sound(sdl_sound, pack);
        // The tour done, so that the translation control is there from the start.
        testing_support::TempDir dir;
        std::ofstream(dir.file("data.ini")) << "[settings]\nloop = 0\ntool_tip = 0\n";
        app::App app(pack, dir.file("data.ini"), renderer, sound, system);
        app.start();
        Walk walk(app, renderer, sdl_renderer, sound);
        const bool done = walk_all(walk, app);
        const Peaks& p = walk.peaks();
        const long rss = peak_rss_kb();

        std::printf("Memory, a walk through all 42 hadith (%d frames%s, %d texture releases, %d sounds started):\n",
                    p.frames, done ? "" : ", stopped early", renderer.releases(), sound.plays());
        if (!done) std::printf("  walk stopped: %s\n", walk.failure().empty() ? "hadith not reached" : walk.failure().c_str());
        bench::print_info("peak textures resident",
                          bench::format("%.1f MiB", p.textures / mib) + " (at " + p.textures_where + ")");
        bench::print_info("largest screen's need (shown, text too)", bench::format("%.1f MiB", p.needed / mib));
        bench::print_info("largest screen's allowance (all its elements)", bench::format("%.1f MiB", p.allowed / mib));
        bench::print_figure("textures beyond the screen's elements and text",
                            p.excess == 0 ? std::string("none in any frame")
                                          : bench::format("%.2f MiB at peak, ", p.excess / mib) +
                                                std::to_string(p.excess_images.size()) + " textures (" +
                                                p.excess_where + ")",
                            "0 (pages, overlay, controls)", p.excess == 0);
        bench::print_info("held for elements on the screen not shown",
                          bench::format("%.2f MiB at peak, ", p.unshown / mib) +
                              std::to_string(p.unshown_images.size()) + " images (" + p.unshown_where + ")");
        bench::print_figure("long recitations held at once", std::to_string(p.long_recitations), "<= 1",
                            p.long_recitations <= 1);
        bench::print_info("sounds held at once", std::to_string(p.sounds) + (audible ? " (streamed)" : " (no audio device)"));
        bench::print_info("largest sound held: its file / decoded whole",
                          bench::format("%.0f KiB / %.1f MiB (streamed, so never all resident)",
                                        sound.peak_file_bytes() / 1024, sound.peak_full_decode_bytes() / mib));
        bench::print_info("peak RSS", bench::format("%.1f MiB", rss / 1024.0));
        if (p.count_mismatches) {
            std::printf("  note: the backend's texture count differed from the walk's in %d frames\n",
                        p.count_mismatches);
        }
        if (!p.unshown_images.empty()) {
            std::printf("  held for controls on the screen but not shown, at the most:");
            for (const auto& i : p.unshown_images) std::printf(" %s", i.c_str());
            std::printf("\n");
        }
        if (!p.excess_images.empty()) {
            std::printf("  textures resident beyond the screen's elements and text at the worst frame:");
            for (std::size_t i = 0; i < p.excess_images.size() && i < 12; ++i)
                std::printf(" %s", p.excess_images[i].c_str());
            std::printf("%s\n", p.excess_images.size() > 12 ? " ..." : "");
        }
    }
    return status;
}
