// The frame loop's event order and the operations by kind.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/content_pack.h"
#include "platform/headless/headless_renderer.h"
#include "scene/scene.h"

namespace {

using platform::InputEvent;
using scene::Element;
using scene::Event;
using scene::Scene;

class SceneTest : public ::testing::Test {
protected:
    SceneTest() {
        pack.set_image_size("box", {100, 100});
        pack.set_image_size("cover", {100, 100});
        pack.set_image_size("wide", {720, 200});
        pack.set_image_size("strip", {32, 1280});
    }

    Scene& make(std::vector<scene::LayoutEntry> layout = {}, int width = 720) {
        pack.set_layout("test", scene::Layout{std::move(layout)});
        runtime = std::make_unique<Scene>(registry, pack, pack, renderer, width, 1280);
        runtime->start("test");
        return *runtime;
    }
    void log(const std::string& what) { events.push_back(what); }
    scene::Handler logs(const std::string& what) {
        return [this, what](Scene&, Element&) { log(what); };
    }
    // The kind's behaviour, defined on first use.
    scene::Behaviour& kind(const std::string& name, int layer = 0) {
        return registry.defined(name) ? registry.of(name) : registry.define(name, layer);
    }
    void press(double x, double y) { runtime->queue_input({InputEvent::Type::press, x, y}); }
    void release(double x, double y) { runtime->queue_input({InputEvent::Type::release, x, y}); }

    scene::BehaviourRegistry registry;
    content::ContentPack pack;
    platform::headless::HeadlessRenderer renderer;
    std::unique_ptr<Scene> runtime;
    std::vector<std::string> events;
};

TEST_F(SceneTest, FrameRunsInputThenFrameHandlersThenMovementThenOverlapsThenDrawing) {
    kind("box").on(Event::released_anywhere, logs("release"));
    kind("box").on(Event::every_frame, [this](Scene&, Element& e) { log("frame x=" + std::to_string(int(e.x))); });
    kind("box").on_overlap([](const std::string& k) { return k == "strip"; },
                           [this](Scene&, Element& self, Element&) {
                               log("overlap x=" + std::to_string(int(self.x)));
                           });
    kind("box").draws_with([this](Scene&, Element& e, platform::Renderer&) {
        log("draw x=" + std::to_string(int(e.x)));
    });
    Scene& s = make({{"box", 0, 0}, {"strip", 60, 0}});
    Element* box = s.find("box");
    box->speed = 50;
    box->direction = 0;
    release(500, 500);
    s.frame();
    // The frame handler sees the place before movement, the overlap test and
    // the drawing see it after.
    EXPECT_EQ(events, (std::vector<std::string>{"release", "frame x=0", "overlap x=50", "draw x=50"}));
}

TEST_F(SceneTest, ReleaseRunsOnElementHandlersBeforeAnywhereHandlers) {
    kind("box").on(Event::released_on, logs("box on"));
    kind("box").on(Event::released_anywhere, logs("box anywhere"));
    kind("cover").on(Event::released_on, logs("cover on"));
    kind("cover").on(Event::released_anywhere, logs("cover anywhere"));
    Scene& s = make({{"box", 0, 0}, {"cover", 0, 0}});
    release(50, 50);
    s.frame();
    // Under the point in creation order (the button before the bar lying over
    // it), then every release-anywhere handler.
    EXPECT_EQ(events, (std::vector<std::string>{"box on", "cover on", "box anywhere", "cover anywhere"}));
}

TEST_F(SceneTest, ElementCreatedInFirstReleasePassJoinsTheSecondButNotOneCreatedInTheSecond) {
    kind("box").on(Event::released_on, [](Scene& s, Element&) { s.create("made_first", 0, 0); });
    kind("box").on(Event::released_anywhere, [](Scene& s, Element&) {
        if (!s.exists("made_second")) s.create("made_second", 0, 0);
    });
    kind("made_first").on(Event::released_anywhere, logs("first-pass element"));
    kind("made_second").on(Event::released_anywhere, logs("second-pass element"));
    Scene& s = make({{"box", 0, 0}});
    release(50, 50);
    s.frame();
    EXPECT_EQ(events, (std::vector<std::string>{"first-pass element"}));
}

TEST_F(SceneTest, FrameHandlersRunInCreationOrder) {
    for (const char* k : {"c", "a", "b"}) kind(k).on(Event::every_frame, logs(k));
    Scene& s = make({{"c", 0, 0}, {"a", 0, 0}});
    s.create("b", 0, 0);
    s.frame();
    EXPECT_EQ(events, (std::vector<std::string>{"c", "a", "b"}));
}

TEST_F(SceneTest, HandlerRunsToItsEndAfterRemovingItsOwnElement) {
    kind("box").on(Event::pressed_on, [this](Scene& s, Element& self) {
        s.remove(self);
        self.x = 7;  // the element is still there to write to
        s.create("after", 0, 0);
        log("end of handler");
    });
    kind("box").on(Event::pressed_anywhere, logs("box anywhere"));
    Scene& s = make({{"box", 0, 0}});
    press(10, 10);
    s.frame();
    EXPECT_EQ(events, (std::vector<std::string>{"end of handler"}));
    EXPECT_FALSE(s.exists("box"));
    EXPECT_TRUE(s.exists("after"));
}

TEST_F(SceneTest, ScreenChangeTakesEffectAfterTheFrame) {
    kind("box").on(Event::pressed_on, [](Scene& s, Element&) { s.go_to("other"); });
    kind("box").on(Event::every_frame, logs("old screen frame"));
    kind("box").draws_with([this](Scene&, Element&, platform::Renderer&) { log("old screen drawn"); });
    registry.on_screen_entered("other", [this](Scene& s) { log("entered " + s.screen()); });
    pack.set_layout("other", scene::Layout{{{"wide", 0, 0}}});
    Scene& s = make({{"box", 0, 0}, {"cover", 300, 300}});
    Element* cover = s.find("cover");
    s.set_active(*cover, false);
    press(10, 10);
    s.frame();
    EXPECT_EQ(events, (std::vector<std::string>{"old screen frame", "old screen drawn", "entered other"}));
    // Leaving discards every element, active or not; the entry builds the layout afresh.
    auto left = s.elements();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]->kind(), "wide");
}

