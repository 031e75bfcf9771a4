/*
 * Joins the behaviour modules, the settings, the content pack and the scene into one app and
 * steers its input. The constructor registers the behaviours first, because the image roles, the
 * check of the layouts and the scene all draw on the registry. Input then takes one of three
 * paths: to the keyboard's focus, to the queue of desktop gestures, or straight to the scene. Each
 * frame feeds the waiting gesture to the scene, runs it, and works out whether anything changed.
 * The pack's rules come from the same registration, run over headless backends, so they match what
 * the app itself knows.
 */
#include "app/app.h"

#include "bar/bar.h"
#include "favourites/favourites.h"
#include "menu/intro_contact.h"
#include "menu/menu.h"
#include "platform/headless/headless_sound.h"
#include "platform/headless/headless_system.h"
#include "player/player.h"
#include "reader/reader.h"
#include "tour/tour.h"

namespace app {

namespace {

// A page part whatever its image behaves as a page: as wide as the screen,
// and without a usable image reaching down to the bar (or the bottom edge
// without one).
void size_pages(content::ContentPack& content, const content::Catalogue& catalogue, const AppOptions& options) {
    // The highest bar base that lies inside the screen sets the page height. With a screen 1000
    // high and bases at 900 and 860, pages are 860 high; a base at 0 or at 1000 is passed over.
    // Any fraction is cut off.
    double page_height = options.screen_height;
    if (const scene::Layout* reader = content.layout(std::string(content::screen::reader))) {
        for (const scene::LayoutEntry& e : reader->entries) {
            if (e.kind == bar::kind::base && e.y > 0 && e.y < page_height) page_height = e.y;
        }
    }
    const platform::Size page{options.screen_width, static_cast<int>(page_height)};
    for (const content::HadithRecord& r : catalogue.all()) {
        for (const std::string& part : r.arabic_parts) content.set_page_size(part, page);
        for (const std::string& part : r.english_parts) content.set_page_size(part, page);
    }
}

// An image is bounded by what it is drawn as: a page, an overlay on one, or
// anything else on the screen.
content::ImageRole image_role(const scene::Behaviour& kind) {
    // Only these two layers have roles of their own; an element on any other layer is bounded as a
    // control.
    if (kind.layer() == core::layer::page) return content::ImageRole::page;
    if (kind.layer() == core::layer::overlay) return content::ImageRole::overlay;
    return content::ImageRole::control;
}

// A layout line naming a kind no module knows would make an element that
// does nothing: the pack is told about it once.
void report_unknown_kinds(const content::ContentPack& content, const scene::BehaviourRegistry& registry) {
    for (std::string_view screen : content::ContentPack::screens) {
        const scene::Layout* layout = content.layout(std::string(screen));
        if (!layout) continue;
        for (const scene::LayoutEntry& e : layout->entries) {
            if (!registry.defined(e.kind)) {
                content.report_problem("layouts/" + std::string(screen) + ".layout: line " + std::to_string(e.line) +
                                       ": '" + e.kind + "' is no element kind the app knows");
            }
        }
    }
}

}  // namespace

// Both the running app and pack_rules register through here, so a module added to this list
// reaches the two alike.
void register_behaviours(scene::BehaviourRegistry& registry, core::Services& services) {
    bar::define_kinds(registry);
    player::register_player(registry, services);
    tour::register_tour(registry, services);
    reader::register_reader(registry, services);
    menu::register_menu(registry, services);
    menu::register_intro_contact(registry, services);
    favourites::register_favourites(registry, services);
}

// Registers the behaviours as the app does, then asks the registry what it holds. The services and
// the registry live only for this call, so the result must be made of copies and keep no reference
// to them.
PackRules pack_rules(const content::Catalogue& catalogue) {
    // Registering touches nothing: the services are only kept for the handlers.
    core::AppState state;
    core::SettingsStore settings("");
    const content::ContentPack content;
    platform::headless::HeadlessSound sound;
    platform::headless::HeadlessSystem system;
    core::Services services{state, catalogue, settings, content, sound, system, ""};
    scene::BehaviourRegistry registry;
    register_behaviours(registry, services);
    PackRules rules;
    for (const std::string& kind : registry.kinds()) {
        const scene::Behaviour& behaviour = *registry.find(kind);
        // Each kind gets an entry in kinds, but only those that draw an image get one in
        // image_roles. A lookup there must allow for a kind that is missing.
        rules.kinds[kind] = behaviour.has_image();
        if (behaviour.has_image()) rules.image_roles[kind] = image_role(behaviour);
    }
    for (std::string_view screen : content::ContentPack::screens)
        rules.layout_kinds[std::string(screen)] = registry.required_in_layout(screen);
    return rules;
}

// services_ is built from state_, catalogue_ and settings_, and desktop_ from services_. Members
// are initialised in the order the class declares them, so that order must stay as it is. A
// contact address in the options goes before the pack's.
App::App(content::ContentPack& content, std::string settings_path, platform::Renderer& renderer,
         platform::SoundOutput& sound, platform::SystemServices& system, AppOptions options)
    : system_(system),
      catalogue_(content.catalogue()),
      settings_(std::move(settings_path), core::settings_lock_wait, options.settings_names),
      services_{state_, catalogue_, settings_, content, sound, system,
                options.contact_url.empty() ? content.contact_url() : options.contact_url} {
    // This has to come first: the loop below walks the registered kinds, and with an empty
    // registry each layout entry would be reported as unknown.
    register_behaviours(registry_, services_);
    for (const std::string& kind : registry_.kinds()) {
        const scene::Behaviour& behaviour = *registry_.find(kind);
        if (behaviour.has_image()) {
            content.set_image_role(kind, image_role(behaviour));
        } else {
            content.expect_no_image(kind);
        }
    }
    size_pages(content, catalogue_, options);
    report_unknown_kinds(content, registry_);
    scene_ = std::make_unique<scene::Scene>(registry_, content, content, renderer, options.screen_width,
                                            options.screen_height);
    scene_->set_mark_drawer([](const scene::Element& e, platform::Renderer& r) {
        draw_focus_ring({e.x, e.y, static_cast<double>(e.width), static_cast<double>(e.height)}, r);
    });
}

void App::start() { scene_->start(std::string(content::screen::menu)); }

// The state is copied before the gesture is fed, so a change made by the gesture counts as well as
// one made by the scene. A focus change since the last frame also keeps this frame from being
// still; the flag is cleared once the frame has taken it in.
void App::frame(bool draw) {
    const core::AppState before = state_;
    desktop_.feed(*scene_);
    scene_->mark(keyboard_focus());
    scene_->frame(draw);
    still_ = state_ == before && !focus_changed_;
    focus_changed_ = false;
    // The focused control went (a screen change) or can no longer be
    // pressed (play become pause): the nearest one takes the focus, and the
    // next frame draws its ring.
    if (focus_.shown()) {
        const scene::Element* e = scene_->find_id(focus_.element());
        if (!e || !e->active() || !e->visible) {
            focus_.follow(semantic_tree(*this));
            still_ = false;
        }
    }
}

// The tree is built afresh, so the element is looked for on the screen as it is now. A refusal
// leaves focus_changed_ alone and so does not disturb still().
bool App::focus_on(std::uint64_t element) {
    if (!focus_.take_element(semantic_tree(*this), element)) return false;
    focus_changed_ = true;
    return true;
}

void App::queue_input(const platform::InputEvent& event) {
    using Type = platform::InputEvent::Type;
    using platform::Key;
    // The order of the tests matters. The focus keys are used up here and Enter just below;
    // otherwise both would reach the desktop gestures with the other keys.
    if (event.type == Type::key && (event.key == Key::focus_next || event.key == Key::focus_previous)) {
        focus_.move(semantic_tree(*this), event.key == Key::focus_next ? 1 : -1);
        focus_changed_ = true;
        return;
    }
    // Space counts as a press of the control only while the ring shows; with the ring hidden it
    // goes on to desktop_ as a key. Enter is used up either way, and does nothing while the ring
    // is hidden.
    if (event.type == Type::key && (event.key == Key::activate || (event.key == Key::play_pause && focus_.shown()))) {
        if (focus_.shown()) activate(focus_.kind());
        return;
    }
    // There is no return here: the touch that hides the ring still goes on to act as a touch.
    if (event.type == Type::press && focus_.shown()) {
        focus_.hide();
        focus_changed_ = true;
    }
    if (event.type == Type::wheel || event.type == Type::key) {
        desktop_.add(event);
    } else if (desktop_.let_through(event, *scene_)) {
        scene_->queue_input(event);
    }
}

}  // namespace app
