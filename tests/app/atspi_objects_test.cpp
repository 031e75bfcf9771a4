// The semantic tree as the accessibility bus offers it: each change of a
// screen told as the events a screen reader follows (children gone and come,
// a toggle's name and states, the focus), objects keeping their ids while
// they mirror the same thing, roles, states and languages, extents where the
// window shows them, and the text a screen reader reads by its offsets.
#include "app/atspi_objects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include "support/app_harness.h"

namespace {

using testing_support::AppHarness;
using namespace app::atspi;

// With tool_tip at 0 the tour puts no pointer or caption on a page, so neither adds objects to the
// lists the tests expect. With loop at 0 the toggle starts as "Loop off".
const std::string tour_done = "[settings]\nloop = 0\ntool_tip = 0\n";

// The app on the demo pack's words, its objects following each change.
class Offered {
public:
    // The events of the first update are dropped here, so a test's own update() tells only what
    // changed after the app had come up.
    explicit Offered(const std::string& settings = tour_done) : h(settings) {
        // The words are in place before the first frames and the first tree, so the names the
        // tests look up come from this content from the start.
        h.pack().words() = content::PackWords(HADITH_DEMO_CONTENT);
        h.frames(2);
        update();
    }

    // The events of the change since the last update, each on one line,
    // naming the objects as they were (gone) or are now.
    std::vector<std::string> update() {
        // The objects hold the state of the update before, and the events are the difference
        // between it and the tree built now. Calling update() therefore also moves the starting
        // point for the next comparison.
        const std::vector<Event> events = objects.update(app::semantic_tree(h.app(), h.app().keyboard_focus()));
        // Names are noted before the events are described, so a renamed object appears under its
        // new name: marking the favourite gives "checked on Favourite", not the old "Add to fav.".
        // An object without a name goes by its role.
        for (const Object& o : objects.all()) names[o.id] = o.name.empty() ? role_name(o.role) : o.name;
        std::vector<std::string> out;
        for (const Event& e : events) out.push_back(describe(e));
        return out;
    }

    // The key waits in the queue until a frame handles it, hence the frames here. The objects are
    // not updated: the caller calls update() to get the events, or drops them that way.
    void key(platform::Key k) {
        h.app().queue_input(platform::InputEvent::of_key(k));
        h.frames(3);
    }

    // Gives the first object of that name in list order. The reference points into the objects'
    // own list, so a test that compares across an update copies the id first.
    const Object& named(const std::string& name) const {
        for (const Object& o : objects.all()) {
            if (o.name == name) return o;
        }
        // This failure does not stop the test. The first object, the root, stands in so that there
        // is something to return, and checks that follow on it may fail too.
        ADD_FAILURE() << "no object named " << name;
        return objects.all().front();
    }

    AppHarness h;
    Objects objects{"Hadith Reader"};

private:
    std::string describe(const Event& e) const {
        // An id that was never noted shows as "?", so the comparison fails with a readable line
        // instead of an exception from at().
        auto name = [&](std::uint64_t id) { return names.count(id) ? names.at(id) : "?"; };
        switch (e.type) {
        case Event::Type::child_added: return "added " + name(e.child) + " at " + std::to_string(e.index);
        case Event::Type::child_removed: return "removed " + name(e.child) + " at " + std::to_string(e.index);
        case Event::Type::state_changed: return std::string(state_name(e.state)) + (e.on ? " on " : " off ") + name(e.object);
        case Event::Type::name_changed: return "named " + e.text;
        case Event::Type::focus: return "focus " + name(e.object);
        case Event::Type::announcement: return "said " + e.text;
        case Event::Type::window_activated: return "window activated";
        case Event::Type::window_deactivated: return "window deactivated";
        }
        // Reached only by a value outside the cases above; having no default lets a compiler warn
        // when a new event type is not handled.
        return "";
    }