TEST_F(SceneTest, KindChangeKeepsPlaceRunsCreationAndSkipsTheCausingTouch) {
    kind("box").on(Event::pressed_on, [this](Scene& s, Element& e) {
        log("box pressed");
        s.change_kind(e, "cover");
    });
    kind("cover").on(Event::created, logs("cover created"));
    kind("cover").on(Event::pressed_on, logs("cover pressed"));
    kind("cover").on(Event::pressed_anywhere, logs("cover pressed anywhere"));
    Scene& s = make({{"box", 40, 30}});
    press(50, 50);
    s.frame();
    EXPECT_EQ(events, (std::vector<std::string>{"box pressed", "cover created"}));
    Element* e = s.find("cover");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->x, 40);
    EXPECT_EQ(e->y, 30);
    events.clear();
    press(50, 50);
    s.frame();
    EXPECT_EQ(events, (std::vector<std::string>{"cover pressed", "cover pressed anywhere"}));
}

TEST_F(SceneTest, ElementActivatedUnderTheFingerDoesNotTakeTheSamePress) {
    kind("box").on(Event::pressed_on, [this](Scene& s, Element& self) {
        log("box");
        s.set_active(self, false);
        s.set_active("cover", true);
    });
    kind("cover").on(Event::pressed_on, [this](Scene& s, Element& self) {
        log("cover");
        s.set_active(self, false);
        s.set_active("box", true);
    });
    Scene& s = make({{"box", 0, 0}, {"cover", 0, 0}});
    s.set_active("cover", false);
    press(50, 50);
    s.frame();
    EXPECT_EQ(events, (std::vector<std::string>{"box"}));
    press(50, 50);
    s.frame();
    EXPECT_EQ(events, (std::vector<std::string>{"box", "cover"}));
}

