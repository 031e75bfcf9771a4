// The frame loop's event order and the operations by kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/content_pack.h"
#include "platform/headless/headless_renderer.h"
#include "scene/scene.h"

namespace {

using platform::InputEvent;
using scene::Element;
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
    void press(double x, double y) { runtime->queue_input({InputEvent::Type::press, x, y}); }
    void release(double x, double y) { runtime->queue_input({InputEvent::Type::release, x, y}); }

    scene::BehaviourRegistry registry;
    content::ContentPack pack;
    platform::headless::HeadlessRenderer renderer;
    std::unique_ptr<Scene> runtime;
    std::vector<std::string> events;
};

TEST_F(SceneTest, FrameRunsInputThenFrameHandlersThenMovementThenOverlapsThenDrawing) {
    registry.of("box").released_anywhere.push_back(logs("release"));
    registry.of("box").every_frame.push_back([this](Scene&, Element& e) { log("frame x=" + std::to_string(int(e.x))); });
    registry.of("box").overlaps.push_back({[](const std::string& k) { return k == "strip"; },
                                           [this](Scene&, Element& self, Element&) {
                                               log("overlap x=" + std::to_string(int(self.x)));
                                           }});
    registry.of("box").draw = [this](Scene&, Element& e, platform::Renderer&) {
        log("draw x=" + std::to_string(int(e.x)));
    };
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
    registry.of("box").released_on.push_back(logs("box on"));
    registry.of("box").released_anywhere.push_back(logs("box anywhere"));
    registry.of("cover").released_on.push_back(logs("cover on"));
    registry.of("cover").released_anywhere.push_back(logs("cover anywhere"));
    Scene& s = make({{"box", 0, 0}, {"cover", 0, 0}});
    release(50, 50);
    s.frame();
    // Under the point in creation order (the button before the bar lying over
    // it), then every release-anywhere handler.
    EXPECT_EQ(events, (std::vector<std::string>{"box on", "cover on", "box anywhere", "cover anywhere"}));
}

TEST_F(SceneTest, ElementCreatedInFirstReleasePassJoinsTheSecondButNotOneCreatedInTheSecond) {
    registry.of("box").released_on.push_back([](Scene& s, Element&) { s.create("made_first", 0, 0); });
    registry.of("box").released_anywhere.push_back([](Scene& s, Element&) {
        if (!s.exists("made_second")) s.create("made_second", 0, 0);
    });
    registry.of("made_first").released_anywhere.push_back(logs("first-pass element"));
    registry.of("made_second").released_anywhere.push_back(logs("second-pass element"));
    Scene& s = make({{"box", 0, 0}});
    release(50, 50);
    s.frame();
    EXPECT_EQ(events, (std::vector<std::string>{"first-pass element"}));
}

TEST_F(SceneTest, FrameHandlersRunInCreationOrder) {
    for (const char* k : {"c", "a", "b"}) registry.of(k).every_frame.push_back(logs(k));
    Scene& s = make({{"c", 0, 0}, {"a", 0, 0}});
    s.create("b", 0, 0);
    s.frame();
    EXPECT_EQ(events, (std::vector<std::string>{"c", "a", "b"}));
}

TEST_F(SceneTest, HandlerRunsToItsEndAfterRemovingItsOwnElement) {
    registry.of("box").pressed_on.push_back([this](Scene& s, Element& self) {
        s.remove(self);
        self.x = 7;  // the element is still there to write to
        s.create("after", 0, 0);
        log("end of handler");
    });
    registry.of("box").pressed_anywhere.push_back(logs("box anywhere"));
    Scene& s = make({{"box", 0, 0}});
    press(10, 10);
    s.frame();
    EXPECT_EQ(events, (std::vector<std::string>{"end of handler"}));
    EXPECT_FALSE(s.exists("box"));
    EXPECT_TRUE(s.exists("after"));
}

