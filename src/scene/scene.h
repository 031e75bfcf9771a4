// The scene runtime: the current screen's elements, the frame loop with its
// fixed event order, and the operations handlers use on elements.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw_list.h"
#include "platform/images.h"
#include "platform/input.h"
#include "platform/renderer.h"
#include "scene/behaviour.h"
#include "scene/element.h"
#include "scene/layout.h"

namespace scene {

class Scene {
public:
    static constexpr int frame_rate = 60;

    Scene(const BehaviourRegistry& behaviours, const LayoutSource& layouts,
          const platform::ImageSizes& images, platform::Renderer& renderer, int width, int height);

    // Builds the first screen at once.
    void start(const std::string& screen);

    // Input waits here until the next frame handles it, in arrival order.
    void queue_input(const platform::InputEvent& event) { pending_input_.push_back(event); }

    // One frame: input (press and release each in two passes), per-frame
    // handlers in creation order, countdowns, movement, overlap tests,
    // left-screen tests; removed elements are dropped, the frame is drawn,
    // a requested screen change takes effect, and release points drop the
    // textures the screen no longer shows. A drawn frame reaches the renderer
    // only when its picture differs from the one presented last (or a
    // redraw was asked for); `draw` false leaves the picture as it was.
    void frame(bool draw = true);
    // Draws the current elements into the renderer now, changed or not,
    // without advancing anything.
    void draw();
    // The next drawn frame reaches the renderer even if its picture is the
    // same: the window was exposed or resized, its device lost.
    void force_redraw() { redraw_ = true; }

    // The last frame changed nothing: it handled no input, left every
    // element as it found it (kind, image, place, size, shown, opacity,
    // speed, direction, countdowns, active), created and removed none, asked
    // for no screen change or release. Handlers act only on what they see
    // there and in the state they share, so while no input comes the frames
    // after it change nothing either, as long as that state holds still too
    // (the app checks it): they need not run, only be counted. Input queued
    // since then wakes it. (Whether the picture on the screen is that of the
    // last frame is the loop's to know: it sleeps only after a drawn step.)
    bool still() const { return still_ && pending_input_.empty() && next_screen_.empty(); }
    // Counts `n` frames a still scene would have run without running them.
    void count_still_frames(std::uint64_t n) { frame_count_ += n; }

    // --- what handlers read ---
    int width() const { return width_; }
    int height() const { return height_; }
    double touch_x() const { return touch_x_; }
    double touch_y() const { return touch_y_; }
    bool touch_down() const { return touch_down_; }
    const std::string& screen() const { return screen_; }
    const std::string& requested_screen() const { return next_screen_; }
    std::uint64_t frame_count() const { return frame_count_; }

    // --- operations ---
    // Creates an element and runs its creation handlers before returning.
    Element* create(std::string_view kind, double x, double y);
    // Takes the element out at once; a running handler of it still finishes.
    void remove(Element& element);
    // Removes every active element of the kind.
    void remove_kind(std::string_view kind);
    // Removes every active element whose image covers the point.
    void remove_at(double x, double y);

    // First active element of the kind in creation order, or nullptr.
    Element* find(std::string_view kind) const;
    bool exists(std::string_view kind) const { return find(kind) != nullptr; }
    int count(std::string_view kind) const;
    std::vector<Element*> all_of(std::string_view kind) const;
    // The first element of the kind, active or not; nullptr when none exists.
    Element* find_any(std::string_view kind) const;
    // Whether a touch at the point would reach an element there of its own:
    // an active element covering it reacts to a press or a release on it, or
    // to the pointer coming onto it.
    bool touchable_at(double x, double y) const;

    // Activation acts on every element of the kind; deactivation on the active ones.
    void set_active(std::string_view kind, bool active);
    void set_active(Element& element, bool active);
    void set_all_active(bool active);
    void set_visible(std::string_view kind, bool visible);
    void move_kind_by(std::string_view kind, double dx, double dy);

    // Turns the element into another kind in place: it keeps its position and
    // creation order, takes the new kind's image, runs the new kind's creation
    // handlers, and takes no further part in the input event that caused it.
    void change_kind(Element& element, std::string_view kind);
    void change_kind_all(std::string_view from, std::string_view to);
    void set_image(Element& element, const std::string& image);