TEST_F(SceneTest, InactiveElementsGetNoEventsAreNotDrawnCountedOrHit) {
    kind("box").on(Event::every_frame, logs("frame"));
    kind("box").on(Event::pressed_on, logs("pressed"));
    kind("box").on(Event::back_key, logs("back"));
    kind("box").on(Event::countdown_0, logs("countdown"));
    Scene& s = make({{"box", 0, 0}, {"cover", 200, 0}});
    Element* box = s.find("box");
    box->countdowns[0] = 1;
    box->speed = 5;
    s.set_active("box", false);
    press(50, 50);
    s.queue_input({InputEvent::Type::back, 0, 0});
    s.frame();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(s.count("box"), 0);
    EXPECT_EQ(s.find("box"), nullptr);
    EXPECT_TRUE(renderer.images_named("box").empty());
    s.remove_at(50, 50);
    s.move_kind_by("box", 10, 10);
    // Reactivation restores it as it was: place, speed and countdown.
    s.set_active("box", true);
    ASSERT_EQ(s.count("box"), 1);
    EXPECT_EQ(box->x, 0);
    s.frame();
    EXPECT_EQ(events, (std::vector<std::string>{"frame", "countdown"}));
    EXPECT_EQ(box->x, 5);
}

TEST_F(SceneTest, HiddenElementIsActiveButNotDrawn) {
    kind("box").on(Event::every_frame, logs("frame"));
    Scene& s = make({{"box", 0, 0}, {"cover", 0, 0}});
    s.set_visible("box", false);
    s.frame();
    EXPECT_EQ(events, (std::vector<std::string>{"frame"}));
    EXPECT_TRUE(renderer.images_named("box").empty());
    EXPECT_EQ(renderer.images_named("cover").size(), 1u);
}

TEST_F(SceneTest, CountdownFiresInTheFrameItReachesZero) {
    std::vector<std::uint64_t> fired;
    kind("box").on(Event::countdown_1, [&](Scene& s, Element&) { fired.push_back(s.frame_count()); });
    Scene& s = make({{"box", 0, 0}});
    s.find("box")->countdowns[1] = 22;
    for (int i = 0; i < 30; ++i) s.frame();
    EXPECT_EQ(fired, (std::vector<std::uint64_t>{22}));
}

TEST_F(SceneTest, PointerEnterFiresWhenTheTouchMovesOntoTheElement) {
    kind("box").on(Event::pointer_entered, logs("box entered"));
    kind("cover").on(Event::pointer_entered, logs("cover entered"));
    Scene& s = make({{"box", 0, 0}, {"cover", 0, 100}});
    s.queue_input({InputEvent::Type::move, 50, 50});  // no touch down: nothing
    press(50, 50);
    s.queue_input({InputEvent::Type::move, 60, 60});  // still on box
    s.queue_input({InputEvent::Type::move, 60, 150});
    s.frame();
    EXPECT_EQ(events, (std::vector<std::string>{"cover entered"}));
}

TEST_F(SceneTest, BackKeyReachesEveryActiveHandlerBeforeFrameHandlers) {
    kind("box").on(Event::back_key, [this](Scene& s, Element& self) {
        log("back");
        s.remove(self);
    });
    kind("box").on(Event::every_frame, logs("frame"));
    Scene& s = make({{"box", 0, 0}});
    s.queue_input({InputEvent::Type::back, 0, 0});
    s.frame();
    EXPECT_EQ(events, (std::vector<std::string>{"back"}));
}

TEST_F(SceneTest, RemoveAtPointTakesEveryActiveElementCoveringIt) {
    Scene& s = make({{"wide", 0, 0}, {"box", 310, 50}, {"cover", 0, 300}});
    s.remove_at(360, 100);
    EXPECT_FALSE(s.exists("wide"));
    EXPECT_FALSE(s.exists("box"));
    EXPECT_TRUE(s.exists("cover"));
}

