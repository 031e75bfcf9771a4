"""The desktop's screen reader, as one reads the app: the real binary on a
private session bus with the desktop's accessibility bus launcher and
registry, read and driven through the desktop's accessibility client library
(what screen readers are built on). Each screen's tree (names, roles, states,
languages, reading order, extents in the window), its controls pressed
through their action (a greyed one doing nothing), the keyboard's focus by
Tab, and the live region's words as announcements. Then without an
accessibility bus the app says nothing, and with one it cannot reach it says
so once.

Usage: accessibility_test.py BINARY CONTENT (run under dbus-run-session, by
Debian's python3 with python3-gi and gir1.2-atspi-2.0).
"""
import atexit
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
APP_NAME = "Hadith Reader"
# The window: the logical screen at half its size, so that extents are scaled.
WINDOW = (360, 640)
SCALE = 0.5


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


try:
    import gi

    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi, Gio, GLib
except (ImportError, ValueError) as e:
    fail(f"no accessibility client library ({e}; packages python3-gi and gir1.2-atspi-2.0, make test installs them)")

binary, content = sys.argv[1], sys.argv[2]
if not os.access(LAUNCHER, os.X_OK):
    fail(f"{LAUNCHER} missing (package at-spi2-core; make test installs it)")
if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
    fail("no private session bus; run under dbus-run-session")

work = tempfile.mkdtemp()
# What the test started ends with it, however it ends.
started = []


def clean_up():
    for p in started:
        if p.poll() is None:
            p.terminate()
            p.wait()
    shutil.rmtree(work, ignore_errors=True)


atexit.register(clean_up)
runtime = os.path.join(work, "runtime")
os.mkdir(runtime, 0o700)
app_env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")


def pump(seconds):
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if not context.iteration(False):
            time.sleep(0.01)


def wait_for(what, found, timeout=15):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = found()
        if value:
            return value
        pump(0.05)
    fail(f"{what} never came")


# The accessibility bus, its launcher started for the test, with a runtime
# folder of its own (its socket goes there).
session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
launcher = subprocess.Popen([LAUNCHER, "--launch-immediately"], env=dict(os.environ, XDG_RUNTIME_DIR=runtime),
                            stderr=subprocess.DEVNULL)
started.append(launcher)


def has_bus():
    reply = session.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                              "NameHasOwner", GLib.Variant("(s)", ("org.a11y.Bus",)), None, 0, 2000, None)
    return reply.unpack()[0]


wait_for("the accessibility bus", has_bus)
Atspi.init()

# Every event a screen reader follows, as (type, source's name, detail1, any_data).
events = []


def on_event(e):
    try:
        name = e.source.get_name() if e.source else ""
    except GLib.Error:
        name = "?"
    events.append((e.type, name, e.detail1, e.any_data))


listener = Atspi.EventListener.new(on_event)
for kind in ["focus:", "object:state-changed", "object:children-changed", "object:property-change:accessible-name",
             "object:announcement"]:
    listener.register(kind)

# The script presses Tab twice and Shift+Tab once on the menu, then waits
# while the test presses the controls; the test ends the run with Quit.
script = os.path.join(work, "run.script")
with open(script, "w") as f:
    f.write("shot menu\nwait 180\nkey tab\nwait 20\nkey tab\nwait 20\nkey shift+tab\nwait 7200\nquit\n")
stderr_path = os.path.join(work, "stderr")
app = subprocess.Popen([binary, "--content", content, "--data-dir", os.path.join(work, "data"), "--script", script,
                        "--realtime", "--accessibility", "--size", f"{WINDOW[0]}x{WINDOW[1]}", "--shots", work],
                       env=app_env, stderr=open(stderr_path, "w"))
started.append(app)


def application():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        a = desktop.get_child_at_index(i)
        if a and a.get_name() == APP_NAME:
            return a
    return None


root = wait_for("the app on the desktop", application)
frame = root.get_child_at_index(0)
if frame.get_role() != Atspi.Role.FRAME or frame.get_name() != APP_NAME:
    fail(f"the app's window is {frame.get_role_name()} '{frame.get_name()}'")
if root.get_toolkit_name() != "hadith-reader" or root.get_object_locale() != "en":
    fail(f"the application says toolkit '{root.get_toolkit_name()}', locale '{root.get_object_locale()}'")

STATES = ["focusable", "focused", "checked", "pressed"]


class Changing(Exception):
    """The tree changed while it was read."""