TEST_F(SceneTest, ScreenChangeTakesEffectAfterTheFrame) {
    registry.of("box").pressed_on.push_back([](Scene& s, Element&) { s.go_to("other"); });
    registry.of("box").every_frame.push_back(logs("old screen frame"));
    registry.of("box").draw = [this](Scene&, Element&, platform::Renderer&) { log("old screen drawn"); };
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
    registry.of("box").pressed_on.push_back([this](Scene& s, Element& e) {
        log("box pressed");
        s.change_kind(e, "cover");
    });
    registry.of("cover").created.push_back(logs("cover created"));
    registry.of("cover").pressed_on.push_back(logs("cover pressed"));
    registry.of("cover").pressed_anywhere.push_back(logs("cover pressed anywhere"));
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
    registry.of("box").pressed_on.push_back([this](Scene& s, Element& self) {
        log("box");
        s.set_active(self, false);
        s.set_active("cover", true);
    });
    registry.of("cover").pressed_on.push_back([this](Scene& s, Element& self) {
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
    registry.of("box").every_frame.push_back(logs("frame"));
    registry.of("box").pressed_on.push_back(logs("pressed"));
    registry.of("box").back_key.push_back(logs("back"));
    registry.of("box").countdown[0].push_back(logs("countdown"));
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
    registry.of("box").every_frame.push_back(logs("frame"));
    Scene& s = make({{"box", 0, 0}, {"cover", 0, 0}});
    s.set_visible("box", false);
    s.frame();
    EXPECT_EQ(events, (std::vector<std::string>{"frame"}));
    EXPECT_TRUE(renderer.images_named("box").empty());
    EXPECT_EQ(renderer.images_named("cover").size(), 1u);
}

TEST_F(SceneTest, CountdownFiresInTheFrameItReachesZero) {
    std::vector<std::uint64_t> fired;
    registry.of("box").countdown[1].push_back([&](Scene& s, Element&) { fired.push_back(s.frame_count()); });
    Scene& s = make({{"box", 0, 0}});
    s.find("box")->countdowns[1] = 22;
    for (int i = 0; i < 30; ++i) s.frame();
    EXPECT_EQ(fired, (std::vector<std::uint64_t>{22}));
}

TEST_F(SceneTest, PointerEnterFiresWhenTheTouchMovesOntoTheElement) {
    registry.of("box").pointer_entered.push_back(logs("box entered"));
    registry.of("cover").pointer_entered.push_back(logs("cover entered"));
    Scene& s = make({{"box", 0, 0}, {"cover", 0, 100}});
    s.queue_input({InputEvent::Type::move, 50, 50});  // no touch down: nothing
    press(50, 50);
    s.queue_input({InputEvent::Type::move, 60, 60});  // still on box
    s.queue_input({InputEvent::Type::move, 60, 150});
    s.frame();
    EXPECT_EQ(events, (std::vector<std::string>{"cover entered"}));
}

TEST_F(SceneTest, BackKeyReachesEveryActiveHandlerBeforeFrameHandlers) {
    registry.of("box").back_key.push_back([this](Scene& s, Element& self) {
        log("back");
        s.remove(self);
    });
    registry.of("box").every_frame.push_back(logs("frame"));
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
    registry.of("strip").overlaps.push_back({[](const std::string& k) { return k == "wide"; },
                                             [](Scene& s, Element& self, Element& other) {
                                                 other.speed = 0;
                                                 other.x = 0;
                                                 s.remove(self);
                                             }});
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
    registry.of("box").left_screen.push_back(logs("left"));
    Scene& s = make({{"box", 600, 0}});
    Element* box = s.find("box");
    box->speed = 60;
    s.frame();  // 660: still partly on
    EXPECT_TRUE(events.empty());
    s.frame();  // 720: wholly off
    EXPECT_EQ(events, (std::vector<std::string>{"left"}));
}

TEST_F(SceneTest, DrawsByLayerThenCreationOrder) {
    registry.of("box").layer = 2;
    registry.of("cover").layer = 1;
    Scene& s = make({{"box", 0, 0}, {"cover", 0, 0}, {"wide", 0, 0}});
    s.frame();
    std::vector<std::string> drawn;
    for (const auto& c : renderer.last_frame()) drawn.push_back(c.name);
    EXPECT_EQ(drawn, (std::vector<std::string>{"wide", "cover", "box"}));
}

}  // namespace

// Handlers keep a reference to one field while they set others.
TEST(ElementFields, ReferenceSurvivesAddingFields) {
    Element e(1, "box", 0, 0);
    double& first = e.field("first");
    first = 7;
    for (int i = 0; i < 100; ++i) e.field("f" + std::to_string(i)) = i;
    first += 1;
    EXPECT_EQ(e.field_or("first", -1), 8);
    EXPECT_EQ(e.field_or("f99", -1), 99);
    EXPECT_EQ(e.field_or("missing", -1), -1);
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
    registry.of("box").released_anywhere.push_back([](Scene& scene, Element& self) {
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