TEST_F(SceneTest, OverlapHandlerRemovingItselfStopsFurtherTests) {
    // One stopper, two sliding pages: only the first one met is stopped.
    kind("strip").on_overlap([](const std::string& k) { return k == "wide"; },
                             [](Scene& s, Element& self, Element& other) {
                                 other.speed = 0;
                                 other.x = 0;
                                 s.remove(self);
                             });
    Scene& s = make({{"strip", -32, 0}, {"wide", 40, 0}, {"wide", 40, 300}});
    for (Element* w : s.all_of("wide")) {
        w->speed = 80;
        w->direction = 180;
    }
    s.frame();
    auto pages = s.all_of("wide");
    EXPECT_EQ(pages[0]->x, 0);
    EXPECT_EQ(pages[0]->speed, 0);
    EXPECT_EQ(pages[1]->x, -40);
    EXPECT_FALSE(s.exists("strip"));
}

TEST_F(SceneTest, LeftScreenFiresOnlyWhenWhollyOff) {
    kind("box").on(Event::left_screen, logs("left"));
    Scene& s = make({{"box", 600, 0}});
    Element* box = s.find("box");
    box->speed = 60;
    s.frame();  // 660: still partly on
    EXPECT_TRUE(events.empty());
    s.frame();  // 720: wholly off
    EXPECT_EQ(events, (std::vector<std::string>{"left"}));
}

TEST_F(SceneTest, DrawsByLayerThenCreationOrder) {
    kind("box", 2);
    kind("cover", 1);
    Scene& s = make({{"box", 0, 0}, {"cover", 0, 0}, {"wide", 0, 0}});
    s.frame();
    std::vector<std::string> drawn;
    for (const auto& c : renderer.last_frame()) drawn.push_back(c.name);
    EXPECT_EQ(drawn, (std::vector<std::string>{"wide", "cover", "box"}));
}

// A kind's data starts with its defaults, stays through a change of kind
// (the forms of one control share it) and starts afresh when asked for as
// another type.
TEST_F(SceneTest, ElementDataIsTypedAndSurvivesAKindChange) {
    struct Anchor {
        double y = 5;
    };
    struct Flag {
        bool on = false;
    };
    Scene& s = make({{"box", 0, 0}});
    Element* e = s.find("box");
    EXPECT_EQ(e->data_if<Anchor>(), nullptr);
    EXPECT_EQ(e->data<Anchor>().y, 5);
    e->data<Anchor>().y = 8;
    s.change_kind(*e, "cover");
    ASSERT_NE(e->data_if<Anchor>(), nullptr);
    EXPECT_EQ(e->data_if<Anchor>()->y, 8);
    EXPECT_FALSE(e->data<Flag>().on);
    EXPECT_EQ(e->data_if<Anchor>(), nullptr);
}

// Each kind is defined once and has one handler per event, so no reaction
// rests on the order in which modules register; asking for a kind no module
// defined is an error, not a new empty behaviour.
TEST(BehaviourRegistry, RefusesUndefinedKindsSecondDefinitionsAndSecondHandlers) {
    scene::BehaviourRegistry registry;
    EXPECT_THROW(registry.of("box"), std::logic_error);
    scene::Behaviour& box = registry.define("box", 3, false);
    EXPECT_EQ(box.layer(), 3);
    EXPECT_FALSE(box.has_image());
    EXPECT_THROW(registry.define("box", 0), std::logic_error);
    box.on(Event::created, [](Scene&, Element&) {});
    EXPECT_THROW(box.on(Event::created, [](Scene&, Element&) {}), std::logic_error);
    EXPECT_NO_THROW(box.on(Event::pressed_on, [](Scene&, Element&) {}));
    registry.on_screen_entered("menu", [](Scene&) {});
    EXPECT_THROW(registry.on_screen_entered("menu", [](Scene&) {}), std::logic_error);
    EXPECT_EQ(registry.kinds(), std::vector<std::string>{"box"});
}

// A removed element's texture goes once no element shows its image; the
// images of a screen that is left go unless the next screen shows them too.
TEST_F(SceneTest, TexturesOfImagesNoLongerShownAreDropped) {
    pack.set_layout("other", scene::Layout{{{"wide", 0, 0}}});
    Scene& s = make({{"box", 0, 0}, {"box", 200, 0}, {"wide", 0, 300}, {"cover", 0, 600}});
    std::vector<Element*> boxes = s.all_of("box");
    s.remove(*boxes[0]);
    s.frame();
    EXPECT_TRUE(renderer.released_images().empty());  // the other box still shows it
    s.remove(*boxes[1]);
    s.frame();
    EXPECT_EQ(renderer.released_images(), (std::vector<std::string>{"box"}));
    s.go_to("other");
    s.frame();
    EXPECT_EQ(renderer.released_images(), (std::vector<std::string>{"box", "cover"}));
    EXPECT_EQ(renderer.texture_releases(), 0);
}