def nodes(o=None, depth=0):
    """The window's objects in reading order: (depth, accessible)."""
    o = o or frame
    out = []
    for i in range(o.get_child_count()):
        child = o.get_child_at_index(i)
        if child is None:
            raise Changing()
        out.append((depth, child))
        out.extend(nodes(child, depth + 1))
    return out


def check_structure(all_nodes):
    """Each object is its parent's child at the index it gives."""
    for depth, o in all_nodes:
        parent = o.get_parent()
        if parent.get_child_at_index(o.get_index_in_parent()) != o or (depth == 0) != (parent == frame):
            fail(f"{o.get_name()} is not where its parent has it")


def line(depth, o):
    """A node on one line: indent, role, name, its language where it is not the interface's, its states."""
    states = o.get_state_set()
    attributes = o.get_attributes()
    if states.contains(Atspi.StateType.DEFUNCT) or attributes is None:
        raise Changing()
    text = "  " * depth + o.get_role_name()
    if o.get_name():
        text += " " + o.get_name()
    if o.get_object_locale() != "en":
        text += f" [{o.get_object_locale()}]"
    for s in STATES:
        if states.contains(getattr(Atspi.StateType, s.upper())):
            text += " " + s
    if not states.contains(Atspi.StateType.ENABLED):
        text += " greyed"
    if attributes.get("current") == "true":
        text += " current"
    return text


def check_extents(all_nodes):
    """Every object shown lies within the window, in window and in screen coordinates."""
    fx, fy = frame.get_position(Atspi.CoordType.SCREEN).x, frame.get_position(Atspi.CoordType.SCREEN).y
    for _, o in all_nodes:
        if not o.get_state_set().contains(Atspi.StateType.SHOWING) or o.get_role() == Atspi.Role.ARTICLE:
            continue
        w = o.get_extents(Atspi.CoordType.WINDOW)
        s = o.get_extents(Atspi.CoordType.SCREEN)
        if w.width <= 0 or w.height <= 0 or w.x < 0 or w.y < 0 or w.x + w.width > WINDOW[0] or w.y + w.height > WINDOW[1]:
            fail(f"{o.get_name()} lies at {w.x},{w.y} {w.width}x{w.height}, outside the window")
        if (s.x - w.x, s.y - w.y) != (fx, fy):
            fail(f"{o.get_name()}'s screen extents are not its window extents moved by the window's place")


def screen_lines():
    all_nodes = wait_for("a tree that holds still", settled)
    check_structure(all_nodes)
    check_extents(all_nodes)
    return [line(d, o) for d, o in all_nodes]


def reading(all_nodes):
    """What a reading found: each node's line and where it lies."""
    def place(o):
        r = o.get_extents(Atspi.CoordType.WINDOW)
        return r.x, r.y, r.width, r.height

    return [(line(d, o), place(o)) for d, o in all_nodes]


def settled():
    """The tree, once two readings a moment apart agree (nothing sliding or fading)."""
    try:
        first = reading(nodes())
        pump(0.3)
        second = nodes()
        return second if reading(second) == first else None
    except (Changing, GLib.Error):
        return None


def screen_showing(want):
    """The screen's lines once they hold the line wanted."""
    lines = screen_lines()
    return lines if want in lines else None


def find(name, role=None):
    """The object of that name (and role); none while the tree changes under the search."""
    try:
        for _, o in nodes():
            if o.get_name() == name and (role is None or o.get_role_name() == role):
                return o
    except (Changing, GLib.Error):
        pass
    return None


def press(name):
    """The control's action, as a screen reader presses it; its answer."""
    control = wait_for(f"a control named {name}", lambda: find(name))
    if Atspi.Action.get_n_actions(control) != 1 or Atspi.Action.get_localized_name(control, 0) != "click":
        fail(f"{name} offers {Atspi.Action.get_n_actions(control)} actions")
    return Atspi.Action.do_action(control, 0)


def said():
    return [str(e[3]) for e in events if e[0] == "object:announcement"]


def wait_said(words):
    wait_for(f"the words '{words}'", lambda: any(words in s for s in said()))


BAR_AT_REST = ["toggle button Loop off focusable", "push button Play focusable", "push button Previous focusable",
               "push button Next focusable", "push button Stop greyed", "push button Pause greyed"]


def expect(what, want, got):
    if want != got:
        fail(f"{what}:\n  wanted {want}\n  got    {got}")