    // A release point: once the frame is done, every texture that the
    // screen then does not show is dropped (what stays on it stays loaded).
    void release_textures() {
        renderer_.release_textures();
        release_pending_ = true;
    }

    // Leaves the current screen once the frame's handlers have all run.
    void go_to(std::string_view screen) { next_screen_ = std::string(screen); }

    // A mark drawn over the whole picture around one element while it is
    // active and visible (the keyboard's focus ring); 0 marks none. The
    // drawer is set once; marking is a change of the picture like any other.
    using MarkDrawer = std::function<void(const Element&, platform::Renderer&)>;
    void set_mark_drawer(MarkDrawer draw) { mark_drawer_ = std::move(draw); }
    void mark(std::uint64_t element) { marked_ = element; }
    // The element of that id, active or not; nullptr when it is gone.
    const Element* find_id(std::uint64_t id) const;

    // Every element of the screen, active or not, in creation order (removed ones excluded).
    std::vector<const Element*> elements() const;
    // The same, one by one, without making a list.
    template <typename F>
    void for_each_element(F&& f) const {
        for (const auto& e : elements_) {
            if (!e->removed_) f(static_cast<const Element&>(*e));
        }
    }

private:
    bool handles(const Element& e, Event event) const;
    void dispatch(Element& e, Event event);
    void handle_input(const platform::InputEvent& event);
    void touch_passes(Event on_element, Event anywhere);
    void run_every_frame();
    void run_countdowns();
    void run_movement();
    void run_overlaps();
    void run_left_screen();
    void purge_removed();
    // Records the picture of the current elements.
    void record(platform::DrawList& into);
    void present_if_changed();
    // The release points of the frame: keeps what the screen shows now.
    void finish_release();
    // Drops the textures of those images that no element of the screen shows.
    void release_unshown(std::vector<std::string>& images);
    void enter_screen(const std::string& screen);
    // Whether the elements look as they did when last noted; notes them.
    bool unchanged_since_noted();

    // The list a pass over the elements works from, taken as it starts, so
    // that what its handlers create or remove does not change the pass. A
    // handler may start another pass, so each depth has a list of its own,
    // kept from step to step: a still screen's steps allocate nothing.
    class Pass {
    public:
        explicit Pass(Scene& scene);
        ~Pass() { --scene_.pass_depth_; }
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        std::vector<Element*>& list;

    private:
        Scene& scene_;
    };
    // The active elements with a handler for the event, into `out`.
    void snapshot(Event event, std::vector<Element*>& out) const;
    void size_from_image(Element& e);

    const BehaviourRegistry& behaviours_;
    const LayoutSource& layouts_;
    const platform::ImageSizes& images_;
    platform::Renderer& renderer_;
    int width_;
    int height_;

    std::vector<std::unique_ptr<Element>> elements_;
    std::uint64_t next_id_ = 1;
    std::string screen_;
    std::string next_screen_;
    std::vector<platform::InputEvent> pending_input_;
    double touch_x_ = 0;
    double touch_y_ = 0;
    bool touch_down_ = false;
    // Serial of the input event being dispatched; 0 between events.
    std::uint64_t event_serial_ = 0;
    std::uint64_t events_seen_ = 0;
    std::uint64_t frame_count_ = 0;

    // The picture last presented, and the one recorded last.
    platform::DrawList presented_;
    platform::DrawList recorded_;
    // The elements in drawing order, kept from one recording to the next.
    std::vector<Element*> draw_order_;
    std::deque<std::vector<Element*>> pass_lists_;
    std::size_t pass_depth_ = 0;
    // The recorded picture is still that of the current elements.
    bool recorded_is_current_ = false;
    bool redraw_ = true;
    bool release_pending_ = false;

    // What the last frame left of each element, to tell a still frame.
    struct Look {
        std::uint64_t id = 0;
        std::string kind, image;
        double x = 0, y = 0, opacity = 0, speed = 0, direction = 0;
        int width = 0, height = 0;
        std::array<int, Element::countdown_count> countdowns{};
        bool visible = false, active = false;
        bool same_as(const Element& e) const;
        void take(const Element& e);
    };
    std::vector<Look> looks_;
    bool still_ = false;
    MarkDrawer mark_drawer_;
    std::uint64_t marked_ = 0;
};

}  // namespace scene