    // Entries are overwritten but not erased: a child_removed event carries only the id of an
    // object that has already left the list, and its name is found here.
    std::map<std::uint64_t, std::string> names;
};

TEST(AtspiObjects, EachChangeIsToldAsTheEventsAScreenReaderFollows) {
    const struct Case {
        const char* what;
        std::function<void(Offered&)> before, change;
        std::vector<std::string> events;
    } cases[] = {
        {"nothing changed", [](Offered&) {}, [](Offered& o) { o.h.frames(3); }, {}},
        {"Tab on the menu", [](Offered&) {}, [](Offered& o) { o.key(platform::Key::focus_next); },
         {"focused on Start", "focus Start"}},
        {"a second Tab", [](Offered& o) { o.key(platform::Key::focus_next); },
         [](Offered& o) { o.key(platform::Key::focus_next); },
         {"focused off Start", "focused on Favourites", "focus Favourites"}},
        {"a touch hides the ring: the focus goes", [](Offered& o) { o.key(platform::Key::focus_next); },
         [](Offered& o) { o.h.press(10, 10); o.h.release(10, 10); },
         {"focused off Start"}},
        // From the last, so that each index holds as the list is kept; then the new ones in order.
        {"a new screen: the menu's nodes go and the list's come", [](Offered&) {},
         [](Offered& o) { o.h.tap("btn_start"); o.h.frames(2); },
         {"removed Quit at 6", "removed Contact at 5", "removed Introduction at 4", "removed Favourites at 3",
          "removed Start at 2", "removed Arabic text · English translation · recitation at 1",
          "removed Forty-Two Hadith at 0", "added List at 0", "added Menu at 1"}},
        {"the favourite marked: the same toggle, named and pressed", [](Offered& o) { o.h.open_from_list(5); },
         [](Offered& o) { o.h.tap("btn_favourite"); o.h.frames(2); },
         {"named Favourite", "checked on Favourite", "pressed on Favourite"}},
        // Its two faces are two elements in one place: one toggle to a screen reader.
        {"the loop turned on: the same toggle", [](Offered& o) { o.h.open_from_list(5); },
         [](Offered& o) { o.h.tap("btn_loop_faded"); o.h.frames(2); },
         {"named Loop on", "checked on Loop on", "pressed on Loop on"}},
        // The loop is not offered while the whole hadith recites.
        {"the focused Play pressed: a greyed one in its place, the focus to the nearest control",
         [](Offered& o) {
             // The second Tab rests on Play. In the expected events, taking out 6, 5, 2 and 1
             // moves the controls from 3 and 4 down to 1 and 2; Play put in at 1 moves them to 2
             // and 3, so Stop and Pause go in at 4 and 5. No "focused off Play" is expected, since
             // that object is gone.
             o.h.open_from_list(5);
             for (int i = 0; i < 2; ++i) o.key(platform::Key::focus_next);
         },
         [](Offered& o) { o.key(platform::Key::activate); o.h.frames(5); },
         {"removed Pause at 6", "removed Stop at 5", "removed Play at 2", "removed Loop off at 1", "added Play at 1",
          "added Stop at 4", "added Pause at 5", "focused on Previous", "focus Previous"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new app for each case, so no screen, focus or setting carries over from the case
        // before.
        Offered o;
        c.before(o);
        // Drops the events of the preparation. Without this the second Tab's case would also
        // report the first one's "focused on Start".
        o.update();
        c.change(o);
        // The whole list is compared, so an extra event or another order fails as well as a
        // missing one.
        EXPECT_EQ(o.update(), c.events);
    }
}

TEST(AtspiObjects, ObjectsKeepTheirIdsWhileTheyMirrorTheSameThingAndGoWithTheirScreen) {
    Offered o;
    // Copied as a number, because the updates below change the list that the object lives in.
    const std::uint64_t start = o.named("Start").id;
    o.key(platform::Key::focus_next);
    o.update();
    EXPECT_EQ(o.named("Start").id, start);
    EXPECT_NE(o.objects.find(start), nullptr);
    // Leaving the menu takes its objects away, while the focus move above changed only states and
    // so had to keep the id.
    o.h.tap("btn_start");
    o.h.frames(2);
    o.update();
    EXPECT_EQ(o.objects.find(start), nullptr) << "gone with the menu";
    EXPECT_GT(o.named("List").id, start) << "a new object takes a new id";
    // The root and its window stay.
    ASSERT_NE(o.objects.find(root_id), nullptr);
    // A fatal check here and on the root, whose pointer is followed next.
    ASSERT_NE(o.objects.find(window_id), nullptr);
    // Children are positions in all(), not ids: the root is at 0 and its one child, the window, at
    // 1.
    EXPECT_EQ(o.objects.find(root_id)->children, std::vector<int>{1});
}

TEST(AtspiObjects, RolesStatesAndLanguagesOfAPage) {
    Offered o;
    o.h.open_from_list(5);
    // Reciting greys Play and makes Pause usable, which gives the table below a disabled and an
    // enabled button on one page.
    o.h.tap("btn_play_all");
    o.update();
    const std::vector<Object>& all = o.objects.all();
    EXPECT_EQ(all[0].role, Role::application);
    EXPECT_EQ(all[0].locale, "en");
    EXPECT_EQ(all[1].role, Role::frame);
    // The page: an article in Arabic, right to left, its heading and paragraphs in it.
    const Object& page = all[static_cast<std::size_t>(all[1].children.front())];
    EXPECT_EQ(page.role, Role::article);
    EXPECT_EQ(page.locale, "ar");
    EXPECT_EQ(page.direction, content::Direction::right_to_left);
    // The loop takes child 0 as the heading and the other four as paragraphs; a wrong count ends
    // the test before the roles are compared.
    ASSERT_EQ(page.children.size(), 5u);
    for (std::size_t k = 0; k < page.children.size(); ++k) {
        const Object& child = all[static_cast<std::size_t>(page.children[k])];
        EXPECT_EQ(child.role, k == 0 ? Role::heading : Role::paragraph);
        // Only the heading has a level; 0 marks an object that has none.
        EXPECT_EQ(child.level, k == 0 ? 2 : 0);
        EXPECT_EQ(child.locale, "ar") << "the page's language, inherited";
        EXPECT_EQ(child.index_in_parent, static_cast<int>(k));
        // Compares addresses, not contents: the parent must be the very entry of the list, which
        // holds as long as no update comes between.
        EXPECT_EQ(&o.objects.parent_of(child), &page);
        EXPECT_TRUE(child.has_text());
    }
    // The masks are compared for equality below, so a state too many fails like one too few. A
    // greyed control keeps only these two: it is seen, but neither enabled, sensitive nor
    // focusable.
    const States shown = bit(State::visible) | bit(State::showing);
    const States usable = shown | bit(State::enabled) | bit(State::sensitive);
    const struct {
        const char* name;
        Role role;
        States states;
    } controls[] = {
        {"Play", Role::push_button, shown},
        {"Pause", Role::push_button, usable | bit(State::focusable)},
        {"Add to fav.", Role::toggle_button, usable | bit(State::focusable) | bit(State::checkable)},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        const Object& b = o.named(c.name);
        EXPECT_EQ(b.role, c.role);
        EXPECT_EQ(b.states, c.states);
        EXPECT_EQ(b.locale, "en") << "the interface's language";
        // Holds for the greyed Play too: being disabled shows in its states, not in a lost action.
        EXPECT_TRUE(b.has_action());
        EXPECT_FALSE(b.has_text());
    }
    // Child 1 is the first paragraph after the heading. It is enabled and multi-line but not
    // focusable, as the keyboard's focus goes to controls.
    EXPECT_EQ(all[static_cast<std::size_t>(page.children[1])].states, usable | bit(State::multi_line));
}

TEST(AtspiObjects, APageBelowTheScreenIsNotShowing) {
    Offered o;
    o.h.open_from_list(24);  // three Arabic parts, the last wholly below the screen
    o.update();
    const Object& page = o.objects.all()[static_cast<std::size_t>(o.objects.all()[1].children.front())];
    const Object& last = o.objects.all()[static_cast<std::size_t>(page.children.back())];
    // The premise of the test: unless the part's top lies at or below the screen's lower edge, the
    // check on showing would prove nothing.
    ASSERT_GE(last.bounds.y, content::screen_height);
    EXPECT_FALSE(last.states & bit(State::showing));
    // Visible means not hidden, showing means within the screen. A part scrolled out keeps the
    // first and loses the second, while the page showing its upper parts has both.
    EXPECT_TRUE(last.states & bit(State::visible));
    EXPECT_TRUE(page.states & bit(State::showing));
}

TEST(AtspiObjects, ExtentsFollowTheWindowsPlaceAndScale) {
    Offered o;
    const Object& start = o.named("Start");
    const app::Bounds b = start.bounds;
    // Rounds halves away from zero, as std::lround does; the expected edges must round the same
    // way as the extents.
    const auto at = [](double v) { return static_cast<int>(std::lround(v)); };
    // A window at (100, 50) on the screen, 400 x 800, the logical screen
    // letterboxed at half its size 20 px from the window's left.
    WindowPlace place;
    place.x = 100, place.y = 50, place.w = 400, place.h = 800, place.origin_x = 20, place.scale = 0.5;
    o.objects.place(place);
    // The size is the difference of the rounded edges, not the rounded size. For x 101 and width
    // 101 the edges are 70.5 and 121, so 71 and 121, giving 50, where rounding 50.5 alone would
    // give 51.
    const Rect window{at(20 + b.x / 2), at(b.y / 2), at(20 + (b.x + b.w) / 2) - at(20 + b.x / 2),
                      at((b.y + b.h) / 2) - at(b.y / 2)};
    // Screen coordinates add the window's place, 100 and 50. Start is a direct child of the
    // window, so its place relative to its parent equals that within the window.
    const struct {
        Coords coords;
        int x, y;
    } cases[] = {{Coords::window, window.x, window.y}, {Coords::screen, window.x + 100, window.y + 50},
                 {Coords::parent, window.x, window.y}};
    for (const auto& c : cases) {
        const Rect r = o.objects.extents(start, c.coords);
        EXPECT_EQ(r.x, c.x);
        EXPECT_EQ(r.y, c.y);
        EXPECT_EQ(r.w, window.w);
        EXPECT_EQ(r.h, window.h);
    }
    const Rect frame = o.objects.extents(*o.objects.find(window_id), Coords::screen);
    EXPECT_EQ(frame.x, 100);
    // The window's own width is taken as placed; the scale of 0.5 applies to what is drawn inside
    // it.
    EXPECT_EQ(frame.w, 400);
    // Hit-testing the window at the middle of Start, in each coordinates.
    const Object& frame_object = *o.objects.find(window_id);
    const int mx = window.x + window.w / 2, my = window.y + window.h / 2;
    ASSERT_NE(o.objects.child_at(frame_object, mx, my, Coords::window), nullptr);
    EXPECT_EQ(o.objects.child_at(frame_object, mx, my, Coords::window)->name, "Start");
    EXPECT_EQ(o.objects.child_at(frame_object, mx + 100, my + 50, Coords::screen)->name, "Start");
    // x 1 is left of the origin at 20, so the point is inside the window but outside the logical
    // screen, and no child is found.
    EXPECT_EQ(o.objects.child_at(frame_object, 1, 1, Coords::window), nullptr) << "the letterbox's bar";
}

TEST(AtspiObjects, TheWindowsActivationIsToldWhenItChanges) {
    Offered o;
    WindowPlace place;
    place.active = true;
    std::vector<Event> events = o.objects.place(place);
    // The state change comes first and the window's own event second; the count is checked before
    // both are indexed.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], Event::state_change(window_id, State::active, true));
    EXPECT_EQ(events[1].type, Event::Type::window_activated);
    EXPECT_TRUE(o.objects.find(window_id)->states & bit(State::active));
    // The same place is used again with only x changed, so active stays true and there is nothing
    // to tell.
    place.x = 40;
    EXPECT_TRUE(o.objects.place(place).empty()) << "a move alone";
    place.active = false;
    EXPECT_EQ(o.objects.place(place).back().type, Event::Type::window_deactivated);
}

TEST(AtspiObjects, TextIsReadByCharacterOffsets) {
    const std::string arabic = "الحديث الخامس. في الصدق";
    // Offsets count characters, not bytes: an Arabic letter takes two bytes in UTF-8. The words
    // and marks add up as 6 + 1 + 7 + 1 + 2 + 1 + 5 = 23.
    EXPECT_EQ(character_count(arabic), 23);
    EXPECT_EQ(characters(arabic, 0, 6), "الحديث");
    // An end of -1 reads to the end of the text, an end past it (99) is cut to it, and an end
    // before the start gives an empty string.
    EXPECT_EQ(characters(arabic, 15, -1), "في الصدق");
    EXPECT_EQ(characters(arabic, 20, 99), "صدق");
    EXPECT_EQ(characters(arabic, 5, 2), "");
    EXPECT_EQ(character_at(arabic, 0), U'\u0627');
    EXPECT_EQ(character_at(arabic, 23), 0u);
    // The literal is split because the hex escape would otherwise take the b as a further digit.
    EXPECT_EQ(character_count("a\xff" "b"), 3) << "a byte that starts no character is one";

    // The text has 36 characters; its words start at 0, 3, 9, 15, 19, 27 and 32, and two spaces at
    // 25 and 26 part the last sentences.
    const std::string text = "Be kind. Speak the truth!  Then rest";
    const struct {
        int offset;
        Granularity granularity;
        TextRange range;
    } at[] = {
        {0, Granularity::character, {0, 1}},   {36, Granularity::character, {36, 36}},
        {4, Granularity::word, {3, 8}},        {2, Granularity::word, {2, 3}},
        {10, Granularity::sentence, {9, 25}},  {0, Granularity::sentence, {0, 8}},
        {30, Granularity::sentence, {27, 36}}, {12, Granularity::line, {0, 36}},
        {12, Granularity::paragraph, {0, 36}},
    };
    for (const auto& c : at) {
        SCOPED_TRACE(c.offset);
        // A range here covers the unit alone: the word at 4 is "kind." with its full stop, {3, 8},
        // and the space at 2 is a range of its own.
        EXPECT_EQ(text_at(text, c.offset, c.granularity), c.range);
    }
    const struct {
        int offset;
        Boundary boundary;
        int step;
        TextRange range;
    } around[] = {
        {4, Boundary::word_start, 0, {3, 9}},      {4, Boundary::word_start, -1, {0, 3}},
        {4, Boundary::word_start, 1, {9, 15}},     {4, Boundary::word_end, 0, {2, 8}},
        {10, Boundary::sentence_start, 0, {9, 27}}, {10, Boundary::sentence_end, 0, {8, 25}},
        {1, Boundary::character, 0, {1, 2}},       {0, Boundary::word_start, -1, {0, 0}},
        {20, Boundary::line_start, 0, {0, 36}},    {36, Boundary::word_start, 0, {32, 36}},
        {36, Boundary::word_start, 1, {36, 36}},
    };
    for (const auto& c : around) {
        SCOPED_TRACE(c.offset);
        // A range here runs from one boundary to the next, so it takes in the spaces: from word
        // start 3 to word start 9, or from word end 2 to word end 8. Step -1 or 1 moves to the
        // neighbouring range, and past either end of the text the range is empty.
        EXPECT_EQ(text_around(text, c.offset, c.boundary, c.step), c.range);
    }
    // The parentheses keep the macro from splitting its arguments at the comma inside the braces.
    EXPECT_EQ(text_around("", 0, Boundary::word_start, 0), (TextRange{0, 0}));
    // Offset 3 lies beyond the empty text and is brought back to 0.
    EXPECT_EQ(text_at("", 3, Granularity::word), (TextRange{0, 0}));
}

}  // namespace
