// The script reader, the runner over the headless app, and the shot record.
#include "app/script.h"

#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "support/app_harness.h"

namespace {

using Json = nlohmann::ordered_json;

using Type = app::ScriptCommand::Type;

// Checks scripted play from text to result: single lines become commands, whole texts become
// numbered scripts, and scripts are run against an app without a window. The runner drives the app
// through HeadlessHost, which steps the harness's frames and notes shots instead of saving
// pictures. A script that fails to parse or run returns false with a message. The last tests parse
// the JSON record again and compare it with the state and elements of the harness it was made
// from. Each test that runs the app builds its own harness.
struct GoodLine {
    const char* text;
    Type type;
    double x, y;
    const char* kind;
    int frames;
    const char* name;
};

TEST(ScriptLine, ReadsEveryCommandForm) {
    const GoodLine table[] = {
        {"press 10 20", Type::press, 10, 20, "", 0, ""},
        {"move -5.5 1280", Type::move, -5.5, 1280, "", 0, ""},
        {"release 0 0", Type::release, 0, 0, "", 0, ""},
        {"tap 360 640", Type::tap, 360, 640, "", 0, ""},
        {"tap @btn_start", Type::tap, 0, 0, "btn_start", 0, ""},
        {"press @hadith24_pg1_ar", Type::press, 0, 0, "hadith24_pg1_ar", 0, ""},
        {"  back  ", Type::back, 0, 0, "", 0, ""},
        {"wait 0", Type::wait, 0, 0, "", 0, ""},
        {"wait 120   # two seconds", Type::wait, 0, 0, "", 120, ""},
        {"shot menu-1_A", Type::shot, 0, 0, "", 0, "menu-1_A"},
        {"quit\r", Type::quit, 0, 0, "", 0, ""},
        {"\tpress\t1\t2", Type::press, 1, 2, "", 0, ""},
    };
    // Every row compares all the fields, so those a command does not use must keep their empty
    // values: "tap @btn_start" fills kind and leaves x and y at 0. That needs a new command for
    // each row.
    for (const GoodLine& g : table) {
        app::ScriptCommand c;
        std::string error;
        ASSERT_EQ(app::parse_script_line(g.text, c, error), app::LineResult::command) << g.text << ": " << error;
        EXPECT_EQ(c.type, g.type) << g.text;
        // Exact comparison works because the numbers in the table, such as -5.5, have an exact
        // binary form.
        EXPECT_EQ(c.x, g.x) << g.text;
        EXPECT_EQ(c.y, g.y) << g.text;
        EXPECT_EQ(c.kind, g.kind) << g.text;
        EXPECT_EQ(c.frames, g.frames) << g.text;
        EXPECT_EQ(c.name, g.name) << g.text;
    }
}

TEST(ScriptLine, ReadsKeysByNameAndTheWheelInNotches) {
    using platform::Key;
    // Several names may give one key, as left and pageup do. The wheel rows expect Key::back
    // because that is what the key field holds when no key was read. 100 notches either way are
    // still accepted; the limit includes them.
    const struct {
        const char* text;
        Type type;
        Key key;
        double notches;
    } table[] = {
        {"key left", Type::key, Key::previous, 0},  {"key pageup", Type::key, Key::previous, 0},
        {"key right", Type::key, Key::next, 0},     {"key pagedown", Type::key, Key::next, 0},
        {"key up", Type::key, Key::scroll_up, 0},   {"key down", Type::key, Key::scroll_down, 0},
        {"key space", Type::key, Key::play_pause, 0}, {"key escape", Type::key, Key::back, 0},
        {"key backspace", Type::key, Key::back, 0}, {"key f11", Type::key, Key::full_screen, 0},
        {"wheel 1", Type::wheel, Key::back, 1},     {"wheel -0.25", Type::wheel, Key::back, -0.25},
        {"wheel 100", Type::wheel, Key::back, 100}, {"wheel -100", Type::wheel, Key::back, -100},
    };
    for (const auto& g : table) {
        app::ScriptCommand c;
        std::string error;
        ASSERT_EQ(app::parse_script_line(g.text, c, error), app::LineResult::command) << g.text << ": " << error;
        EXPECT_EQ(c.type, g.type) << g.text;
        EXPECT_EQ(c.key, g.key) << g.text;
        EXPECT_EQ(c.notches, g.notches) << g.text;
    }
}

TEST(ScriptLine, BlankAndCommentLinesAreEmpty) {
    // Empty is a result of its own, neither a command nor an error. A lone "\r" is what a blank
    // line leaves when a text with CRLF endings is split at "\n".
    for (const char* text : {"", "   ", "# a comment", "   # indented comment", "\r", "\t"}) {
        app::ScriptCommand c;
        std::string error;
        EXPECT_EQ(app::parse_script_line(text, c, error), app::LineResult::empty) << "'" << text << "'";
    }
}

TEST(ScriptLine, RefusesBadLinesWithAReason) {
    const char* table[] = {
        "jump 1 2",          // unknown command
        "Press 1 2",         // commands are lower case
        "press",             // no point
        "press 1",           // half a point
        "press 1 2 3",       // too much
        "press x 2",         // not a number
        "press 1e9 2",       // far off any screen
        "press nan 2",       // not a number at all
        "press 1 inf",       // nor this
        "tap @",             // no kind
        "tap @Btn",          // kinds are lower case
        "tap @btn start",    // a kind is one word
        "tap @a/b",          // nor a path
        "back now",          // back takes nothing
        "quit 1",            // quit takes nothing
        "wait",              // no count
        "wait -1",           // negative
        "wait 1.5",          // frames are whole
        "wait 99999999",     // longer than any run should be
        "wait 10 20",        // too much
        "shot",              // no name
        "shot ../escape",    // names stay inside the shots folder
        "shot a.png",        // the extension is added
        "shot two words",    // one name
        "key",               // no key
        "key Left",          // key names are lower case
        "key enter",         // a key the app does not know
        "key left right",    // one key
        "wheel",             // no notches
        "wheel 100.5",       // more than a wheel is turned at once
        "wheel nan",         // not a number
        "wheel 1 2",         // too much
    };
    for (const char* text : table) {
        app::ScriptCommand c;
        std::string error;
        EXPECT_EQ(app::parse_script_line(text, c, error), app::LineResult::bad) << text;
        // The message starts empty for each row, so one left by an earlier row cannot satisfy
        // this.
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(Script, NumbersCommandsByTheirLine) {
    app::Script s;
    std::string error;
    ASSERT_TRUE(app::parse_script("# start\n\ntap @btn_start\nwait 3\r\nshot list\n", s, error)) << error;
    ASSERT_EQ(s.commands.size(), 3u);
    EXPECT_EQ(s.commands[0].line, 3);
    EXPECT_EQ(s.commands[1].line, 4);
    EXPECT_EQ(s.commands[2].line, 5);
}

TEST(Script, NamesTheFirstBadLine) {
    app::Script s;
    std::string error;
    EXPECT_FALSE(app::parse_script("wait 1\n# fine\npress 1\njump\n", s, error));
    EXPECT_EQ(error.rfind("line 3: ", 0), 0u) << error;
}

TEST(Script, RefusesOversizedAndBinaryText) {
    app::Script s;
    std::string error;
    // Newlines alone would be a script of blank lines, so only the size, one byte over the limit,
    // can be the reason for refusal.
    EXPECT_FALSE(app::parse_script(std::string(app::max_script_bytes + 1, '\n'), s, error));
    EXPECT_FALSE(error.empty());
    // Cleared so that the second refusal has to write its own message.
    error.clear();
    // The length is given because a string built from the literal alone would end at the zero byte
    // and leave "wait 1", a good script. The 12 bytes are 6 before the zero, the zero, and 5 after
    // it.
    EXPECT_FALSE(app::parse_script(std::string("wait 1\0quit\n", 12), s, error));
    EXPECT_FALSE(error.empty());
}

// The runner over the headless app; shots are only recorded.
class HeadlessHost : public app::ScriptHost {
public:
    // Only a reference is kept, so the harness must outlive the host; the tests declare the
    // harness first.
    explicit HeadlessHost(testing_support::AppHarness& h) : h_(h) {}
    app::App& app() override { return h_.app(); }
    // One call is exactly one harness frame, which the frame counts in the tests below rely on.
    void frame() override { h_.frames(1); }
    bool shot(const std::string& name, std::string&) override {
        // The screen is noted at the moment of the shot, giving entries such as "first@menu", so a
        // test can tell whether earlier commands had taken effect by then.
        shots.push_back(name + "@" + h_.scene().screen());
        json = app::shot_json(h_.app(), {});
        return true;
    }
    std::vector<std::string> shots;
    // Holds the latest shot only, as each shot replaces it.
    std::string json;

private:
    testing_support::AppHarness& h_;
};

app::Script script_of(const std::string& text) {
    app::Script s;
    std::string error;
    // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot be used in a
    // function that returns one. A bad text fails the test, but the caller still gets a script.
    EXPECT_TRUE(app::parse_script(text, s, error)) << error;
    return s;
}

TEST(ScriptRunner, TapsElementsByKindAndShotsTheNewScreen) {
    testing_support::AppHarness h;
    HeadlessHost host(h);
    std::string error;
    ASSERT_TRUE(app::run_script(script_of("shot first\ntap @btn_start\nshot second\n"), host, error)) << error;
    // The second shot already shows the reader, so the tap must have been played out before the
    // next command began.
    EXPECT_EQ(host.shots, (std::vector<std::string>{"first@menu", "second@reader"}));
    EXPECT_EQ(h.system().keep_awake_calls, 1);
}

TEST(ScriptRunner, CountsFramesAsWritten) {
    testing_support::AppHarness h;
    HeadlessHost host(h);
    std::string error;
    // The scene may have counted frames before the script starts, so only the difference is
    // compared.
    const auto before = h.scene().frame_count();
    // press, move and release take a frame each, a tap two, a wait its count.
    ASSERT_TRUE(app::run_script(script_of("press 1 1\nmove 2 2\nrelease 2 2\ntap 5 5\nwait 7\nshot s\nwait 0\n"),
                                host, error))
        << error;
    // 1 + 1 + 1 + 2 + 7 = 12; the shot and "wait 0" add no frames.
    EXPECT_EQ(h.scene().frame_count() - before, 12u);
}

TEST(ScriptRunner, AKeyOrTheWheelRunsUntilItsGestureIsDone) {
    testing_support::AppHarness h("[settings]\ntool_tip = 0\n");
    h.open_from_list(24);
    HeadlessHost host(h);
    std::string error;
    ASSERT_TRUE(app::run_script(script_of("wheel -2\nshot scrolled\nkey right\nshot swiped\nkey space\n"), host,
                                error))
        << error;
    // The record is that of the "swiped" shot, the last one taken. Opened at 24, the reader is at
    // 25 by then, so the key's page change had happened before the shot.
    EXPECT_NE(host.json.find("\"hadith\": 25,"), std::string::npos);
    EXPECT_TRUE(h.app().desktop_idle());
    EXPECT_TRUE(h.state().audio_playing);
    // A key that does nothing here takes one frame.
    const auto before = h.scene().frame_count();
    ASSERT_TRUE(app::run_script(script_of("key left\n"), host, error)) << error;
    EXPECT_EQ(h.scene().frame_count() - before, 1u) << "the page is still sliding in";
    // Full screen needs a window.
    EXPECT_FALSE(app::run_script(script_of("wait 1\nkey f11\n"), host, error));
    // HeadlessHost offers no full screen, so the run fails at that command. The line number counts
    // within this script and is not carried on from the runs before it.
    EXPECT_EQ(error, "line 2: this run has no window to make full screen");
}

TEST(ScriptRunner, StopsAtAnElementNotOnTheScreen) {
    testing_support::AppHarness h;
    HeadlessHost host(h);
    std::string error;
    EXPECT_FALSE(app::run_script(script_of("wait 1\n\npress @btn_play_all\nshot never\n"), host, error));
    EXPECT_EQ(error, "line 3: no active element 'btn_play_all' on screen 'menu'");
    // The run stops at the failing command, so the shot after it is not taken.
    EXPECT_TRUE(host.shots.empty());
}

TEST(ScriptRunner, SkipsInactiveElementsOfTheKind) {
    testing_support::AppHarness h;
    // The element stays in the scene but inactive, so finding it by kind alone must not be enough
    // for a tap.
    h.scene().set_active("btn_intro", false);
    HeadlessHost host(h);
    std::string error;
    EXPECT_FALSE(app::run_script(script_of("tap @btn_intro\n"), host, error));
    EXPECT_NE(error.find("btn_intro"), std::string::npos);
}

TEST(ScriptRunner, EndsAtQuitAndWhenTheAppEnds) {
    {
        testing_support::AppHarness h;
        HeadlessHost host(h);
        std::string error;
        // Ending at quit is a success, not an error, though commands remain.
        EXPECT_TRUE(app::run_script(script_of("shot a\nquit\nshot b\n"), host, error));
        EXPECT_EQ(host.shots, std::vector<std::string>{"a@menu"});
    }
    {
        // The back key on the menu ends the app; the rest of the script is not played.
        testing_support::AppHarness h;
        HeadlessHost host(h);
        std::string error;
        EXPECT_TRUE(app::run_script(script_of("back\nwait 100\nshot b\n"), host, error));
        EXPECT_TRUE(h.app().quit_requested());
        EXPECT_TRUE(host.shots.empty());
    }
}

TEST(ShotJson, HoldsStateElementsAndSound) {
    testing_support::AppHarness h;
    h.state().favourite(42) = 1;
    h.state().loop = 1;
    // Set to 0 because the loop below expects tool_tip among the variables that read 0.
    h.state().tool_tip = 0;
    h.state().hadith = 17;
    h.scene().set_active("btn_contact", false);
    // The sound values are playing, sound id, looping and paused, in that order; the system values
    // are kept awake and the opened addresses. The quote in the second address checks that strings
    // are escaped.
    const std::string text =
        app::shot_json(h.app(), {true, 1203, true, true}, {true, {"https://example.org/a", "https://x.org/\"q"}});
    // With the last argument false a parse error gives a discarded value instead of an exception,
    // so the next line can fail with the whole text shown.
    const Json j = Json::parse(text, nullptr, false);
    ASSERT_TRUE(j.is_object()) << text;

    EXPECT_EQ(j["screen"], "menu");
    // The app state as whole numbers, flags 0 or 1, the favourites last.
    const Json& state = j["state"];
    for (const char* var : {"playing", "hadith_length", "timer", "paused", "audio_playing", "tool_tip",
                            "favourite_selected", "selected_btn", "selected_btn_temp", "btn_pressed", "just_swiped"}) {
        // Asserted first, because indexing a const JSON object with a key it does not hold is
        // undefined behaviour.
        ASSERT_TRUE(state.contains(var)) << var;
        // The comparison with 0 would also accept 0.0, so the type is checked separately.
        EXPECT_TRUE(state[var].is_number_integer()) << var << ": " << state[var];
        EXPECT_EQ(state[var], 0) << var;
    }
    EXPECT_EQ(state["loop"], 1);
    EXPECT_TRUE(state["loop"].is_number_integer());
    EXPECT_EQ(state["hadith"], 17);
    EXPECT_EQ(state["fav1"], 0);
    EXPECT_EQ(state["fav42"], 1);
    EXPECT_TRUE(state["fav42"].is_number_integer());
    // These order checks mean something only because ordered_json keeps the keys as written; the
    // plain json type would sort them.
    EXPECT_EQ(state.begin().key(), "hadith");
    EXPECT_EQ((--state.end()).key(), "fav42");
    // Comparing the dumped text checks the names, their order and the values at once.
    EXPECT_EQ(j["sound"].dump(), R"({"playing":true,"sound_id":1203,"looping":true,"paused":true})");
    EXPECT_EQ(j["system"].dump(), R"({"kept_awake":true,"opened_urls":["https://example.org/a","https://x.org/\"q"]})");

    // Every element, active or not, in creation order, with its place and flags.
    std::vector<std::string> kinds;
    for (const Json& e : j["elements"]) {
        std::vector<std::string> keys;
        for (const auto& field : e.items()) keys.push_back(field.key());
        EXPECT_EQ(keys, (std::vector<std::string>{"kind", "x", "y", "width", "height", "active", "visible", "opacity"}));
        EXPECT_TRUE(e["x"].is_number() && e["y"].is_number() && e["opacity"].is_number()) << e;
        // The parser stores only whole numbers without a minus sign as unsigned, so a negative or
        // fractional size fails here.
        EXPECT_TRUE(e["width"].is_number_unsigned() && e["height"].is_number_unsigned()) << e;
        EXPECT_TRUE(e["active"].is_boolean() && e["visible"].is_boolean()) << e;
        kinds.push_back(e["kind"]);
        if (e["kind"] == "btn_start") {
            EXPECT_EQ(e["x"], 160);
            EXPECT_EQ(e["y"], 300);
            EXPECT_EQ(e["width"], 400);
            EXPECT_EQ(e["height"], 110);
            EXPECT_EQ(e["active"], true);
        }
        if (e["kind"] == "btn_contact") {
            EXPECT_EQ(e["active"], false);
        }
    }
    std::vector<std::string> expected;
    for (const scene::Element* e : h.scene().elements()) expected.push_back(e->kind());
    EXPECT_EQ(kinds, expected);
    // Two empty lists would be equal too, so a minimum number of elements is asked for.
    EXPECT_GE(kinds.size(), 7u);
}

// Places and opacities keep the values a 10-digit rendering gives them: a sum
// that misses 0.3 in its last bits still reads back as 0.3, a whole value
// is written as a whole number, and what is no number is null.
TEST(ShotJson, WritesNumbersToTenSignificantDigits) {
    testing_support::AppHarness h;
    scene::Element* start = h.scene().find("btn_start");
    scene::Element* intro = h.scene().find("btn_intro");
    // The pointers lead into the scene's own elements, so the changes below show in the record; a
    // missing element must end the test before they are used.
    ASSERT_TRUE(start && intro);
    start->x = 0.1 + 0.2;
    // In doubles 0.1 + 0.2 is 0.30000000000000004. This confirms that the input really misses 0.3,
    // without which the rounding would go untested.
    ASSERT_NE(start->x, 0.3);
    start->y = 2.0 / 3;
    start->opacity = std::nan("");
    // Rounded to ten digits this is 360, which must then be written without a decimal point to
    // parse as an integer.
    intro->x = 359.99999999999;
    intro->y = -12;
    const std::string text = app::shot_json(h.app(), {});
    const Json j = Json::parse(text, nullptr, false);
    ASSERT_TRUE(j.is_object()) << text;
    auto element = [&](const char* kind) {
        for (const Json& e : j["elements"]) {
            if (e["kind"] == kind) return e;
        }
        // A kind that is not in the record gives a null value.
        return Json();
    };
    const Json first = element("btn_start"), second = element("btn_intro");
    // Exact on purpose: the text 0.3 parses to the same double as the literal, while the unrounded
    // sum would differ.
    EXPECT_EQ(first["x"].get<double>(), 0.3);
    EXPECT_EQ(first["y"].get<double>(), 0.6666666667);
    EXPECT_TRUE(first["opacity"].is_null());
    EXPECT_TRUE(second["x"].is_number_integer()) << second["x"];
    EXPECT_EQ(second["x"], 360);
    EXPECT_EQ(second["y"], -12);
    // Parsing would hide how the number was written, such as 0.3000000000, so the text itself is
    // searched.
    EXPECT_NE(text.find("\"x\": 0.3,"), std::string::npos);
}

}  // namespace