// The frame that takes one page away and brings in the next drops the old
// page's texture before it draws (and so loads) the new one: the two are
// never resident together.
TEST_F(SceneTest, RemovedElementsTextureIsDroppedBeforeTheFrameDraws) {
    class OrderRenderer : public platform::headless::HeadlessRenderer {
    public:
        void begin_frame() override {
            order.push_back("draw");
            HeadlessRenderer::begin_frame();
        }
        void release_texture(const std::string& image) override {
            order.push_back("drop " + image);
            HeadlessRenderer::release_texture(image);
        }
        std::vector<std::string> order;
    } ordered;
    kind("box").on(Event::released_anywhere, [](Scene& scene, Element& self) {
        scene.remove(self);
        scene.create("wide", 0, 300);
    });
    pack.set_layout("test", scene::Layout{{{"box", 0, 0}}});
    Scene s(registry, pack, pack, ordered, 720, 1280);
    s.start("test");
    s.queue_input({InputEvent::Type::release, 50, 50});
    s.frame();
    EXPECT_EQ(ordered.order, (std::vector<std::string>{"drop box", "draw"}));
    ASSERT_EQ(ordered.last_frame().size(), 1u);
    EXPECT_EQ(ordered.last_frame()[0].name, "wide");
}


// A frame reaches the renderer only when its picture differs from the one
// presented last, whatever changed it (an element's place, opacity, image or
// showing, a draw handler's output); a forced redraw and a screen change
// always reach it, and an undrawn frame leaves the picture as it was.
TEST_F(SceneTest, AFrameIsPresentedOnlyWhenItsPictureChanged) {
    std::string banner = "one";
    kind("cover").draws_with([&banner](Scene&, Element& e, platform::Renderer& r) {
        r.draw_text(platform::Font::heading, banner, e.x, e.y, {255, 255, 255});
    });
    pack.set_layout("other", scene::Layout{{{"box", 0, 0}, {"cover", 0, 600}}});
    Scene& s = make({{"box", 0, 0}, {"cover", 0, 600}});
    s.frame();
    ASSERT_EQ(renderer.frames_drawn(), 1) << "the first frame is always presented";
    Element& box = *s.find("box");
    struct Case {
        const char* what;
        std::function<void()> change;
        bool presented;
    };
    const Case table[] = {
        {"nothing", [] {}, false},
        {"a place", [&] { box.x += 0.5; }, true},
        {"the same place again", [] {}, false},
        {"opacity", [&] { box.opacity = 0.4; }, true},
        {"an image", [&] { s.set_image(box, "wide"); }, true},
        {"hidden", [&] { s.set_visible("box", false); }, true},
        {"a hidden element moved", [&] { box.y += 10; }, false},
        {"shown again", [&] { s.set_visible("box", true); }, true},
        {"a draw handler's text", [&] { banner = "two"; }, true},
        {"a redraw asked for", [&] { s.force_redraw(); }, true},
        // The new screen is built after the frame that asked for it has drawn.
        {"a screen with the same picture",
         [&] {
             s.go_to("other");
             s.frame();
         },
         true},
    };
    for (const Case& c : table) {
        const int before = renderer.frames_drawn();
        c.change();
        s.frame();
        EXPECT_EQ(renderer.frames_drawn() - before, c.presented ? 1 : 0) << c.what;
    }
    const int before = renderer.frames_drawn();
    s.find("box")->x += 5;
    s.frame(false);
    EXPECT_EQ(renderer.frames_drawn(), before) << "an undrawn frame presents nothing";
    s.frame();
    EXPECT_EQ(renderer.frames_drawn(), before + 1) << "the change still shows in the next drawn frame";
    s.draw();
    EXPECT_EQ(renderer.frames_drawn(), before + 2) << "draw() always presents";
}