# The menu, with the focus moved by Tab, Tab and Shift+Tab: each move a focus event.
wait_for("three focus events", lambda: len([e for e in events if e[0] == "focus:"]) >= 3, timeout=30)
expect("the focus events", ["Start", "Favourites", "Start"], [e[1] for e in events if e[0] == "focus:"])
expect("the menu", ["heading Forty-Two Hadith", "paragraph Arabic text · English translation · recitation",
                    "push button Start focusable focused", "push button Favourites focusable",
                    "push button Introduction focusable", "push button Contact focusable",
                    "push button Quit focusable"], screen_lines())
# Start where the menu's layout puts it, at the window's scale.
start = [e for e in json.load(open(os.path.join(work, "menu.json")))["elements"] if e["kind"] == "btn_start"][0]
r = find("Start").get_extents(Atspi.CoordType.WINDOW)
expect("Start's extents", [round(start[k] * SCALE) for k in ("x", "y", "width", "height")],
       [r.x, r.y, r.width, r.height])
expect("the heading's level", "1", find("Forty-Two Hadith").get_attributes().get("level"))
# What lies at a point of the window, as touch or mouse exploration asks.
middle = (r.x + r.width // 2, r.y + r.height // 2)
expect("the object at Start's middle", "Start",
       Atspi.Component.get_accessible_at_point(frame, *middle, Atspi.CoordType.WINDOW).get_name())
if not Atspi.Component.contains(find("Start"), *middle, Atspi.CoordType.WINDOW):
    fail("Start does not contain its own middle")



def check_list():
    lines = screen_lines()
    titles = [l.strip() for l in lines if l.startswith("    push button ")]
    expect("the list's 42 titles in order", [f"push button Hadith {n}:" for n in range(1, 43)],
           [t[: len(f"push button Hadith {n}:")] for n, t in enumerate(titles, 1)])
    expect("the list's frame", ["list List", "push button Menu focusable"],
           [l for l in lines if not l.startswith("  ")])


def check_arabic_with_tour():
    lines = screen_lines()
    page = find("", "article")
    expect("the page's language", "ar", page.get_object_locale())
    paragraphs = [o for _, o in nodes(page) if o.get_role() == Atspi.Role.PARAGRAPH]
    if len(paragraphs) < 2:
        fail(f"the Arabic page has {len(paragraphs)} paragraphs")
    text = paragraphs[0]
    name = text.get_name()
    expect("a paragraph's text", name, Atspi.Text.get_text(text, 0, -1))
    expect("its length in characters", len(name), Atspi.Text.get_character_count(text))
    expect("its language and direction", {"language": "ar", "direction": "rtl"},
           {k: v for k, v in Atspi.Text.get_attribute_run(text, 0, True)[0].items()
            if k in ("language", "direction")})
    expect("its first word", name.split(" ")[0],
           Atspi.Text.get_string_at_offset(text, 0, Atspi.TextGranularity.WORD).content)
    expect("the page's heading", "  heading الحديث ١ [ar]", lines[1])
    tip = [l for l in lines if l.startswith("dialog ")]
    if not tip or "  push button Next tip focusable" not in lines:
        fail(f"no tour tip with its Next tip button: {lines}")
    # The translation's stand-in is greyed while the tour shows: pressing it does nothing.
    before, heard = lines, len(said())
    if press("English translation"):
        fail("a greyed control took its action")
    pump(1)
    expect("the screen after a greyed control's action", before, screen_lines())
    expect("the words after it", heard, len(said()))


def walk_the_tour():
    for _ in range(10):
        if not find("Next tip"):
            return
        tip = [l for l in screen_lines() if l.startswith("dialog ")]
        press("Next tip")
        wait_for("the next tip", lambda: [l for l in screen_lines() if l.startswith("dialog ")] != tip)
    fail("the tour never ended")


def check_reciting():
    wait_said("Hadith 1, reciting")
    lines = screen_lines()
    for want in ["push button Play greyed", "push button Pause focusable", "push button Stop focusable"]:
        if want not in lines:
            fail(f"reciting, no '{want}': {lines}")


def check_looping():
    wait_said("looping")
    lines = screen_lines()
    current = [l for l in lines if l.endswith(" current")]
    if len(current) != 1 or not current[0].startswith("  paragraph "):
        fail(f"no paragraph marked as the segment's: {lines}")


def check_favourite():
    wait_said("Added to favourites")
    pressed = [e for e in events if e[0] in ("object:state-changed:pressed", "object:state-changed:checked")]
    if {e[0] for e in pressed if e[1] == "Favourite" and e[2] == 1} != {"object:state-changed:pressed",
                                                                        "object:state-changed:checked"}:
        fail(f"the favourite's pressed and checked states were not told: {pressed}")
    if not [e for e in events if e[0] == "object:property-change:accessible-name" and e[3] == "Favourite"]:
        fail("the favourite's new name was not told")
    if "toggle button Favourite focusable checked pressed" not in screen_lines():
        fail("the favourite is not pressed")


def check_english():
    lines = wait_for("the English page", lambda: screen_showing("  heading Hadith 1 — translation"))
    page = find("", "article")
    expect("the translation's language", "en", page.get_object_locale())
    expect("its direction", "ltr", Atspi.Text.get_attribute_run(page.get_child_at_index(1), 0, True)[0]["direction"])
    if not [l for l in lines if l.startswith("push button العربية Arabic text focusable")]:
        fail(f"no control back to the Arabic: {lines}")


def check_favourites_screen():
    # The focus the menu's Tab gave is still shown, and has followed to the nearest control.
    expect("the favourites screen", ["heading Favourites", "list Favourites", "  list item",
                                     "    push button Hadith 1: on intention and faith focusable",
                                     "push button Quit focusable focused", "push button Menu focusable"], screen_lines())
    # A screen reader moves the focus: the app's own focus goes there, and says so.
    if not Atspi.Component.grab_focus(find("Menu")):
        fail("Menu refused the focus")
    wait_for("the focus on Menu", lambda: [e for e in events if e[0] == "focus:"][-1][1] == "Menu")


# Each step: a control pressed, then what the screen reader finds.
steps = [
    ("Start", check_list),
    ("Hadith 1: on intention and faith", check_arabic_with_tour),
    (None, walk_the_tour),
    ("Play", check_reciting),
    ("Next", check_looping),
    ("Add to fav.", check_favourite),
    ("English translation", check_english),
    ("Menu", lambda: wait_for("the menu", lambda: find("Forty-Two Hadith"))),
    ("Favourites", check_favourites_screen),
]
for control, check in steps:
    if control and not press(control):
        fail(f"{control} refused its action")
    check()
# The live region's words came in the order of the changes.
heard = " | ".join(said())
at = 0
for words in ["List", "Hadith 1: on intention and faith", "Loop: When on", "Pause: Holds", "Hadith 1, reciting",
              "Segment 1 of 6, looping", "Added to favourites", "English. Stopped", "Forty-Two Hadith", "Favourites"]:
    at = heard.find(words, at)
    if at < 0:
        fail(f"'{words}' was not said in its turn: {said()}")

press("Quit")
try:
    code = app.wait(timeout=15)
except subprocess.TimeoutExpired:
    fail("Quit did not end the run")
stderr = open(stderr_path).read()
if code != 0 or stderr:
    fail(f"the run ended with status {code}, saying: {stderr}")

# No accessibility bus: a session bus that names none, and no session bus at
# all, say nothing; an accessibility bus named but not there is said once.
with open(script, "w") as f:
    f.write("wait 30\nquit\n")
bare = os.path.join(work, "bare.conf")
with open(bare, "w") as f:
    f.write("""<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth><policy
context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>""")
quiet = dict(app_env, XDG_RUNTIME_DIR=os.path.join(work, "no-runtime"))
quiet.pop("DBUS_SESSION_BUS_ADDRESS")
run_app = [binary, "--content", content, "--data-dir", os.path.join(work, "data"), "--script", script, "--realtime",
           "--accessibility", "--shots", work]
cases = [
    ("a session bus without an accessibility bus", ["dbus-run-session", "--config-file=" + bare, "--"], app_env, ""),
    ("no session bus", [], quiet, ""),
    ("an accessibility bus that is not there", [], dict(app_env, AT_SPI_BUS_ADDRESS=f"unix:path={work}/no-bus"),
     "hadith-reader: no screen reader access: the accessibility bus cannot be reached ("),
]
for what, bus, env, says in cases:
    run = subprocess.run(bus + run_app, env=env, stderr=subprocess.PIPE, text=True, timeout=60)
    if run.returncode != 0:
        fail(f"{what}: the run ended with status {run.returncode}")
    lines = [l for l in run.stderr.splitlines() if l.startswith("hadith-reader")]
    if (says and (len(lines) != 1 or not lines[0].startswith(says))) or (not says and lines):
        fail(f"{what}: the run said {lines}")
print("1 passed, 0 failed")
