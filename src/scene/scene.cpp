/*
 * Keeps the elements of the current screen and runs them one frame at a time: queued input is
 * dispatched, then frame handlers, countdowns, movement, overlaps and off-screen checks run, and
 * after that the picture is recorded and a requested screen change is made. Handlers call back
 * into the scene while it is walking its elements, so removal only sets a flag, and the memory is
 * freed between the handler steps and drawing or when a screen is replaced. The dispatching passes
 * mostly work on a list taken beforehand and check each element again before calling it. Elements
 * are held by pointer in creation order, so creating one never moves another. Drawing goes into a
 * list that is compared with the one last presented, and textures are released by what the
 * remaining elements or that list still use.
 */
#include "scene/scene.h"

#include <algorithm>
#include <cmath>

namespace scene {

namespace {

// Exact steps for the axis directions, so that a page moving at 180 degrees
// never drifts vertically through rounding.
void direction_step(double degrees, double speed, double& dx, double& dy) {
    // fmod keeps the sign of its first argument: -90 stays -90 and becomes 270 below, which moves
    // down.
    double d = std::fmod(degrees, 360.0);
    if (d < 0) d += 360.0;
    if (d == 0) { dx = speed; dy = 0; return; }
    if (d == 90) { dx = 0; dy = -speed; return; }
    if (d == 180) { dx = -speed; dy = 0; return; }
    if (d == 270) { dx = 0; dy = speed; return; }
    // Screen y grows downwards, so the sine is negated: 45 degrees at speed 10 gives about dx 7.07
    // and dy -7.07, up and to the right.
    const double r = d * M_PI / 180.0;
    dx = speed * std::cos(r);
    dy = -speed * std::sin(r);
}

}  // namespace

Scene::Scene(const BehaviourRegistry& behaviours, const LayoutSource& layouts,
             const platform::ImageSizes& images, platform::Renderer& renderer, int width, int height)
    : behaviours_(behaviours), layouts_(layouts), images_(images), renderer_(renderer),
      width_(width), height_(height) {}

// Changes screen at once, where frame() does it only after its steps, and drops any change still
// waiting. The redraw flag makes the next frame present even if the new picture equals the old
// one.
void Scene::start(const std::string& screen) {
    elements_.clear();
    next_screen_.clear();
    enter_screen(screen);
    redraw_ = true;
    recorded_is_current_ = false;
    still_ = false;
    if (release_pending_) finish_release();
}

bool Scene::handles(const Element& e, Event event) const {
    return e.behaviour_ && e.behaviour_->handles(event);
}

// An image without a known size leaves the element 0 by 0. covers() is then false for every point,
// so such an element gets no touch on itself and remove_at passes it by.
void Scene::size_from_image(Element& e) {
    auto size = images_.image_size(e.image());
    e.width = size ? size->w : 0;
    e.height = size ? size->h : 0;
}

// The created handler runs before this returns, so the element handed back may already be removed
// or of another kind, and fields the caller sets afterwards were not seen by that handler.
Element* Scene::create(std::string_view kind, double x, double y) {
    elements_.push_back(std::make_unique<Element>(next_id_++, std::string(kind), x, y));
    Element& e = *elements_.back();
    e.behaviour_ = behaviours_.find(kind);
    size_from_image(e);
    dispatch(e, Event::created);
    return &e;
}

void Scene::dispatch(Element& e, Event event) {
    // A handler may change the element's kind; the handler of the kind it had
    // when the event reached it still runs to the end. The registry does not
    // change while the scene runs, so the handler stays valid.
    if (!e.behaviour_) return;
    const Handler& handler = e.behaviour_->handler(event);
    if (handler) handler(*this, e);
}

// The element stays in memory until the purge, so a handler may remove its own element and go on
// using it.
void Scene::remove(Element& element) { element.removed_ = true; }

// Elements switched off are passed over here and in remove_at; they are still there when they are
// switched on again.
void Scene::remove_kind(std::string_view kind) {
    for (auto& e : elements_) {
        if (e->active() && e->kind() == kind) e->removed_ = true;
    }
}

void Scene::remove_at(double x, double y) {
    for (auto& e : elements_) {
        if (e->active() && e->covers(x, y)) e->removed_ = true;
    }
}

// With several of a kind, the earliest created active one is returned.
Element* Scene::find(std::string_view kind) const {
    for (const auto& e : elements_) {
        if (e->active() && e->kind() == kind) return e.get();
    }
    return nullptr;
}

Element* Scene::find_any(std::string_view kind) const {
    for (const auto& e : elements_) {
        if (!e->removed_ && e->kind() == kind) return e.get();
    }
    return nullptr;
}

// Handlers for touches anywhere do not count, since they say nothing about this point.
bool Scene::touchable_at(double x, double y) const {
    return std::any_of(elements_.begin(), elements_.end(), [&](const std::unique_ptr<Element>& e) {
        return e->active() && e->covers(x, y) &&
               (handles(*e, Event::pressed_on) || handles(*e, Event::released_on) ||
                handles(*e, Event::pointer_entered));
    });
}

int Scene::count(std::string_view kind) const {
    int n = 0;
    for (const auto& e : elements_) n += e->active() && e->kind() == kind;
    return n;
}

std::vector<Element*> Scene::all_of(std::string_view kind) const {
    std::vector<Element*> out;
    for (const auto& e : elements_) {
        if (e->active() && e->kind() == kind) out.push_back(e.get());
    }
    return out;
}

// Tests only for removal, not for active(), as otherwise nothing switched off could be switched on
// again.
void Scene::set_active(std::string_view kind, bool active) {
    for (auto& e : elements_) {
        if (!e->removed_ && e->kind() == kind) e->active_ = active;
    }
}

void Scene::set_active(Element& element, bool active) {
    if (!element.removed_) element.active_ = active;
}

void Scene::set_all_active(bool active) {
    for (auto& e : elements_) {
        if (!e->removed_) e->active_ = active;
    }
}

void Scene::set_visible(std::string_view kind, bool visible) {
    for (auto& e : elements_) {
        if (e->active() && e->kind() == kind) e->visible = visible;
    }
}

void Scene::move_kind_by(std::string_view kind, double dx, double dy) {
    for (auto& e : elements_) {
        if (e->active() && e->kind() == kind) {
            e->x += dx;
            e->y += dy;
        }
    }
}

// The element keeps its id, place, countdowns and data. Noting the event serial keeps the new kind
// out of the touch that caused the change: when a release on eng_trans turns it into arabic_trans,
// the new face's released_anywhere does not run for that same release.
void Scene::change_kind(Element& element, std::string_view kind) {
    element.kind_ = std::string(kind);
    element.image_ = element.kind_;
    element.behaviour_ = behaviours_.find(kind);
    element.changed_during_event_ = event_serial_;
    size_from_image(element);
    dispatch(element, Event::created);
}

// Works on a list taken first, because the created handlers may add elements and so invalidate a
// walk over elements_ itself.
void Scene::change_kind_all(std::string_view from, std::string_view to) {
    for (Element* e : all_of(from)) change_kind(*e, to);
}

// The size, and with it the touch area, follows the new image. A later change_kind sets the image
// back to the kind's name.
void Scene::set_image(Element& element, const std::string& image) {
    element.image_ = image;
    size_from_image(element);
}

std::vector<const Element*> Scene::elements() const {
    std::vector<const Element*> out;
    out.reserve(elements_.size());
    for (const auto& e : elements_) {
        if (!e->removed_) out.push_back(e.get());
    }
    return out;
}

// A deque, so that a nested pass adding a list leaves the outer ones in place.
Scene::Pass::Pass(Scene& scene)
    : list(scene.pass_depth_ < scene.pass_lists_.size() ? scene.pass_lists_[scene.pass_depth_]
                                                         : scene.pass_lists_.emplace_back()),
      scene_(scene) {
    // Counted at once, so a pass begun inside a handler takes the next list and leaves this one
    // untouched.
    ++scene_.pass_depth_;
    list.clear();
}

void Scene::snapshot(Event event, std::vector<Element*>& out) const {
    for (const auto& e : elements_) {
        if (e->active() && handles(*e, event)) out.push_back(e.get());
    }
}

void Scene::touch_passes(Event on_element, Event anywhere) {
    // First pass: the elements under the point, in creation order, as they
    // stood when the event arrived.
    {
        // The whole list is gathered before any handler runs, so an element created by a press is
        // not itself pressed by it. The second check of active() skips those an earlier handler
        // removed or switched off.
        Pass hit(*this);
        for (const auto& e : elements_) {
            if (e->active() && e->covers(touch_x_, touch_y_) && handles(*e, on_element)) hit.list.push_back(e.get());
        }
        for (Element* e : hit.list) {
            if (e->active() && e->changed_during_event_ != event_serial_) dispatch(*e, on_element);
        }
    }
    // Second pass: every element with an anywhere handler, including those the
    // first pass created.
    Pass all(*this);
    snapshot(anywhere, all.list);
    for (Element* e : all.list) {
        if (e->active() && e->changed_during_event_ != event_serial_) dispatch(*e, anywhere);
    }
}

void Scene::handle_input(const platform::InputEvent& event) {
    using Type = platform::InputEvent::Type;
    // Each event gets its own serial, which change_kind notes and touch_passes compares.
    event_serial_ = ++events_seen_;
    switch (event.type) {
    case Type::press:
        touch_x_ = event.x;
        touch_y_ = event.y;
        touch_down_ = true;
        touch_passes(Event::pressed_on, Event::pressed_anywhere);
        break;
    case Type::release:
        touch_x_ = event.x;
        touch_y_ = event.y;
        touch_down_ = false;
        touch_passes(Event::released_on, Event::released_anywhere);
        break;
    case Type::move: {
        if (!touch_down_) break;
        const double from_x = touch_x_, from_y = touch_y_;
        touch_x_ = event.x;
        touch_y_ = event.y;
        Pass entered(*this);
        snapshot(Event::pointer_entered, entered.list);
        for (Element* e : entered.list) {
            // Only the two end points are tested: with an element covering x 100 to 150, a move
            // from 90 to 120 enters it, but one from 90 to 160 does not.
            if (e->active() && e->covers(touch_x_, touch_y_) && !e->covers(from_x, from_y))
                dispatch(*e, Event::pointer_entered);
        }
        break;
    }
    case Type::back: {
        Pass backs(*this);
        snapshot(Event::back_key, backs.list);
        for (Element* e : backs.list) {
            if (e->active()) dispatch(*e, Event::back_key);
        }
        break;
    }
    // The app makes desktop input into touches before it comes here.
    case Type::wheel:
    case Type::key:
        break;
    }
    event_serial_ = 0;
}

// Elements created by these handlers get their first every_frame call in the next frame.
void Scene::run_every_frame() {
    Pass pass(*this);
    snapshot(Event::every_frame, pass.list);
    for (Element* e : pass.list) {
        if (e->active()) dispatch(*e, Event::every_frame);
    }
}

// A countdown set to 3 fires on its third tick. Input and every_frame handlers run earlier in the
// frame, so one they set to 1 fires in that same frame; a value of 0 or less never fires.
void Scene::run_countdowns() {
    Pass ticking(*this);
    for (const auto& e : elements_) {
        if (e->active() && (e->countdowns[0] > 0 || e->countdowns[1] > 0)) ticking.list.push_back(e.get());
    }
    for (Element* e : ticking.list) {
        for (int i = 0; i < Element::countdown_count; ++i) {
            // Checked for each slot, since the handler of slot 0 may have removed the element.
            if (!e->active() || e->countdowns[i] <= 0) continue;
            if (--e->countdowns[i] == 0) {
                // Switched off before the handler runs, so that the handler can start the same
                // countdown again without its value being overwritten.
                e->countdowns[i] = Element::countdown_off;
                dispatch(*e, countdown_event(i));
            }
        }
    }
}

// No handler runs here, so the elements can be walked directly. Speed is in px per frame, and
// inactive elements stay where they are.
void Scene::run_movement() {
    for (auto& e : elements_) {
        if (!e->active() || e->speed == 0) continue;
        double dx, dy;
        direction_step(e->direction, e->speed, dx, dy);
        e->x += dx;
        e->y += dy;
    }
}

void Scene::run_overlaps() {
    Pass testers(*this);
    for (const auto& e : elements_) {
        if (e->active() && e->behaviour_ && !e->behaviour_->overlaps().empty()) testers.list.push_back(e.get());
    }
    for (Element* self : testers.list) {
        // The rules are those of the kind held when this loop starts; if a handler changes the
        // kind, the old kind's rules are still finished.
        for (const OverlapRule& rule : self->behaviour_->overlaps()) {
            // Walks by index because a handler may create elements and make the vector reallocate.
            // Elements created this way are tested in the same pass. A pair that goes on
            // overlapping calls the handler again every frame.
            for (std::size_t i = 0; i < elements_.size() && self->active(); ++i) {
                Element& other = *elements_[i];
                // Where they lie first: it is the cheaper test, and the kind
                // test only says yes or no.
                if (&other == self || !other.active() || !self->overlaps(other) || !rule.other_kind(other.kind()))
                    continue;
                rule.handler(*this, *self, other);
            }
        }
    }
}

void Scene::run_left_screen() {
    Pass pass(*this);
    snapshot(Event::left_screen, pass.list);
    for (Element* e : pass.list) {
        if (!e->active()) continue;
        // Touching the edge from outside counts as out: a width of 100 at x = -100 gives 0. The
        // event comes every frame until the element is removed, switched off or back inside.
        const bool outside = e->x + e->width <= 0 || e->x >= width_ || e->y + e->height <= 0 || e->y >= height_;
        if (outside) dispatch(*e, Event::left_screen);
    }
}

void Scene::record(platform::DrawList& into) {
    // By layer, and within a layer in creation order. The list is recorded
    // every step, a still screen's too: it is sorted in place by insertion
    // (stable, and next to nothing on a list that is mostly in order already)
    // into storage kept from step to step.
    auto layer = [](const Element* e) { return e->behaviour_ ? e->behaviour_->layer() : 0; };
    std::vector<Element*>& order = draw_order_;
    order.clear();
    for (const auto& e : elements_) {
        if (!e->active() || !e->visible) continue;
        Element* added = e.get();
        order.push_back(added);
        // Moves only past strictly higher layers, which keeps creation order within a layer:
        // adding layer 3 to 1, 3, 5 gives 1, 3, 3, 5 with the new one after the older 3.
        for (std::size_t i = order.size() - 1; i > 0 && layer(order[i - 1]) > layer(added); --i)
            std::swap(order[i - 1], order[i]);
    }
    into.begin_frame();
    for (Element* e : order) {
        // A drawing handler replaces the image altogether. A kind nobody defined still has its
        // image drawn, on layer 0.
        if (e->behaviour_ && e->behaviour_->draw()) {
            e->behaviour_->draw()(*this, *e, into);
        } else if (!e->behaviour_ || e->behaviour_->has_image()) {
            into.draw_image(e->image(), e->x, e->y, e->opacity);
        }
    }
    // Drawn last, so the mark lies over every layer. It is held by id, not by pointer, so it
    // simply finds nothing once its element is gone.
    if (marked_ != 0 && mark_drawer_) {
        const Element* e = find_id(marked_);
        if (e && e->active() && e->visible) mark_drawer_(*e, into);
    }
    into.end_frame();
    recorded_is_current_ = true;
}

const Element* Scene::find_id(std::uint64_t id) const {
    for (const auto& e : elements_) {
        if (e->id() == id && !e->removed_) return e.get();
    }
    return nullptr;
}

void Scene::draw() {
    record(recorded_);
    recorded_.replay(renderer_);
    presented_ = recorded_;
    redraw_ = false;
}

// Only a picture that differs from the one on the screen is drawn and
// presented; comparing the lists catches every change, whatever made it.
void Scene::present_if_changed() {
    record(recorded_);
    if (!redraw_ && recorded_ == presented_) return;
    recorded_.replay(renderer_);
    presented_ = recorded_;
    redraw_ = false;
}

// A field added to Element that should count as a change must be added both here and in take().
bool Scene::Look::same_as(const Element& e) const {
    return id == e.id() && x == e.x && y == e.y && width == e.width && height == e.height && visible == e.visible &&
           opacity == e.opacity && speed == e.speed && direction == e.direction && countdowns == e.countdowns &&
           active == e.active() && kind == e.kind() && image == e.image();
}

void Scene::Look::take(const Element& e) {
    id = e.id();
    kind = e.kind();
    image = e.image();
    x = e.x;
    y = e.y;
    width = e.width;
    height = e.height;
    visible = e.visible;
    opacity = e.opacity;
    speed = e.speed;
    direction = e.direction;
    countdowns = e.countdowns;
    active = e.active();
}

// Compared and noted in one pass; the notes keep their storage from frame to
// frame, so a still frame allocates nothing.
bool Scene::unchanged_since_noted() {
    // Compared before the resize, which would hide a change in the number of elements. The loop
    // goes on past the first difference because every note must be brought up to date for the next
    // frame.
    bool same = looks_.size() == elements_.size();
    looks_.resize(elements_.size());
    for (std::size_t i = 0; i < elements_.size(); ++i) {
        if (looks_[i].same_as(*elements_[i])) continue;
        same = false;
        looks_[i].take(*elements_[i]);
    }
    return same;
}

void Scene::frame(bool draw_it) {
    ++frame_count_;
    recorded_is_current_ = false;
    std::vector<platform::InputEvent> input;
    // Taken out of the queue first, so input queued by a handler waits for the next frame.
    input.swap(pending_input_);
    const bool had_input = !input.empty();
    const bool release_asked = release_pending_;
    for (const auto& event : input) handle_input(event);
    run_every_frame();
    run_countdowns();
    // Movement comes before the overlap and off-screen checks, so both judge the positions that
    // will be drawn.
    run_movement();
    run_overlaps();
    run_left_screen();
    // Removed elements go before drawing, so that a page taken away in this
    // frame has dropped its texture before the page replacing it is loaded.
    purge_removed();
    if (draw_it) present_if_changed();
    if (!next_screen_.empty()) {
        std::string screen;
        // Emptied before the new screen is entered, so a change requested by its created handlers
        // or hook is kept for the next frame.
        screen.swap(next_screen_);
        std::vector<std::string> left_behind;
        // Names are copied before the elements go, and released only after the new screen is
        // built, so an image used by both screens stays loaded.
        for (const auto& e : elements_) left_behind.push_back(e->image());
        elements_.clear();
        enter_screen(screen);
        release_unshown(left_behind);
        recorded_is_current_ = false;
        redraw_ = true;
    }
    // Read before finish_release clears the flag, so a frame that releases textures is not
    // reported as still.
    const bool released = release_asked || release_pending_;
    if (release_pending_) finish_release();
    // Noted whatever else the frame did, so that the next frame compares
    // with this one.
    const bool unchanged = unchanged_since_noted();
    still_ = unchanged && !had_input && !released && pending_input_.empty();
}

// Keeps the textures the recorded list draws. The list is out of date if this frame did not draw
// or has just changed screen, and is then recorded again without being presented.
void Scene::finish_release() {
    release_pending_ = false;
    if (!recorded_is_current_) record(recorded_);
    renderer_.release_textures_except(recorded_);
}

// Element pointers kept from before this call may dangle afterwards. Image names are gathered
// first, since the erase destroys the elements holding them.
void Scene::purge_removed() {
    std::vector<std::string> gone;
    for (const auto& e : elements_) {
        if (e->removed_) gone.push_back(e->image());
    }
    if (gone.empty()) return;
    elements_.erase(std::remove_if(elements_.begin(), elements_.end(),
                                   [](const std::unique_ptr<Element>& e) { return e->removed_; }),
                    elements_.end());
    release_unshown(gone);
}

// Sorts and shortens the caller's list, so that each image is released at most once. Inactive and
// invisible elements count as using their image, so a list that is only switched off keeps its
// textures.
void Scene::release_unshown(std::vector<std::string>& images) {
    std::sort(images.begin(), images.end());
    images.erase(std::unique(images.begin(), images.end()), images.end());
    for (const std::string& image : images) {
        const bool still_shown = std::any_of(elements_.begin(), elements_.end(),
                                             [&](const std::unique_ptr<Element>& e) { return e->image() == image; });
        if (!still_shown) renderer_.release_texture(image);
    }
}

// The name is set first, so created handlers already run under the new screen. A screen without a
// layout starts empty, and its hook still runs, after the layout's elements exist.
void Scene::enter_screen(const std::string& screen) {
    screen_ = screen;
    if (const Layout* layout = layouts_.layout(screen)) {
        for (const LayoutEntry& entry : layout->entries) create(entry.kind, entry.x, entry.y);
    }
    if (const ScreenHook* hook = behaviours_.screen_hook(screen)) (*hook)(*this);
}

}  // namespace scene