// A release point is passed on at once (counted), and once the frame is done
// the renderer keeps the images the screen then shows: not those of elements
// removed, hidden or made inactive in that frame, nor those of the screen left.
TEST_F(SceneTest, AReleaseKeepsWhatTheScreenShowsOnceTheFrameIsDone) {
    pack.set_layout("other", scene::Layout{{{"wide", 0, 0}, {"cover", 0, 600}}});
    kind("box").on(Event::released_on, [](Scene& scene, Element& self) {
        scene.release_textures();
        scene.remove(self);
        scene.set_visible("strip", false);
    });
    kind("cover").on(Event::released_on, [](Scene& scene, Element&) {
        scene.release_textures();
        scene.go_to("other");
    });
    Scene& s = make({{"box", 0, 0}, {"cover", 200, 0}, {"strip", 400, 0}, {"wide", 0, 300}});
    s.set_active("wide", false);
    s.frame();
    release(50, 50);
    s.frame();
    EXPECT_EQ(renderer.texture_releases(), 1);
    EXPECT_EQ(renderer.kept_at_release(), (std::vector<std::string>{"cover"}));
    release(250, 50);
    s.frame();
    EXPECT_EQ(renderer.texture_releases(), 2);
    EXPECT_EQ(renderer.kept_at_release(), (std::vector<std::string>{"cover", "wide"}));
}

}  // namespace

// A frame that changes nothing is still: the frames after it, with no input,
// would change nothing either, so they are counted instead of run.
TEST_F(SceneTest, AFrameThatChangesNothingIsStill) {
    Scene& s = make({{"box", 10, 10, 1}});
    s.frame();
    EXPECT_FALSE(s.still()) << "the first frame draws the screen";
    s.frame();
    EXPECT_TRUE(s.still());
    s.count_still_frames(1000);
    EXPECT_EQ(s.frame_count(), 1002u);

    press(20, 20);
    EXPECT_FALSE(s.still()) << "input waiting";
    s.frame();
    EXPECT_FALSE(s.still()) << "a frame that handled input";
    s.frame();
    EXPECT_TRUE(s.still());
    s.go_to("test");
    EXPECT_FALSE(s.still()) << "a screen change asked for";
}

// Whatever makes a frame change something keeps the scene awake until it
// is over: it rests only once a frame has changed nothing.
TEST_F(SceneTest, TheSceneRestsOnceMovementCountdownsAndHandlersLeaveEverythingAsItWas) {
    struct Case {
        const char* what;
        std::function<void(Scene&, Element&)> created;
        // Frames after the first that still change something (the first
        // already ticks a countdown and takes a fade's first step).
        int frames_awake;
    };
    const Case table[] = {
        {"nothing", [](Scene&, Element&) {}, 0},
        {"a countdown of 5", [](Scene&, Element& e) { e.countdowns[1] = 5; }, 4},
        {"a fade in 4 steps", [](Scene&, Element& e) { e.opacity = 0; }, 3},
        {"removed by its countdown", [](Scene&, Element& e) { e.countdowns[0] = 3; }, 2},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        registry = scene::BehaviourRegistry();
        kind("box").on(Event::created, c.created).on(Event::every_frame, [](Scene&, Element& e) {
            e.opacity = std::min(1.0, e.opacity + 0.25);
            e.x = 10;
        });
        kind("box").on(Event::countdown_0, [](Scene& s, Element& e) { s.remove(e); });
        Scene& s = make({{"box", 10, 10, 1}});
        s.frame();
        int awake = 0;
        for (s.frame(); !s.still() && awake < 100; s.frame()) ++awake;
        EXPECT_EQ(awake, c.frames_awake);
    }
    // Something moving never rests.
    registry = scene::BehaviourRegistry();
    kind("box").on(Event::created, [](Scene&, Element& e) { e.speed = 1; });
    Scene& s = make({{"box", 10, 10, 1}});
    for (int i = 0; i < 10; ++i) {
        s.frame();
        EXPECT_FALSE(s.still());
    }
}
