// The semantic tree of each screen and configuration: its roles, names and
// states in reading order, the page's text in its language, what the live
// region says of each change, and a control activated only while active.
#include "app/semantics.h"

#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "support/app_harness.h"

namespace {

using testing_support::AppHarness;

// With tool_tip = 1 an opened hadith shows the Loop tip as a dialog and its translation button is
// unavailable; with 0 neither happens, so the other cases start from the second string.
const std::string tour_due = "[settings]\nloop = 0\ntool_tip = 1\n";
const std::string tour_done = "[settings]\nloop = 0\ntool_tip = 0\n";

// The harness's pack in memory, with the demo pack's words from disk.
void with_demo_words(AppHarness& h) { h.pack().words() = content::PackWords(HADITH_DEMO_CONTENT); }

// A node on one line: its depth as indentation, role, name and states; a
// paragraph of a page is given as its number there (its words are checked apart).
std::vector<std::string> lines(const app::SemanticTree& tree) {
    // Paragraph numbers start again at each page, while the two depths remember which list or page
    // the walk is inside; -1 means neither.
    std::vector<std::string> out;
    int paragraph = 0;
    // A list's items are checked apart.
    int list_depth = -1, page_depth = -1;
    for (const app::SemanticNode& n : tree.nodes) {
        // Nodes come in reading order with their depth, so whatever follows a list and lies deeper
        // belongs to it. The first node at the list's depth or above ends the skipping, which is
        // why the list's own line appears but not its titles.
        if (list_depth >= 0 && n.depth > list_depth) continue;
        list_depth = n.role == app::Role::list ? n.depth : -1;
        // This has to come before the next line: a page's own depth would satisfy the test and
        // close the page just opened. With a page at depth 0, the dialog after it, also at depth
        // 0, closes it.
        if (page_depth >= 0 && n.depth <= page_depth) page_depth = -1;
        if (n.role == app::Role::page) paragraph = 0, page_depth = n.depth;
        std::string line(static_cast<std::size_t>(n.depth) * 2, ' ');
        line += app::role_name(n.role);
        // Inside a page a text becomes its number, so the expected lines need not repeat the
        // pack's words. Outside one, as in the menu or a tip's dialog, the name itself is printed
        // and compared.
        if (n.role == app::Role::text && page_depth >= 0) line += " " + std::to_string(++paragraph);
        else if (!n.name.empty()) line += " " + n.name;
        // Printed just for nodes that carry a language of their own, as in "page [ar rtl]"; a line
        // without brackets means that the node has none.
        if (!n.language.empty()) line += std::string(" [") + n.language + " " + content::direction_name(n.direction) + "]";
        // A button that is no toggle gets neither word, so a control wrongly given a pressed state
        // fails the comparison even when that state is off.
        if (n.toggle) line += n.pressed ? " pressed" : " not pressed";
        if (n.unavailable) line += " unavailable";
        if (n.current) line += " current";
        out.push_back(line);
    }
    return out;
}

// Settles after the tap, so that the caller reads the tree of the translation and not one from the
// change to it.
void open_english(AppHarness& h) {
    h.tap("eng_trans");
    h.settle();
}

// The page's lines while no paragraph is current. The case with a looping segment writes its own
// list, because its second text carries "current".
const std::vector<std::string> hadith5_arabic = {
    "page [ar rtl]", "  heading الحديث ٥", "  text 1", "  text 2", "  text 3", "  text 4"};

// Joins the groups in the order given, which matters because the result is compared line by line
// with the reading order.
std::vector<std::string> joined(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(SemanticTree, EachScreenInReadingOrderWithItsNamesAndStates) {
    // The controls of an open hadith with nothing playing and the loop off: Stop and Pause are
    // listed but unavailable. While reciting, the loop's button is missing altogether, so those
    // cases cannot share this list.
    const std::vector<std::string> idle_bar_after_tour = {
        "button Loop off not pressed", "button Play", "button Previous", "button Next", "button Stop unavailable",
        "button Pause unavailable", "button Add to fav. not pressed", "button English translation", "button List",
        "button Menu"};
    // Settings belong to the case because the harness takes them when it is built; go then brings
    // that app to the screen under test.
    const struct Case {
        const char* what;
        std::string settings;
        std::function<void(AppHarness&)> go;
        std::string screen;
        std::vector<std::string> nodes;
    } cases[] = {
        {"the menu", tour_done, [](AppHarness&) {}, "menu",
         {"heading Forty-Two Hadith", "text Arabic text · English translation · recitation", "button Start",
          "button Favourites", "button Introduction", "button Contact", "button Quit"}},
        {"the list, first opened", tour_done, [](AppHarness& h) { h.tap("btn_start"); h.frames(2); }, "list",
         {"list List", "button Menu"}},
        {"the list after a hadith: its neighbours' placeholders", tour_done,
         [](AppHarness& h) {
             // The way back matters: reached from a hadith, the list gains two unavailable
             // buttons, Previous and Next, which it lacks when first opened from the menu.
             h.open_from_list(5);
             h.tap("hadith_selection");
             h.settle();
         },
         "list", {"list List", "button Previous unavailable", "button Next unavailable", "button Menu"}},
        {"a hadith with the tour due: its tip as a dialog, the translation's stand-in", tour_due,
         [](AppHarness& h) { h.open_from_list(5); }, "hadith",
         joined({hadith5_arabic,
                 {"dialog Loop", "  text When on, the recitation starts again each time it ends.", "  button Next tip",
                  "button Loop off not pressed", "button Play", "button Previous", "button Next",
                  "button Stop unavailable", "button Pause unavailable", "button Add to fav. not pressed",
                  "button English translation unavailable", "button List", "button Menu"}})},
        {"a hadith at rest", tour_done, [](AppHarness& h) { h.open_from_list(5); }, "hadith",
         joined({hadith5_arabic, idle_bar_after_tour})},
        {"reciting", tour_done,
         [](AppHarness& h) {
             h.open_from_list(5);
             h.tap("btn_play_all");
         },
         "hadith",
         joined({hadith5_arabic,
                 {"button Play unavailable", "button Previous", "button Next", "button Stop", "button Pause",
                  "button Add to fav. not pressed", "button English translation", "button List", "button Menu"}})},
        {"a segment looping, its paragraph marked", tour_done,
         [](AppHarness& h) {
             // The first tap loops segment 1 and the second moves on to segment 2, hence "text 2
             // current" in the expected page.
             h.open_from_list(5);
             h.tap("btn_play_next");
             h.tap("btn_play_next");
         },
         "hadith",
         {"page [ar rtl]", "  heading الحديث ٥", "  text 1", "  text 2 current", "  text 3", "  text 4",
          "button Play unavailable", "button Previous", "button Next", "button Stop", "button Pause",
          "button Add to fav. not pressed", "button English translation", "button List", "button Menu"}},
        {"loop on, a favourite", tour_done,
         [](AppHarness& h) {
             // The loop's button is tapped under its off kind, btn_loop_faded. Afterwards both
             // toggles read as pressed and also change their names, from "Loop off" to "Loop on"
             // and from "Add to fav." to "Favourite".
             h.open_from_list(5);
             h.tap("btn_loop_faded");
             h.tap("btn_favourite");
         },
         "hadith",
         joined({hadith5_arabic,
                 {"button Loop on pressed", "button Play", "button Previous", "button Next", "button Stop unavailable",
                  "button Pause unavailable", "button Favourite pressed", "button English translation", "button List",
                  "button Menu"}})},
        {"the translation", tour_done,
         [](AppHarness& h) {
             h.open_from_list(5);
             open_english(h);
         },
         "hadith",
         {"page [en ltr]", "  heading Hadith 5 — translation", "  text 1", "  text 2", "  text 3", "  text 4",
          "button Loop off not pressed", "button Play unavailable", "button Previous unavailable",
          "button Next unavailable", "button Stop unavailable", "button Pause unavailable",
          "button Add to fav. not pressed", "button العربية Arabic text", "button List", "button Menu"}},
        {"the favourites screen", tour_done + "[favourites]\nfav3 = 1\nfav40 = 1\n",
         [](AppHarness& h) { h.tap("btn_favourites"); h.frames(2); }, "favourites",
         {"heading Favourites", "list Favourites", "button Quit", "button Menu"}},
        {"the introduction", tour_done, [](AppHarness& h) { h.tap("btn_intro"); h.frames(2); }, "intro",
         {"page [en ltr]", "  heading Introduction", "  text 1", "  text 2", "  text 3", "  text 4", "  text 5",
          "  text 6", "  text 7", "  text 8", "  text 9", "  text 10", "button Menu"}},
        {"the contact screen", tour_done, [](AppHarness& h) { h.tap("btn_contact"); h.frames(2); }, "contact",
         {"page [en ltr]", "  heading Contact", "  text 1", "  text 2", "  text 3", "button Our page", "button Menu"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh app for each case, so no favourite, loop or recitation carries over and the
        // cases can be reordered.
        AppHarness h(c.settings);
        with_demo_words(h);
        h.frames(2);
        c.go(h);
        const app::SemanticTree tree = app::semantic_tree(h.app());
        EXPECT_EQ(tree.screen, c.screen);
        // The tree's own language stays "en" even where the page is Arabic; the page node carries
        // its language separately.
        EXPECT_EQ(tree.language, "en");
        // Compares whole vectors, so a missing, extra or misplaced node fails as surely as a wrong
        // name.
        EXPECT_EQ(lines(tree), c.nodes);
    }
}

TEST(SemanticTree, TheListsButtonsAreTheTitlesWhereTheyAreDrawn) {
    AppHarness h(tour_done);
    with_demo_words(h);
    h.tap("btn_start");
    h.frames(2);
    const app::SemanticTree tree = app::semantic_tree(h.app());
    std::vector<const app::SemanticNode*> buttons;
    for (const app::SemanticNode& n : tree.nodes) {
        // Depth 2 picks the buttons nested in the list; the Menu button stands at depth 0 beside
        // the list and is left out.
        if (n.role == app::Role::button && n.depth == 2) buttons.push_back(&n);
    }
    // Stops the test on a wrong count, since the loop below indexes up to buttons[41].
    ASSERT_EQ(buttons.size(), 42u);
    for (int n = 1; n <= 42; ++n) {
        // Hadiths are numbered from 1 and the vector from 0, so hadith 10 is buttons[9].
        const app::SemanticNode& b = *buttons[static_cast<std::size_t>(n - 1)];
        const scene::Element* e = h.scene().find(content::list_button(n));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(b.name, content::one_line_title(h.pack().title(n)));
        EXPECT_EQ(b.activates, content::list_button(n));
        // The comparison is exact: the node must take its place from the drawn element itself,
        // whose whole-number width and height are widened to double to match Bounds.
        EXPECT_EQ(b.bounds, (app::Bounds{e->x, e->y, double(e->width), double(e->height)}));
    }
    EXPECT_EQ(buttons[9]->name, "Hadith 10: on honesty and the reward of kindness") << "a two-line title on one line";
}

TEST(SemanticTree, APagesTextIsItsWordsInItsLanguageAndTheControlsLieWhereTheyAreDrawn) {
    AppHarness h(tour_done);
    with_demo_words(h);
    h.open_from_list(24);  // three Arabic parts
    const content::HadithWords* words = h.pack().hadith_words(24);
    // The paragraphs compared below come through this pointer, so a pack without words for hadith
    // 24 must end the test here.
    ASSERT_NE(words, nullptr);
    app::SemanticTree tree = app::semantic_tree(h.app());
    std::vector<std::string> texts;
    for (const app::SemanticNode& n : tree.nodes) {
        // Page paragraphs sit at depth 1, directly under the page. A tip's text would have that
        // depth too, so the test relies on the tour being done.
        if (n.role == app::Role::text && n.depth == 1) texts.push_back(n.name);
        // From here on the loop deals with active buttons; an unavailable one is not required to
        // have an element in the scene.
        if (n.role != app::Role::button || n.unavailable) continue;
        const scene::Element* e = h.scene().find(n.activates);
        ASSERT_NE(e, nullptr) << n.name;
        EXPECT_EQ(n.bounds, (app::Bounds{e->x, e->y, double(e->width), double(e->height)})) << n.name;
    }
    // Equality of the vectors checks the words and their order, and that no paragraph is split,
    // merged or lost between the three drawn parts.
    EXPECT_EQ(texts, words->arabic.paragraphs);
    // The page is its three parts stacked; its paragraphs share it, in order, below its heading.
    const app::Bounds& page = tree.nodes[0].bounds;
    // The parts' heights are added up as drawn, so the expected page height follows the pack's
    // pictures and not a fixed number.
    double parts = 0;
    for (const std::string& part : h.app().catalogue().find(24)->arabic_parts) parts += h.scene().find(part)->height;
    EXPECT_EQ(page.y, 0);
    EXPECT_EQ(page.h, parts);
    // The page, its heading, then its paragraphs.
    const app::SemanticNode& last = tree.nodes[1 + texts.size()];
    // Node 0 is the page and node 1 its heading, so the last paragraph is at 1 + the number of
    // texts. It must end where the page ends, within a small tolerance because its place is worked
    // out in floating point.
    EXPECT_NEAR(last.bounds.y + last.bounds.h, page.y + page.h, 0.01);
}

// What the live region says, change by change.
TEST(SpokenChange, SaysWhatEachChangeDid) {
    AppHarness h(tour_done);
    with_demo_words(h);
    h.frames(2);
    app::Semantics semantics;
    // This first update sets the state that later ones are compared with; without it the step to
    // the list would itself be the silent first screen.
    semantics.update(h.app());
    EXPECT_EQ(semantics.take_message(), "") << "the first screen is not said";
    // The steps share one app and one Semantics, so their order counts: "pause" needs the
    // recitation that "play" began, and "Segment 2 of 4" needs the segment before it.
    const struct {
        const char* what;
        std::function<void(AppHarness&)> go;
        std::string said;
    } steps[] = {
        {"the list", [](AppHarness& h) { h.tap("btn_start"); h.frames(2); }, "List"},
        {"a hadith opened", [](AppHarness& h) { h.tap("btn_hadith05"); h.settle(); h.frames(30); },
         "Hadith 5: on kindness and truth"},
        {"play", [](AppHarness& h) { h.tap("btn_play_all"); }, "Hadith 5, reciting"},
        {"pause", [](AppHarness& h) { h.tap("pause"); }, "Paused"},
        {"stop", [](AppHarness& h) { h.tap("stop"); }, "Stopped"},
        {"a segment", [](AppHarness& h) { h.tap("btn_play_next"); }, "Segment 1 of 4, looping"},
        {"the next", [](AppHarness& h) { h.tap("btn_play_next"); }, "Segment 2 of 4, looping"},
        {"marked", [](AppHarness& h) { h.tap("btn_favourite"); }, "Added to favourites"},
        {"unmarked", [](AppHarness& h) { h.tap("btn_favourite_1"); }, "Removed from favourites"},
        {"nothing changed", [](AppHarness& h) { h.frames(20); }, ""},
        {"the translation", [](AppHarness& h) { h.tap("stop"); h.tap("eng_trans"); h.settle(); },
         "English. Stopped"},
        {"back to the list", [](AppHarness& h) { h.tap("hadith_selection"); h.settle(); }, "List"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.go(h);
        semantics.update(h.app());
        // One message covers whatever happened since the last update: stopping and then opening
        // the translation gives "English. Stopped". The empty string expected after twenty idle
        // frames also shows that "Removed from favourites" is not said again.
        EXPECT_EQ(semantics.take_message(), s.said);
    }
}

TEST(Semantics, TellsANewVersionOnlyWhenTheTreeChanged) {
    AppHarness h(tour_done);
    with_demo_words(h);
    h.frames(2);
    app::Semantics semantics;
    // There is no earlier tree to equal, so the first update counts as a change.
    EXPECT_TRUE(semantics.update(h.app()));
    const std::uint64_t first = semantics.version();
    h.frames(10);
    // Ten more frames of an unchanged menu must give false and leave the version alone; a caller
    // can then skip sending anything.
    EXPECT_FALSE(semantics.update(h.app()));
    EXPECT_EQ(semantics.version(), first);
    h.tap("btn_start");
    h.frames(2);
    EXPECT_TRUE(semantics.update(h.app()));
    // The version counts updates that found a change, not frames: a tap and two frames followed by
    // one update raise it by one.
    EXPECT_EQ(semantics.version(), first + 1);
    // Called without an earlier tree, semantic_json writes the nodes whole, so the list's last
    // title must appear with what it activates.
    EXPECT_NE(app::semantic_json(semantics.tree(), semantics.version()).find("\"activates\":\"btn_hadith42\""),
              std::string::npos);
}

// A tree of the same shape is told as the fields of the nodes that changed.
TEST(Semantics, ATreeOfTheSameShapeIsToldAsWhatChanged) {
    AppHarness h(tour_done);
    with_demo_words(h);
    h.open_from_list(5);
    app::Semantics semantics;
    // The focus is passed in by the caller, so both updates must pass it or the focused node would
    // not show in the tree.
    semantics.update(h.app(), h.app().keyboard_focus());
    // No tree of this screen was told before, so even with before() given the nodes are written
    // whole.
    const std::string first = app::semantic_json(semantics.tree(), semantics.version(), &semantics.before());
    EXPECT_NE(first.find("\"nodes\":["), std::string::npos);
    h.app().queue_input(platform::InputEvent::of_key(platform::Key::focus_next));
    h.frames(2);
    ASSERT_TRUE(semantics.update(h.app(), h.app().keyboard_focus()));
    const std::string changed = app::semantic_json(semantics.tree(), semantics.version(), &semantics.before());
    EXPECT_EQ(changed.find("\"nodes\""), std::string::npos) << changed;
    // Index 6 is the loop's button: the page, its heading and four paragraphs take 0 to 5, and the
    // first control comes next. Nothing else may be listed, as the closing bracket in the searched
    // text shows.
    EXPECT_NE(changed.find("\"changed\":[{\"focused\":true,\"index\":6}]"), std::string::npos) << changed;
    // Another screen: the whole tree again.
    h.tap("hadith_selection");
    h.settle();
    // This Semantics has not yet been updated on the list, so it has no tree of that screen to
    // tell differences from.
    semantics.update(h.app(), h.app().keyboard_focus());
    EXPECT_NE(app::semantic_json(semantics.tree(), semantics.version(), &semantics.before()).find("\"nodes\":["),
              std::string::npos);
}

// The tree as the browser's run loop asks for it: after each step that left
// the app not still, and after a still one while places are held back.
struct Asker {
    app::Semantics semantics;
    // Each step's tree, whether it was told, and whether the app was still.
    struct Step {
        app::SemanticTree tree;
        bool told, still;
    };
    std::vector<Step> steps;

    void step(AppHarness& h) {
        h.frames();
        // Mirrors the run loop's condition. A still app must go on being asked while places are
        // held back, or the final places would never be told; a skipped step leaves no entry in
        // steps.
        if (h.app().still() && !semantics.holding()) return;
        const bool told = semantics.update(h.app(), h.app().keyboard_focus());
        // The tree is built anew instead of copied from semantics, whose own tree may lag while
        // places are held. Each entry thus pairs what the app showed with whether it was told.
        steps.push_back({app::semantic_tree(h.app(), h.app().keyboard_focus()), told, h.app().still()});
    }
    // Queues the event and runs exactly one step, so a gesture made of several inputs is observed
    // at each of them.
    void input(AppHarness& h, platform::InputEvent::Type type, double x, double y) {
        h.app().queue_input({type, x, y});
        step(h);
    }
    // Steps until the app is still and nothing is held back.
    void rest(AppHarness& h) {
        // The limit keeps an app that never comes to rest from hanging the test; reaching it
        // raises no failure here, so callers check the outcome themselves.
        for (int i = 0; i < 200 && !(h.app().still() && !semantics.holding()); ++i) step(h);
    }
    std::string json() const { return app::semantic_json(semantics.tree(), semantics.version(), &semantics.before()); }
};

bool places_only(const app::SemanticTree& a, const app::SemanticTree& b) {
    // Equal counts let the nodes be paired by index below, and two equal trees are no move.
    if (a.nodes.size() != b.nodes.size() || a == b) return false;
    for (std::size_t i = 0; i < a.nodes.size(); ++i) {
        app::SemanticNode x = a.nodes[i];
        // Giving the copy the other node's place leaves every other field to decide the
        // comparison, so a changed name or state makes the answer false.
        x.bounds = b.nodes[i].bounds;
        if (x != b.nodes[i]) return false;
    }
    return true;
}

// A swipe's slide tells its pages' places once, where they come to rest: a
// touch explores a screen at rest. What else changes on the way is told as it comes.
TEST(Semantics, PlacesThatMoveAreToldWhereTheyComeToRest) {
    AppHarness h(tour_done);
    with_demo_words(h);
    h.open_from_list(5);
    h.settle();
    Asker a;
    // Gives the asker a step on the open hadith before the swipe, and rest then lets anything
    // pending be told first.
    a.input(h, platform::InputEvent::Type::move, 0, 0);
    a.rest(h);
    using Type = platform::InputEvent::Type;
    a.input(h, Type::press, 600, 600);
    // Eight moves of 62.5 to the left take the finger from 600 to 100, with a step after each, so
    // the drag is watched as well as the slide after release.
    for (int i = 1; i <= 8; ++i) a.input(h, Type::move, 600 - 500.0 * i / 8, 600);
    a.input(h, Type::release, 100, 600);
    a.rest(h);
    // A swipe that failed to turn the page would make the counts below meaningless, so the test
    // stops here.
    ASSERT_EQ(h.state().hadith, 6);
    int moving = 0, told_moving = 0;
    bool held = false;
    const app::SemanticTree* told = nullptr;
    for (std::size_t i = 1; i < a.steps.size(); ++i) {
        const Asker::Step& s = a.steps[i];
        // Compares with the step just before, to find steps in which places moved and nothing else
        // did.
        const bool moved = places_only(a.steps[i - 1].tree, s.tree);
        moving += moved;
        // Compares with the last tree told, which is still the earlier one because told is
        // replaced at the end of the loop. A step counts if it was told in mid-movement and had
        // nothing but places to tell.
        if (s.told && told && moved && !s.still && places_only(*told, s.tree)) ++told_moving;
        // The shown tree differs from the last one told and yet update returned false: that is a
        // change being held back.
        if (!s.told && told && s.tree != *told) held = true;
        if (s.told) told = &s.tree;
    }
    EXPECT_GT(moving, 5) << "the pages slide over several steps";
    EXPECT_EQ(told_moving, 0) << "places told while they still moved";
    EXPECT_TRUE(held);
    EXPECT_FALSE(a.semantics.holding());
    // Holding back must not lose anything: once at rest, the kept tree equals one built directly
    // from the app.
    EXPECT_EQ(a.semantics.tree(), app::semantic_tree(h.app(), h.app().keyboard_focus())) << "the tree at rest told";
    ASSERT_FALSE(a.semantics.tree().nodes.empty());
    EXPECT_EQ(a.semantics.tree().nodes.front().bounds.x, 0) << "hadith 6's page where it rests";
}

// A node's place is told within its parent's, so that a page that moves
// with its paragraphs tells its own place alone.
TEST(Semantics, APlaceIsToldWithinTheParentsSoThatWhatMovesWithItIsNotTold) {
    app::SemanticTree at_rest;
    at_rest.screen = "hadith";
    const auto node = [](app::Role role, int depth, app::Bounds b) {
        app::SemanticNode n;
        n.role = role;
        n.depth = depth;
        n.bounds = b;
        return n;
    };
    // Places in the tree itself are on the screen, not within the parent: the paragraph's 80 is
    // measured from the top. The button at depth 0 is no child of the page.
    at_rest.nodes = {node(app::Role::page, 0, {0, 0, 720, 1000}), node(app::Role::heading, 1, {0, 0, 720, 80}),
                     node(app::Role::text, 1, {0, 80, 720, 920}), node(app::Role::button, 0, {580, 1170, 120, 100})};
    app::SemanticTree sliding = at_rest;
    // Moves the page, its heading and its paragraph together by 300 and leaves the button, as a
    // slide does.
    for (int i = 0; i < 3; ++i) sliding.nodes[static_cast<std::size_t>(i)].bounds.x += 300;
    const nlohmann::json whole = nlohmann::json::parse(app::semantic_json(sliding, 1));
    EXPECT_EQ(whole["nodes"][0]["x"], 300);
    // The paragraph's screen x is now 300 and so is its page's, so it is written as 300 - 300 = 0;
    // its y stays 80 - 0 = 80.
    EXPECT_EQ(whole["nodes"][2]["x"], 0) << "a paragraph within its page";
    EXPECT_EQ(whole["nodes"][2]["y"], 80);
    EXPECT_EQ(whole["nodes"][3]["x"], 580) << "a control on the screen";
    const nlohmann::json moved = nlohmann::json::parse(app::semantic_json(sliding, 2, &at_rest));
    // One entry for three moved nodes, since the heading's and paragraph's places within the page
    // are unchanged. A changed place is written with all four numbers, though x alone differs.
    EXPECT_EQ(moved["changed"], nlohmann::json::parse(R"([{"index": 0, "x": 300.0, "y": 0.0, "w": 720.0, "h": 1000.0}])"))
        << moved.dump();
}

// Each screen's last tree is kept, so that coming back to a screen tells
// what differs from when it was left (nothing, here), whatever was shown between.
TEST(Semantics, ComingBackToAScreenTellsWhatDiffersFromWhenItWasLeft) {
    AppHarness h(tour_done);
    with_demo_words(h);
    Asker a;
    a.input(h, platform::InputEvent::Type::move, 0, 0);
    a.rest(h);
    // The tap goes through the harness and not the asker, so the move at (0, 0) is what makes the
    // asker run a step and look at the new screen.
    const auto go = [&](const char* kind) {
        h.tap(kind);
        a.input(h, platform::InputEvent::Type::move, 0, 0);
        a.rest(h);
    };
    // Starts from the menu and ends there, so the same walk can be made twice. The first round
    // leaves a last tree for each screen, and the second is checked against it.
    const char* walk[] = {"btn_start", "btn_menu", "btn_intro", "btn_menu", "btn_favourites", "btn_menu",
                          "btn_contact", "btn_menu"};
    for (const char* kind : walk) go(kind);
    for (const char* kind : walk) {
        SCOPED_TRACE(kind);
        go(kind);
        // before() has to be the last tree of the screen now shown, not of the one shown just
        // before it; otherwise an empty change list would prove nothing.
        ASSERT_EQ(a.semantics.before().screen, a.semantics.tree().screen) << "the screen was shown before";
        // An empty "changed" is still written, which tells a return without differences apart from
        // a tree given whole.
        EXPECT_NE(a.json().find("\"changed\":[]"), std::string::npos) << a.json();
    }
}

// Another shape of the same screen (the list after a hadith, with its
// neighbours' placeholders): each node that continues one of the screen's
// last tree (of its role, under the node its parent continues) is told as
// what changed of it, so that its element is kept; the others whole.
TEST(Semantics, ATreeOfAnotherShapeTellsTheNodesThatContinueAsWhatChanged) {
    AppHarness h(tour_done);
    with_demo_words(h);
    h.tap("btn_start");
    h.frames(2);
    app::Semantics semantics;
    semantics.update(h.app());
    // A copy, because semantics.tree() is replaced by the updates that follow and the indices in
    // "was" are checked against this one.
    const app::SemanticTree first = semantics.tree();
    h.tap("btn_hadith05");
    h.settle();
    h.frames(30);
    // Updating on the hadith puts another screen between the two lists, so the list must be told
    // from its own last tree.
    semantics.update(h.app());
    h.tap("hadith_selection");
    h.settle();
    h.frames(2);
    ASSERT_TRUE(semantics.update(h.app()));
    const app::SemanticTree& again = semantics.tree();
    ASSERT_EQ(again.screen, "list");
    ASSERT_GT(again.nodes.size(), first.nodes.size()) << "the placeholders";
    const nlohmann::json told = nlohmann::json::parse(app::semantic_json(again, semantics.version(), &semantics.before()));
    ASSERT_TRUE(told.contains("nodes")) << told.dump();
    ASSERT_EQ(told["nodes"].size(), again.nodes.size());
    // Marks which earlier nodes have been continued, as two nodes claiming the same one would
    // share a single element.
    std::vector<bool> taken(first.nodes.size(), false);
    std::size_t whole = 0;
    for (std::size_t i = 0; i < again.nodes.size(); ++i) {
        const nlohmann::json& n = told["nodes"][i];
        // A node without "was" continues nothing, so it must bring its role and name itself.
        if (!n.contains("was")) {
            ++whole;
            EXPECT_EQ(n.at("role"), app::role_name(again.nodes[i].role));
            EXPECT_EQ(n.at("name"), again.nodes[i].name);
            continue;
        }
        // "was" is the node's index in the earlier tree, which can differ from its index now when
        // nodes were put in before it.
        const std::size_t k = n["was"];
        ASSERT_LT(k, first.nodes.size());
        EXPECT_FALSE(taken[k]) << "node " << k << " continued twice";
        taken[k] = true;
        EXPECT_EQ(first.nodes[k].role, again.nodes[i].role);
        EXPECT_EQ(first.nodes[k].depth, again.nodes[i].depth);
        // The name is present exactly when it differs from the earlier node's; an unchanged one is
        // left to the element already there.
        EXPECT_EQ(n.contains("name"), first.nodes[k].name != again.nodes[i].name) << n.dump();
    }
    // With no earlier node continued twice, this count also proves that none was dropped: the
    // nodes that continue are as many as the first tree had.
    EXPECT_EQ(whole, again.nodes.size() - first.nodes.size()) << "only the placeholders are told whole";
    // The reference to the earlier node stands alone, so neither its place nor any state was told
    // again.
    EXPECT_EQ(told["nodes"][1], nlohmann::json({{"was", 1}})) << "the first title, as it was";
}

// A control that goes (the loop's while reciting) moves no other: each
// control left continues the node of its own kind, and its element is kept.
TEST(Semantics, AControlThatGoesMovesNoOther) {
    AppHarness h(tour_done);
    with_demo_words(h);
    h.open_from_list(5);
    app::Semantics semantics;
    semantics.update(h.app());
    // Copied for the same reason: the update during the recitation replaces the tree it came from.
    const app::SemanticTree idle = semantics.tree();
    h.tap("btn_play_all");
    h.frames(2);
    ASSERT_TRUE(semantics.update(h.app()));
    const app::SemanticTree& reciting = semantics.tree();
    ASSERT_LT(reciting.nodes.size(), idle.nodes.size()) << "the loop's control gone";
    const nlohmann::json told =
        nlohmann::json::parse(app::semantic_json(reciting, semantics.version(), &semantics.before()));
    ASSERT_TRUE(told.contains("nodes")) << told.dump();
    for (std::size_t i = 0; i < reciting.nodes.size(); ++i) {
        const nlohmann::json& n = told["nodes"][i];
        ASSERT_TRUE(n.contains("was")) << "node " << i << " told whole: " << n.dump();
        // Matches by what a control activates, not by position. With the loop's button gone from
        // index 6, Play moves up from 7 to 6 and must still say that it was 7.
        EXPECT_EQ(idle.nodes[n["was"].get<std::size_t>()].activates, reciting.nodes[i].activates) << n.dump();
        EXPECT_FALSE(n.contains("name")) << n.dump();
    }
}

// A control whose kind changes in place (the loop on) keeps its node: told as
// the kind it activates now and its state.
TEST(Semantics, AToggleChangesItsKindInPlace) {
    AppHarness h(tour_done);
    with_demo_words(h);
    h.open_from_list(5);
    app::Semantics semantics;
    semantics.update(h.app());
    h.tap("btn_loop_faded");
    h.frames(2);
    ASSERT_TRUE(semantics.update(h.app()));
    const std::string told = app::semantic_json(semantics.tree(), semantics.version(), &semantics.before());
    // The number and nesting of the nodes stay the same, so the change of kind must come as a
    // change of fields and not as a new set of nodes.
    EXPECT_EQ(told.find("\"nodes\""), std::string::npos) << told;
    EXPECT_NE(told.find("\"activates\":\"btn_loop\""), std::string::npos) << told;
    EXPECT_NE(told.find("\"pressed\":true"), std::string::npos) << told;
}

TEST(Semantics, APackWithoutWordsOffersTheControlsUnnamed) {
    // The demo words are left out on purpose: the harness's own pack has none, so names and
    // headings have nothing to come from.
    AppHarness h(tour_done);
    h.frames(2);
    const app::SemanticTree tree = app::semantic_tree(h.app());
    // With words the menu has seven nodes; without them its heading and line of text go, and the
    // buttons stay so that they can still be activated.
    ASSERT_EQ(tree.nodes.size(), 5u) << "the menu's five buttons, no heading without its words";
    for (const app::SemanticNode& n : tree.nodes) {
        EXPECT_EQ(n.role, app::Role::button);
        EXPECT_EQ(n.name, "");
    }
}

// A control activated does what a tap on its middle does, only while it is active.
TEST(Activation, TapsTheControlOnlyWhileItIsActive) {
    AppHarness h(tour_done);
    with_demo_words(h);
    h.open_from_list(5);
    // Nothing is playing yet, so Pause and Stop are unavailable; the frames that follow give a
    // wrongly accepted activation time to show.
    h.app().activate("pause");
    h.app().activate("stop");
    h.frames(4);
    EXPECT_FALSE(h.state().audio_playing);
    EXPECT_FALSE(h.state().paused);
    EXPECT_TRUE(h.sound().played_ids().empty());
    h.app().activate("btn_play_all");
    h.frames(3);
    EXPECT_TRUE(h.state().audio_playing);
    // A second activation of Play during the recitation must leave it running.
    h.app().activate("btn_play_all");
    h.frames(3);
    EXPECT_TRUE(h.state().audio_playing) << "play is not active while it plays";
    // This names a title on the list while hadith 5 is open, so the hadith must not change to 7.
    h.app().activate("btn_hadith07");
    h.frames(3);
    EXPECT_EQ(h.state().hadith, 5) << "the list is not active under a hadith";
}

}  // namespace
