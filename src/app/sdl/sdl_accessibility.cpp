/*
 * Offers what the app shows to screen readers, over the AT-SPI interfaces on D-Bus. The run loop
 * hands trees, words and window places to a Service under its mutex; a callback on the service's
 * thread takes them, updates the list of objects and sends the signals that follow. Calls from the
 * bus are answered from that same list on that thread, and those that want something done go back
 * to the run loop as requests, announced by an SDL event. The app registers itself once the first
 * tree is in the list. A failed connection or registration sets given_up, after which nothing more
 * is taken.
 */
#include "app/sdl/sdl_accessibility.h"

#include <atomic>
#include <iostream>
#include <mutex>
#include <optional>
#include <string_view>

#include <gio/gio.h>

#include "app/media_state.h"
#include "app/sdl/sdl_app.h"
#include "app/sdl/sdl_session_bus.h"

namespace app {

namespace {

using atspi::Object;

// An object's path is this prefix, a slash, and its id or the word root. path_of builds such paths
// and id_of takes them apart, so the two must change together.
constexpr const char* object_prefix = "/org/a11y/atspi/accessible";
constexpr const char* root_path = "/org/a11y/atspi/accessible/root";
// Stands for no object: null_ref sends it with an empty bus name, and it is the desktop's path
// until the registry has answered.
constexpr const char* null_path = "/org/a11y/atspi/null";
constexpr const char* registry_name = "org.a11y.atspi.Registry";
constexpr const char* accessible_interface = "org.a11y.atspi.Accessible";
constexpr const char* application_interface = "org.a11y.atspi.Application";
constexpr const char* component_interface = "org.a11y.atspi.Component";
constexpr const char* action_interface = "org.a11y.atspi.Action";
constexpr const char* text_interface = "org.a11y.atspi.Text";
constexpr const char* cache_interface = "org.a11y.atspi.Cache";
// Lies outside object_prefix, so the subtree does not cover it and connect registers it as an
// object of its own.
constexpr const char* cache_path = "/org/a11y/atspi/cache";
constexpr const char* object_events = "org.a11y.atspi.Event.Object";
constexpr const char* window_events = "org.a11y.atspi.Event.Window";
constexpr const char* focus_events = "org.a11y.atspi.Event.Focus";
// The app's toolkit, as a screen reader asks for it: its own drawing.
constexpr const char* toolkit_name = "hadith-reader";
// What the registry is told the app speaks, by the interfaces' own numbering.
constexpr const char* atspi_version = "2.1";
// A button's one action and the layer every node is drawn in.
constexpr const char* action_name = "click";
constexpr guint32 widget_layer = 3, window_layer = 7;
// How loud an announcement is: the polite live region's.
constexpr gint32 polite = 1;
// How long a call to the session bus or the registry may take (the first
// may start the accessibility bus).
constexpr int bus_call_timeout_ms = 5000;

// The interfaces, as the bus's published interface files give them.
constexpr const char* introspection = R"xml(<node>
  <interface name="org.a11y.atspi.Accessible">
    <property name="Name" type="s" access="read"/>
    <property name="Description" type="s" access="read"/>
    <property name="Parent" type="(so)" access="read"/>
    <property name="ChildCount" type="i" access="read"/>
    <property name="Locale" type="s" access="read"/>
    <property name="AccessibleId" type="s" access="read"/>
    <method name="GetChildAtIndex"><arg direction="in" name="index" type="i"/><arg direction="out" type="(so)"/></method>
    <method name="GetChildren"><arg direction="out" type="a(so)"/></method>
    <method name="GetIndexInParent"><arg direction="out" type="i"/></method>
    <method name="GetRelationSet"><arg direction="out" type="a(ua(so))"/></method>
    <method name="GetRole"><arg direction="out" type="u"/></method>
    <method name="GetRoleName"><arg direction="out" type="s"/></method>
    <method name="GetLocalizedRoleName"><arg direction="out" type="s"/></method>
    <method name="GetState"><arg direction="out" type="au"/></method>
    <method name="GetAttributes"><arg direction="out" type="a{ss}"/></method>
    <method name="GetApplication"><arg direction="out" type="(so)"/></method>
    <method name="GetInterfaces"><arg direction="out" type="as"/></method>
  </interface>
  <interface name="org.a11y.atspi.Application">
    <property name="ToolkitName" type="s" access="read"/>
    <property name="Version" type="s" access="read"/>
    <property name="AtspiVersion" type="s" access="read"/>
    <property name="Id" type="i" access="readwrite"/>
    <method name="GetLocale"><arg direction="in" name="lctype" type="u"/><arg direction="out" type="s"/></method>
  </interface>
  <interface name="org.a11y.atspi.Component">
    <method name="Contains">
      <arg direction="in" name="x" type="i"/><arg direction="in" name="y" type="i"/>
      <arg direction="in" name="coord_type" type="u"/><arg direction="out" type="b"/>
    </method>
    <method name="GetAccessibleAtPoint">
      <arg direction="in" name="x" type="i"/><arg direction="in" name="y" type="i"/>
      <arg direction="in" name="coord_type" type="u"/><arg direction="out" type="(so)"/>
    </method>
    <method name="GetExtents"><arg direction="in" name="coord_type" type="u"/><arg direction="out" type="(iiii)"/></method>
    <method name="GetPosition">
      <arg direction="in" name="coord_type" type="u"/><arg direction="out" name="x" type="i"/>
      <arg direction="out" name="y" type="i"/>
    </method>
    <method name="GetSize"><arg direction="out" name="width" type="i"/><arg direction="out" name="height" type="i"/></method>
    <method name="GetLayer"><arg direction="out" type="u"/></method>
    <method name="GetMDIZOrder"><arg direction="out" type="n"/></method>
    <method name="GrabFocus"><arg direction="out" type="b"/></method>
    <method name="GetAlpha"><arg direction="out" type="d"/></method>
    <method name="SetExtents">
      <arg direction="in" name="x" type="i"/><arg direction="in" name="y" type="i"/>
      <arg direction="in" name="width" type="i"/><arg direction="in" name="height" type="i"/>
      <arg direction="in" name="coord_type" type="u"/><arg direction="out" type="b"/>
    </method>
    <method name="SetPosition">
      <arg direction="in" name="x" type="i"/><arg direction="in" name="y" type="i"/>
      <arg direction="in" name="coord_type" type="u"/><arg direction="out" type="b"/>
    </method>
    <method name="SetSize">
      <arg direction="in" name="width" type="i"/><arg direction="in" name="height" type="i"/><arg direction="out" type="b"/>
    </method>
    <method name="ScrollTo"><arg direction="in" name="type" type="u"/><arg direction="out" type="b"/></method>
    <method name="ScrollToPoint">
      <arg direction="in" name="type" type="u"/><arg direction="in" name="x" type="i"/>
      <arg direction="in" name="y" type="i"/><arg direction="out" type="b"/>
    </method>
  </interface>
  <interface name="org.a11y.atspi.Action">
    <property name="NActions" type="i" access="read"/>
    <method name="GetDescription"><arg type="i" name="index" direction="in"/><arg type="s" direction="out"/></method>
    <method name="GetName"><arg type="i" name="index" direction="in"/><arg type="s" direction="out"/></method>
    <method name="GetLocalizedName"><arg type="i" name="index" direction="in"/><arg type="s" direction="out"/></method>
    <method name="GetKeyBinding"><arg type="i" name="index" direction="in"/><arg type="s" direction="out"/></method>
    <method name="GetActions"><arg direction="out" type="a(sss)"/></method>
    <method name="DoAction"><arg direction="in" name="index" type="i"/><arg direction="out" type="b"/></method>
  </interface>
  <interface name="org.a11y.atspi.Text">
    <property name="CharacterCount" type="i" access="read"/>
    <property name="CaretOffset" type="i" access="read"/>
    <method name="GetStringAtOffset">
      <arg direction="in" name="offset" type="i"/><arg direction="in" name="granularity" type="u"/>
      <arg direction="out" type="s"/><arg direction="out" name="startOffset" type="i"/>
      <arg direction="out" name="endOffset" type="i"/>
    </method>
    <method name="GetText">
      <arg direction="in" name="startOffset" type="i"/><arg direction="in" name="endOffset" type="i"/>
      <arg direction="out" type="s"/>
    </method>
    <method name="SetCaretOffset"><arg direction="in" name="offset" type="i"/><arg direction="out" type="b"/></method>
    <method name="GetTextBeforeOffset">
      <arg direction="in" name="offset" type="i"/><arg direction="in" name="type" type="u"/>
      <arg direction="out" type="s"/><arg direction="out" name="startOffset" type="i"/>
      <arg direction="out" name="endOffset" type="i"/>
    </method>
    <method name="GetTextAtOffset">
      <arg direction="in" name="offset" type="i"/><arg direction="in" name="type" type="u"/>
      <arg direction="out" type="s"/><arg direction="out" name="startOffset" type="i"/>
      <arg direction="out" name="endOffset" type="i"/>
    </method>
    <method name="GetTextAfterOffset">
      <arg direction="in" name="offset" type="i"/><arg direction="in" name="type" type="u"/>
      <arg direction="out" type="s"/><arg direction="out" name="startOffset" type="i"/>
      <arg direction="out" name="endOffset" type="i"/>
    </method>
    <method name="GetCharacterAtOffset"><arg direction="in" name="offset" type="i"/><arg direction="out" type="i"/></method>
    <method name="GetAttributeValue">
      <arg direction="in" name="offset" type="i"/><arg direction="in" name="attributeName" type="s"/>
      <arg direction="out" type="s"/>
    </method>
    <method name="GetAttributes">
      <arg direction="in" name="offset" type="i"/><arg direction="out" type="a{ss}"/>
      <arg direction="out" name="startOffset" type="i"/><arg direction="out" name="endOffset" type="i"/>
    </method>
    <method name="GetDefaultAttributes"><arg direction="out" type="a{ss}"/></method>
    <method name="GetCharacterExtents">
      <arg direction="in" name="offset" type="i"/><arg direction="in" name="coordType" type="u"/>
      <arg direction="out" name="x" type="i"/><arg direction="out" name="y" type="i"/>
      <arg direction="out" name="width" type="i"/><arg direction="out" name="height" type="i"/>
    </method>
    <method name="GetOffsetAtPoint">
      <arg direction="in" name="x" type="i"/><arg direction="in" name="y" type="i"/>
      <arg direction="in" name="coordType" type="u"/><arg direction="out" type="i"/>
    </method>
    <method name="GetNSelections"><arg direction="out" type="i"/></method>
    <method name="GetSelection">
      <arg direction="in" name="selectionNum" type="i"/><arg direction="out" name="startOffset" type="i"/>
      <arg direction="out" name="endOffset" type="i"/>
    </method>
    <method name="AddSelection">
      <arg direction="in" name="startOffset" type="i"/><arg direction="in" name="endOffset" type="i"/>
      <arg direction="out" type="b"/>
    </method>
    <method name="RemoveSelection"><arg direction="in" name="selectionNum" type="i"/><arg direction="out" type="b"/></method>
    <method name="SetSelection">
      <arg direction="in" name="selectionNum" type="i"/><arg direction="in" name="startOffset" type="i"/>
      <arg direction="in" name="endOffset" type="i"/><arg direction="out" type="b"/>
    </method>
    <method name="GetRangeExtents">
      <arg direction="in" name="startOffset" type="i"/><arg direction="in" name="endOffset" type="i"/>
      <arg direction="in" name="coordType" type="u"/><arg direction="out" name="x" type="i"/>
      <arg direction="out" name="y" type="i"/><arg direction="out" name="width" type="i"/>
      <arg direction="out" name="height" type="i"/>
    </method>
    <method name="GetBoundedRanges">
      <arg direction="in" name="x" type="i"/><arg direction="in" name="y" type="i"/>
      <arg direction="in" name="width" type="i"/><arg direction="in" name="height" type="i"/>
      <arg direction="in" name="coordType" type="u"/><arg direction="in" name="xClipType" type="u"/>
      <arg direction="in" name="yClipType" type="u"/><arg direction="out" type="a(iisv)"/>
    </method>
    <method name="GetAttributeRun">
      <arg direction="in" name="offset" type="i"/><arg direction="in" name="includeDefaults" type="b"/>
      <arg direction="out" type="a{ss}"/><arg direction="out" name="startOffset" type="i"/>
      <arg direction="out" name="endOffset" type="i"/>
    </method>
    <method name="GetDefaultAttributeSet"><arg direction="out" type="a{ss}"/></method>
    <method name="ScrollSubstringTo">
      <arg direction="in" name="startOffset" type="i"/><arg direction="in" name="endOffset" type="i"/>
      <arg direction="in" name="type" type="u"/><arg direction="out" type="b"/>
    </method>
    <method name="ScrollSubstringToPoint">
      <arg direction="in" name="startOffset" type="i"/><arg direction="in" name="endOffset" type="i"/>
      <arg direction="in" name="type" type="u"/><arg direction="in" name="x" type="i"/>
      <arg direction="in" name="y" type="i"/><arg direction="out" type="b"/>
    </method>
  </interface>
  <interface name="org.a11y.atspi.Cache">
    <method name="GetItems"><arg direction="out" name="nodes" type="a((so)(so)(so)iiassusau)"/></method>
  </interface>
</node>)xml";

// The root goes by its word and the others by number: id 12 gives /org/a11y/atspi/accessible/12,
// which id_of turns back into 12.
std::string path_of(std::uint64_t id) {
    return id == atspi::root_id ? root_path : std::string(object_prefix) + "/" + std::to_string(id);
}

// The id a path names (its last part); none for a path of no object of ours.
std::optional<std::uint64_t> id_of(std::string_view path) {
    const std::string_view prefix = object_prefix;
    // The length is tested before the character after the prefix is read, which keeps that index
    // inside the path. It also asks for at least one character after the slash, so last is not
    // empty.
    if (path.substr(0, prefix.size()) != prefix || path.size() <= prefix.size() + 1 || path[prefix.size()] != '/')
        return std::nullopt;
    const std::string_view last = path.substr(prefix.size() + 1);
    if (last == "root") return atspi::root_id;
    // Digits alone rule out signs, spaces and further slashes. Eighteen of them always fit 64 bits
    // (the largest such number is just below 10 to the 18th), so stoull below has no reason to
    // throw.
    if (last.find_first_not_of("0123456789") != std::string_view::npos || last.size() > 18) return std::nullopt;
    return std::stoull(std::string(last));
}

// Text as the bus carries it, UTF-8 only: the pack's texts are checked as
// they are read, and anything else is never sent as it is.
std::string valid(const std::string& text) {
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
    // Gives a new string that belongs to the caller, so it is copied into out and then freed with
    // g_free.
    gchar* made = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string out = made;
    g_free(made);
    return out;
}

// A language tag as a Unix locale names it: "en-GB" as "en_GB".
std::string unix_locale(std::string tag) {
    for (char& c : tag) {
        if (c == '-') c = '_';
    }
    return tag;
}

// An array without members cannot show its own type, so the element type is named. It fills the
// properties at the end of every event signal.
GVariant* empty_properties() { return g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0); }

// The result is a floating reference, as from the other functions here that build a variant: the
// container or reply it is put into takes it over, and the caller does not unref it. The strings
// are copied, so the pairs may go afterwards.
GVariant* string_map(const std::vector<std::pair<std::string, std::string>>& pairs) {
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("a{ss}"));
    for (const auto& [k, v] : pairs) g_variant_builder_add(&b, "{ss}", k.c_str(), v.c_str());
    return g_variant_builder_end(&b);
}

// The interfaces an object offers.
std::vector<const char*> interfaces_of(const Object& o) {
    // GetInterfaces, the cache and on_introspect all read this list, so they agree on what an
    // object offers. Each name must also stand in the introspection text, where on_introspect
    // looks it up.
    std::vector<const char*> out{accessible_interface};
    if (o.id == atspi::root_id) out.push_back(application_interface);
    if (o.has_component()) out.push_back(component_interface);
    if (o.has_action()) out.push_back(action_interface);
    if (o.has_text()) out.push_back(text_interface);
    return out;
}

GVariant* interfaces_variant(const Object& o) {
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("as"));
    for (const char* i : interfaces_of(o)) g_variant_builder_add(&b, "s", i);
    return g_variant_builder_end(&b);
}

// A set of states as the bus sends it: two words of 32 states each.
GVariant* states_variant(atspi::States states) {
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("au"));
    // The low word goes first: bit 3 of states stays bit 3 of the first word, and bit 40 becomes
    // bit 8 of the second.
    g_variant_builder_add(&b, "u", static_cast<guint32>(states & 0xffffffffu));
    g_variant_builder_add(&b, "u", static_cast<guint32>(states >> 32));
    return g_variant_builder_end(&b);
}

// The one source for a text's attributes, whether asked by name, as a run or as defaults. The
// language keeps the form it is stored in here, while the Locale property turns it into a Unix
// locale.
std::vector<std::pair<std::string, std::string>> text_attributes(const Object& o) {
    return {{"language", valid(o.locale)}, {"direction", content::direction_name(o.direction)}};
}

}  // namespace

// The state shared by the run loop and the service's thread. What crosses between them is kept
// under the mutex, and the bus, the registrations and the objects belong to the service's thread
// while it runs. event_type and version are set before that thread starts and are not changed
// later, so they need no lock.
struct Accessibility::Service {
    Uint32 event_type = 0;
    std::string version;
    BusThread bus_thread;
    // Made with the service, so that the destructor can cancel a connection attempt that has
    // barely begun. The blocking calls that connect, and the registration call, all take it.
    GCancellable* cancellable = g_cancellable_new();
    // The parsed introspection text. It stays null when connect fails before reaching it, and
    // on_introspect takes its interface descriptions from it.
    GDBusNodeInfo* node = nullptr;
    // Goes from false to true and not back. It is atomic because offered reads it without the
    // mutex; give_up still sets it under the mutex for the sake of invoke_locked.
    std::atomic<bool> given_up{false};

    std::mutex mutex;
    // Handed over by the run loop and not yet taken; under the mutex.
    std::optional<SemanticTree> tree;
    // Words add up until they are taken, since each should be heard, while a newer tree or place
    // replaces the one still waiting.
    std::string said;
    std::optional<atspi::WindowPlace> place;
    // True from the queuing of a wake-up until take_handed_over has emptied the fields above, so
    // many hand-overs share one callback.
    bool invoked = false;
    std::vector<Request> requests;
    // True from the moment the SDL event is due until take_requests is called; requests that
    // arrive in between need no event of their own.
    bool requests_told = false;

    // The service's thread only.
    GDBusConnection* bus = nullptr;
    // GDBus gives no registration the number 0, so 0 means not registered and the destructor skips
    // it.
    guint subtree = 0, cache = 0;
    std::string unique_name;
    // The parent of the root object, learned from the registry's answer to Embed. Until then the
    // pair is an empty name and null_path, the same as null_ref gives.
    std::string desktop_name, desktop_path = null_path;
    gint32 app_id = 0;
    // Set when the registration is sent, not when it is answered, and not cleared, so the app
    // registers at most once.
    bool embedding = false;
    // Both the answers to calls and the signals come from this list. It is read and changed on the
    // service's thread alone, so it has no lock, and a pointer into it holds good for the length
    // of one callback.
    atspi::Objects objects{app_display_name};

    ~Service() {
        // A call under way to a bus that does not answer ends at once.
        g_cancellable_cancel(cancellable);
        // The thread has to be stopped before the lines below, which release the fields it uses
        // from its callbacks.
        bus_thread.stop();
        // Registrations are removed while the connection still exists. A number other than 0
        // implies that bus was set, because connect registers only after it has connected.
        if (subtree != 0) g_dbus_connection_unregister_subtree(bus, subtree);
        if (cache != 0) g_dbus_connection_unregister_object(bus, cache);
        if (bus) {
            // Emitting a signal only queues it, so what still waits is written out before the
            // reference to the connection is dropped.
            g_dbus_connection_flush_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
        }
        if (node) g_dbus_node_info_unref(node);
        g_object_unref(cancellable);
    }

    // An object is named across processes by the bus name of its owner and its path. Only the id
    // is needed, so an object already gone from the list can be named too. The strings are copied
    // into the variant.
    GVariant* ref(std::uint64_t id) const { return g_variant_new("(so)", unique_name.c_str(), path_of(id).c_str()); }
    GVariant* parent_ref(const Object& o) const {
        // parent is a place in the list and negative for an object with none above it here, which
        // then belongs to the desktop.
        if (o.parent >= 0) return ref(objects.parent_of(o).id);
        return g_variant_new("(so)", desktop_name.c_str(), desktop_path.c_str());
    }
    // The answer for no object at all, such as when GetAccessibleAtPoint finds nothing under the
    // point.
    static GVariant* null_ref() { return g_variant_new("(so)", "", null_path); }

    // Every event has the same shape: a detail word, two numbers of which the second is always 0
    // here, one value of any type, and properties that stay empty. The variant any is taken over
    // by the signal. No receiver is named, so the signal goes to whoever listens, and a failure to
    // send is ignored.
    void emit(const char* interface, const char* member, std::uint64_t id, const char* detail, gint32 detail1,
              GVariant* any) {
        g_dbus_connection_emit_signal(bus, nullptr, path_of(id).c_str(), interface, member,
                                      g_variant_new("(siiv@a{sv})", detail, detail1, 0, any, empty_properties()),
                                      nullptr);
    }

    void emit(const atspi::Event& e) {
        using Type = atspi::Event::Type;
        switch (e.type) {
        case Type::child_added:
        case Type::child_removed:
            // The index goes in the first number and the child's reference in the value. For a
            // removal the child may no longer be in the list, which does no harm because ref works
            // from the id.
            emit(object_events, "ChildrenChanged", e.object, e.type == Type::child_added ? "add" : "remove", e.index,
                 ref(e.child));
            break;
        case Type::state_changed:
            // The detail is the state's name and the first number says whether it was gained (1)
            // or lost (0); the value is only a filler.
            emit(object_events, "StateChanged", e.object, atspi::state_name(e.state), e.on ? 1 : 0,
                 g_variant_new_int32(0));
            break;
        case Type::name_changed:
            emit(object_events, "PropertyChange", e.object, "accessible-name", 0, g_variant_new_string(valid(e.text).c_str()));
            break;
        case Type::focus:
            emit(focus_events, "Focus", e.object, "", 0, g_variant_new_int32(0));
            break;
        case Type::announcement:
            // The words are the value, and the first number tells the screen reader how urgent
            // they are.
            emit(object_events, "Announcement", e.object, "", polite, g_variant_new_string(valid(e.text).c_str()));
            break;
        case Type::window_activated:
        case Type::window_deactivated:
            emit(window_events, e.type == Type::window_activated ? "Activate" : "Deactivate", e.object, "", 0,
                 g_variant_new_string(app_display_name));
            break;
        }
    }

    // On the service's thread: what the run loop handed over, told.
    void take_handed_over() {
        std::optional<SemanticTree> now;
        std::optional<atspi::WindowPlace> where;
        std::string words;
        {
            // The lock is held just for the swaps, so the run loop does not wait while the list is
            // updated and signals are sent.
            std::lock_guard<std::mutex> lock(mutex);
            now.swap(tree);
            where.swap(place);
            words.swap(said);
            // Cleared in the same locked section that empties the fields. Whatever is handed over
            // after it queues a new callback, so nothing is left lying.
            invoked = false;
        }
        std::vector<atspi::Event> events;
        // The place is put into the list before the tree, and its events go out first. All signals
        // wait until both are in, so a screen reader that calls back on a signal finds the new
        // state.
        if (where) events = objects.place(*where);
        if (now) {
            std::vector<atspi::Event> changed = objects.update(*now);
            events.insert(events.end(), changed.begin(), changed.end());
        }
        // Once the first screen is there: a screen reader reads the app as soon as it hears of it.
        if (now && !embedding) embed();
        // Comes last, so the words are announced after the changes of the screen they were handed
        // over with.
        if (!words.empty()) events.push_back(atspi::Event::announcement(words));
        for (const atspi::Event& e : events) emit(e);
    }

    // Wakes the service's thread for what was handed over; once until it is taken.
    void invoke_locked() {
        // The caller holds the mutex and must not be on the service's thread. There
        // g_main_context_invoke would run the callback at once, and take_handed_over would wait
        // for the mutex its own thread already holds. From the run loop's thread the callback is
        // queued instead.
        if (invoked || given_up) return;
        invoked = true;
        g_main_context_invoke(
            bus_thread.context(),
            [](gpointer s) {
                static_cast<Service*>(s)->take_handed_over();
                // Runs the callback once; the next hand-over queues another.
                return G_SOURCE_REMOVE;
            },
            this);
    }

    // Called from the method handlers on the service's thread. The request is stored first and the
    // event pushed after the lock is released, so the run loop finds the request when the event
    // reaches it.
    void request(Request r) {
        bool tell = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            requests.push_back(std::move(r));
            // Only the first request since the last take_requests pushes an event: three that
            // arrive before the run loop looks make one event, and it takes all three together.
            tell = !requests_told;
            requests_told = true;
        }
        if (!tell) return;
        // The event carries nothing but its type; the requests themselves are fetched with
        // take_requests.
        SDL_Event e{};
        e.type = event_type;
        SDL_PushEvent(&e);
    }

    // Nothing handed over is taken from now on.
    void give_up() {
        // The lock keeps this from falling between the test and the queuing in invoke_locked.
        std::lock_guard<std::mutex> lock(mutex);
        given_up = true;
    }

    // False with an empty error means that there is nothing to report: no bus to talk to, or the
    // attempt was cancelled.
    bool connect(std::string& error);
    // Registers the app with the registry, which tells screen readers it is there.
    void embed();
    // Receives the registry's answer to embed, on the service's thread.
    void embedded(GAsyncResult* result);
    // The body of the service's thread: it connects, then serves the bus until its loop is ended.
    void run();
};

namespace {

using Service = Accessibility::Service;

// Called from the run loop's thread in start and from the service's thread later. The line is
// built whole and written with one insertion, so that other output is less likely to land in the
// middle of it.
void say(const std::string& why) { std::cerr << std::string(message_prefix) + "no screen reader access: " + why + "\n"; }

// An error that says there is no accessibility bus here: nothing to say.
bool no_such_service(const GError* e) {
    return g_error_matches(e, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
           g_error_matches(e, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER);
}

// Frees the error as well as reading it, so the caller must not use or free e again. A null error
// gives a general wording.
std::string message_of(GError* e) {
    std::string m = e ? e->message : "unknown error";
    if (e) g_error_free(e);
    return m;
}

// Answering uses up the invocation, so a handler answers once and then leaves. The value must be a
// tuple that matches the out arguments of the method's description, which is why even a single
// value stands in brackets.
void return_value(GDBusMethodInvocation* invocation, GVariant* value) {
    g_dbus_method_invocation_return_value(invocation, value);
}

void return_bool(GDBusMethodInvocation* invocation, bool value) {
    return_value(invocation, g_variant_new("(b)", value ? TRUE : FALSE));
}

// Answers the Accessible interface, which every object offers. GDBus refuses a call whose
// arguments do not fit the introspection text, so the formats used to read args here and in the
// handlers below must agree with that text.
void accessible_method(Service& s, const Object& o, std::string_view method, GVariant* args,
                       GDBusMethodInvocation* invocation) {
    const atspi::Objects& all = s.objects;
    if (method == "GetChildAtIndex") {
        gint32 index = 0;
        g_variant_get(args, "(i)", &index);
        // An index outside the children is an error reply and not a null reference: with three
        // children, 0 to 2 are answered and 3 or -1 is refused.
        if (index < 0 || index >= static_cast<gint32>(o.children.size())) {
            g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                                  "no child %d", index);
            return;
        }
        // children holds places in the list, not ids, so the child is looked up first and its
        // reference made from its id.
        return return_value(invocation, g_variant_new("(@(so))", s.ref(all.all()[static_cast<std::size_t>(o.children[static_cast<std::size_t>(index)])].id)));
    }
    if (method == "GetChildren") {
        GVariantBuilder b;
        g_variant_builder_init(&b, G_VARIANT_TYPE("a(so)"));
        for (int c : o.children) g_variant_builder_add_value(&b, s.ref(all.all()[static_cast<std::size_t>(c)].id));
        // g_variant_new ends the builder itself. An object without children gives an empty array,
        // whose type was fixed when the builder was set up.
        return return_value(invocation, g_variant_new("(a(so))", &b));
    }
    // -1 says that there is no parent in the list; the cache gives the same number.
    if (method == "GetIndexInParent") return return_value(invocation, g_variant_new("(i)", o.parent >= 0 ? o.index_in_parent : -1));
    if (method == "GetRelationSet") return return_value(invocation, g_variant_new("(@a(ua(so)))", g_variant_new_array(G_VARIANT_TYPE("(ua(so))"), nullptr, 0)));
    if (method == "GetRole") return return_value(invocation, g_variant_new("(u)", static_cast<guint32>(o.role)));
    if (method == "GetRoleName" || method == "GetLocalizedRoleName")
        return return_value(invocation, g_variant_new("(s)", atspi::role_name(o.role)));
    if (method == "GetState") return return_value(invocation, g_variant_new("(@au)", states_variant(o.states)));
    if (method == "GetAttributes") {
        // A level of 0 and a false current are left out, not sent as values, so an ordinary object
        // has an empty map.
        std::vector<std::pair<std::string, std::string>> a;
        if (o.level > 0) a.emplace_back("level", std::to_string(o.level));
        if (o.current) a.emplace_back("current", "true");
        return return_value(invocation, g_variant_new("(@a{ss})", string_map(a)));
    }
    // The root object stands for the application, whichever object is asked.
    if (method == "GetApplication") return return_value(invocation, g_variant_new("(@(so))", s.ref(atspi::root_id)));
    if (method == "GetInterfaces") return return_value(invocation, g_variant_new("(@as)", interfaces_variant(o)));
    // The name is a string_view, which need not end in a zero byte as %s requires, hence the copy.
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "no method %s",
                                          std::string(method).c_str());
}

// Answers where an object lies and whether it can take the focus. SetExtents, SetPosition,
// SetSize, ScrollTo and ScrollToPoint have no branch: each is described with one boolean as its
// answer, so the false at the end fits them all. A method added with another answer needs a branch
// of its own.
void component_method(Service& s, const Object& o, std::string_view method, GVariant* args,
                      GDBusMethodInvocation* invocation) {
    const atspi::Objects& all = s.objects;
    if (method == "Contains" || method == "GetAccessibleAtPoint") {
        gint32 x = 0, y = 0;
        guint32 coords = 0;
        g_variant_get(args, "(iiu)", &x, &y, &coords);
        // The caller's choice of coordinates is passed on with its point, so the point and the
        // boxes are compared in the same system.
        const auto c = static_cast<atspi::Coords>(coords);
        if (method == "Contains") return return_bool(invocation, all.extents(o, c).contains(x, y));
        const Object* at = all.child_at(o, x, y, c);
        return return_value(invocation, g_variant_new("(@(so))", at ? s.ref(at->id) : Service::null_ref()));
    }
    if (method == "GetExtents" || method == "GetPosition") {
        guint32 coords = 0;
        g_variant_get(args, "(u)", &coords);
        const atspi::Rect r = all.extents(o, static_cast<atspi::Coords>(coords));
        // One rectangle serves both calls but the shapes differ: a position is two separate
        // numbers, while the extents are one structure of four, hence the second pair of brackets.
        if (method == "GetPosition") return return_value(invocation, g_variant_new("(ii)", r.x, r.y));
        return return_value(invocation, g_variant_new("((iiii))", r.x, r.y, r.w, r.h));
    }
    if (method == "GetSize") {
        // The call names no coordinate system, so the window's is used; just the width and height
        // are taken from the result.
        const atspi::Rect r = all.extents(o, atspi::Coords::window);
        return return_value(invocation, g_variant_new("(ii)", r.w, r.h));
    }
    if (method == "GetLayer")
        return return_value(invocation, g_variant_new("(u)", o.id == atspi::window_id ? window_layer : widget_layer));
    if (method == "GetMDIZOrder") return return_value(invocation, g_variant_new("(n)", static_cast<gint16>(0)));
    if (method == "GetAlpha") return return_value(invocation, g_variant_new("(d)", 1.0));
    if (method == "GrabFocus") {
        // A control the keyboard's Tab would reach: the run loop moves the focus there.
        const bool can = (o.states & atspi::bit(atspi::State::focusable)) != 0;
        // Handed on by element number, which is what the run loop gets to find the control. The
        // answer true means that the request is queued, not that the focus has already moved.
        if (can) s.request({Accessibility::Request::Type::focus, "", o.element});
        return return_bool(invocation, can);
    }
    // The window's place is the desktop's and the app's own; nothing scrolls on request.
    return_bool(invocation, false);
}

void action_method(Service& s, const Object& o, std::string_view method, GVariant* args,
                   GDBusMethodInvocation* invocation) {
    // Handled before the index is read, because it is the one method of this interface without an
    // argument; the others all take a single index.
    if (method == "GetActions") {
        GVariantBuilder b;
        g_variant_builder_init(&b, G_VARIANT_TYPE("a(sss)"));
        if (o.has_action()) g_variant_builder_add(&b, "(sss)", action_name, "", "");
        return return_value(invocation, g_variant_new("(a(sss))", &b));
    }
    gint32 index = 0;
    g_variant_get(args, "(i)", &index);
    // There is one action at most, so 0 is the only index that can be known, and only on an object
    // that has an action.
    const bool known = o.has_action() && index == 0;
    if (method == "DoAction") {
        // A greyed control is not pressed; an active one is tapped by the run
        // loop only while it is active, as a finger would.
        const bool enabled = known && (o.states & atspi::bit(atspi::State::enabled)) != 0;
        // Carries the control's activates text for the run loop to act on. The reply goes out at
        // once, so true means queued and not yet carried out.
        if (enabled) s.request({Accessibility::Request::Type::activate, o.activates, 0});
        return return_bool(invocation, enabled);
    }
    // GetDescription and GetKeyBinding share this path and get an empty text, as GetActions also
    // gives them. An unknown index gets an empty text too, not an error.
    const char* text = method == "GetName" || method == "GetLocalizedName" ? action_name : "";
    return_value(invocation, g_variant_new("(s)", known ? text : ""));
}

// Answers about the text of an object, which is its name. The methods without a branch set the
// caret, change a selection or scroll; each is described with one boolean as its answer, so the
// false at the end serves them all.
void text_method(const Service& s, const Object& o, std::string_view method, GVariant* args,
                 GDBusMethodInvocation* invocation) {
    // Made valid before anything is counted, so offsets refer to the very text that is sent.
    // CharacterCount in on_get counts the same way, and the two must stay alike.
    const std::string text = valid(o.name);
    const int count = atspi::character_count(text);
    // The shared answer of the calls that pick out a piece of text: the piece, then the start and
    // end offsets it covers.
    auto range_reply = [&](atspi::TextRange r) {
        return_value(invocation, g_variant_new("(sii)", atspi::characters(text, r.start, r.end).c_str(), r.start, r.end));
    };
    if (method == "GetText") {
        gint32 start = 0, end = 0;
        g_variant_get(args, "(ii)", &start, &end);
        return return_value(invocation, g_variant_new("(s)", atspi::characters(text, start, end).c_str()));
    }
    if (method == "GetStringAtOffset") {
        gint32 offset = 0;
        guint32 granularity = 0;
        g_variant_get(args, "(iu)", &offset, &granularity);
        return range_reply(atspi::text_at(text, offset, static_cast<atspi::Granularity>(granularity)));
    }
    if (method == "GetTextBeforeOffset" || method == "GetTextAtOffset" || method == "GetTextAfterOffset") {
        gint32 offset = 0;
        guint32 boundary = 0;
        g_variant_get(args, "(iu)", &offset, &boundary);
        // The three calls differ only in this step: -1 for the piece before the one at the offset,
        // 0 for that piece itself, 1 for the one after.
        const int step = method == "GetTextBeforeOffset" ? -1 : method == "GetTextAtOffset" ? 0 : 1;
        return range_reply(atspi::text_around(text, offset, static_cast<atspi::Boundary>(boundary), step));
    }
    if (method == "GetCharacterAtOffset") {
        gint32 offset = 0;
        g_variant_get(args, "(i)", &offset);
        return return_value(invocation, g_variant_new("(i)", static_cast<gint32>(atspi::character_at(text, offset))));
    }
    if (method == "GetAttributeValue") {
        gint32 offset = 0;
        const gchar* name = nullptr;
        // The & makes name point into args instead of being a copy, so it is not freed and must
        // not be kept after the call.
        g_variant_get(args, "(i&s)", &offset, &name);
        std::string value;
        // A name that is neither language nor direction leaves value empty, and the empty text is
        // the answer.
        for (const auto& [k, v] : text_attributes(o)) {
            if (k == name) value = v;
        }
        return return_value(invocation, g_variant_new("(s)", value.c_str()));
    }
    // One run of attributes over the whole text: its language and direction.
    if (method == "GetAttributes" || method == "GetAttributeRun")
        return return_value(invocation, g_variant_new("(@a{ss}ii)", string_map(text_attributes(o)), 0, count));
    // The defaults equal the attributes of the run, since the whole text has one language and one
    // direction. That is also why no offset is read for the calls above: the run is always 0 to
    // count.
    if (method == "GetDefaultAttributes" || method == "GetDefaultAttributeSet")
        return return_value(invocation, g_variant_new("(@a{ss})", string_map(text_attributes(o))));
    // Where the text lies is known by its paragraph's box only.
    if (method == "GetCharacterExtents" || method == "GetRangeExtents") {
        guint32 coords = 0;
        // The two calls have different arguments, an offset or a range before the coordinates, so
        // each needs its own format. The offsets are read just to get past them.
        if (method == "GetCharacterExtents") {
            gint32 offset = 0;
            g_variant_get(args, "(iu)", &offset, &coords);
        } else {
            gint32 start = 0, end = 0;
            g_variant_get(args, "(iiu)", &start, &end, &coords);
        }
        const atspi::Rect r = s.objects.extents(o, static_cast<atspi::Coords>(coords));
        return return_value(invocation, g_variant_new("(iiii)", r.x, r.y, r.w, r.h));
    }
    if (method == "GetOffsetAtPoint") {
        gint32 x = 0, y = 0;
        guint32 coords = 0;
        g_variant_get(args, "(iiu)", &x, &y, &coords);
        // A point inside the box cannot be tied to one character, so it gives the start of the
        // text, 0; a point outside gives -1.
        const bool inside = s.objects.extents(o, static_cast<atspi::Coords>(coords)).contains(x, y);
        return return_value(invocation, g_variant_new("(i)", inside ? 0 : -1));
    }
    // There are no selections, so GetSelection answers the empty range 0 to 0 whichever number is
    // asked for.
    if (method == "GetNSelections") return return_value(invocation, g_variant_new("(i)", 0));
    if (method == "GetSelection") return return_value(invocation, g_variant_new("(ii)", 0, 0));
    if (method == "GetBoundedRanges")
        return return_value(invocation, g_variant_new("(@a(iisv))", g_variant_new_array(G_VARIANT_TYPE("(iisv)"), nullptr, 0)));
    // The text is read only: no caret, no selection, nothing scrolls.
    return_bool(invocation, false);
}

// The entry for method calls to every object in the subtree. The path is looked up anew on each
// call because a new tree may have replaced the object since the screen reader learned of it.
void on_method(GDBusConnection*, const gchar*, const gchar* path, const gchar* interface, const gchar* method,
               GVariant* args, GDBusMethodInvocation* invocation, gpointer data) {
    auto& s = *static_cast<Service*>(data);
    const std::optional<std::uint64_t> id = id_of(path);
    const Object* o = id ? s.objects.find(*id) : nullptr;
    const std::string_view i = interface, m = method;
    if (!o) {
        // An object gone with an earlier screen says so when asked its states.
        if (i == accessible_interface && m == "GetState")
            return return_value(invocation, g_variant_new("(@au)", states_variant(atspi::bit(atspi::State::defunct))));
        // Apart from GetState, whatever is asked of an object that is gone gets this error, as
        // does a path that id_of cannot read.
        return g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT,
                                                     "%s is gone", path);
    }
    if (i == accessible_interface) return accessible_method(s, *o, m, args, invocation);
    if (i == component_interface) return component_method(s, *o, m, args, invocation);
    if (i == action_interface) return action_method(s, *o, m, args, invocation);
    if (i == text_interface) return text_method(s, *o, m, args, invocation);
    if (i == application_interface && m == "GetLocale")
        return return_value(invocation, g_variant_new("(s)", unix_locale(valid(s.objects.language())).c_str()));
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "no method %s", method);
}

// Reads one property. GDBus expects either a value or null with error set, so a property that
// matches nothing must reach the end, where the error is made.
GVariant* on_get(GDBusConnection*, const gchar*, const gchar* path, const gchar* interface, const gchar* property,
                 GError** error, gpointer data) {
    const auto& s = *static_cast<Service*>(data);
    const std::optional<std::uint64_t> id = id_of(path);
    const Object* o = id ? s.objects.find(*id) : nullptr;
    const std::string_view i = interface, p = property;
    if (o && i == accessible_interface) {
        if (p == "Name") return g_variant_new_string(valid(o->name).c_str());
        if (p == "Description") return g_variant_new_string("");
        // For the root this is the desktop's reference, which changes from the null one once the
        // registry has answered.
        if (p == "Parent") return s.parent_ref(*o);
        if (p == "ChildCount") return g_variant_new_int32(static_cast<gint32>(o->children.size()));
        // Given in the form of a Unix locale, with an underscore; the language among the text
        // attributes keeps its dash.
        if (p == "Locale") return g_variant_new_string(unix_locale(valid(o->locale)).c_str());
        if (p == "AccessibleId") return g_variant_new_string(o->activates.c_str());
    }
    if (o && i == application_interface) {
        if (p == "ToolkitName") return g_variant_new_string(toolkit_name);
        if (p == "Version") return g_variant_new_string(s.version.c_str());
        if (p == "AtspiVersion") return g_variant_new_string(atspi_version);
        if (p == "Id") return g_variant_new_int32(s.app_id);
    }
    if (o && i == action_interface && p == "NActions") return g_variant_new_int32(o->has_action() ? 1 : 0);
    if (o && i == text_interface) {
        // Counts characters, not bytes, of the text after valid, so it agrees with the offsets
        // that text_method takes and gives.
        if (p == "CharacterCount") return g_variant_new_int32(atspi::character_count(valid(o->name)));
        if (p == "CaretOffset") return g_variant_new_int32(0);
    }
    // Tells a missing object from a live one that lacks the property, so a screen reader can drop
    // the first.
    g_set_error(error, G_DBUS_ERROR, o ? G_DBUS_ERROR_UNKNOWN_PROPERTY : G_DBUS_ERROR_UNKNOWN_OBJECT,
                "no property %s of %s", property, path);
    return nullptr;
}

// The registry sets the application's Id as it registers it.
gboolean on_set(GDBusConnection*, const gchar*, const gchar* path, const gchar* interface, const gchar* property,
                GVariant* value, GError** error, gpointer data) {
    auto& s = *static_cast<Service*>(data);
    // Only the Id of the root can be written. An unreadable path gives no id and so does not equal
    // root_id, and the type is tested before the number is taken out.
    if (id_of(path) == atspi::root_id && std::string_view(interface) == application_interface &&
        std::string_view(property) == "Id" && g_variant_is_of_type(value, G_VARIANT_TYPE_INT32)) {
        s.app_id = g_variant_get_int32(value);
        return TRUE;
    }
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_PROPERTY_READ_ONLY, "%s is read only", property);
    return FALSE;
}

// One set of handlers serves the interfaces of every object in the subtree; on_method and on_get
// choose by interface name.
const GDBusInterfaceVTable interface_vtable = {on_method, on_get, on_set, {nullptr}};

// Every object at once, for a screen reader that reads them in bulk: each
// as its own calls would tell it.
void on_cache_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant*,
                     GDBusMethodInvocation* invocation, gpointer data) {
    const auto& s = *static_cast<Service*>(data);
    if (std::string_view(method) != "GetItems") {
        return g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                                     "no method %s", method);
    }
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("a((so)(so)(so)iiassusau)"));
    // Sends the objects in list order with their parents by reference. An empty list still gives
    // an array of the right type, as the builder was told it.
    for (const Object& o : s.objects.all()) {
        // The parts marked @ are ready variants and the others plain values, so the arguments must
        // keep the order of the format: object, application, parent, index, number of children,
        // interfaces, name, role, description, states.
        g_variant_builder_add(&b, "(@(so)@(so)@(so)ii@assu@s@au)", s.ref(o.id), s.ref(atspi::root_id), s.parent_ref(o),
                              o.parent >= 0 ? o.index_in_parent : -1, static_cast<gint32>(o.children.size()),
                              interfaces_variant(o), valid(o.name).c_str(), static_cast<guint32>(o.role),
                              g_variant_new_string(""), states_variant(o.states));
    }
    return_value(invocation, g_variant_new("(a((so)(so)(so)iiassusau))", &b));
}

// The cache interface describes no properties, so it needs no handlers to get or set them.
const GDBusInterfaceVTable cache_vtable = {on_cache_method, nullptr, nullptr, {nullptr}};

// The interfaces of the object a node of the subtree names (the
// accessible's alone for one that is gone).
GDBusInterfaceInfo** on_introspect(GDBusConnection*, const gchar*, const gchar*, const gchar* node, gpointer data) {
    const auto& s = *static_cast<Service*>(data);
    // GDBus passes no node when the top of the subtree itself is asked about. No object lives
    // there, so it offers no interfaces.
    if (!node) return nullptr;
    // The node is only the last part of a path; putting the prefix back lets id_of apply the same
    // checks as for a call.
    const std::optional<std::uint64_t> id = id_of(std::string(object_prefix) + "/" + node);
    const Object* o = id ? s.objects.find(*id) : nullptr;
    GPtrArray* infos = g_ptr_array_new();
    // GDBus drops one reference on each description and frees the array, so every entry gets a
    // reference of its own and the service keeps its node.
    for (const char* name : o ? interfaces_of(*o) : std::vector<const char*>{accessible_interface})
        g_ptr_array_add(infos, g_dbus_interface_info_ref(g_dbus_node_info_lookup_interface(s.node, name)));
    g_ptr_array_add(infos, nullptr);
    // FALSE frees the wrapper but keeps the array of pointers, which passes to GDBus. The null
    // added before it marks the end.
    return reinterpret_cast<GDBusInterfaceInfo**>(g_ptr_array_free(infos, FALSE));
}

// Lists the children of the subtree by the last part of their paths, not by whole paths. GDBus
// frees the array and its strings, hence the copies.
gchar** on_enumerate(GDBusConnection*, const gchar*, const gchar*, gpointer data) {
    const auto& s = *static_cast<Service*>(data);
    GPtrArray* names = g_ptr_array_new();
    for (const Object& o : s.objects.all())
        g_ptr_array_add(names, g_strdup(o.id == atspi::root_id ? "root" : std::to_string(o.id).c_str()));
    g_ptr_array_add(names, nullptr);
    return reinterpret_cast<gchar**>(g_ptr_array_free(names, FALSE));
}

// Called before a method or property handler runs. What is put in out_data reaches that handler as
// its data: the Service for every node, since the handler finds the object from the path.
const GDBusInterfaceVTable* on_dispatch(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                        gpointer* out_data, gpointer data) {
    *out_data = data;
    return &interface_vtable;
}

const GDBusSubtreeVTable subtree_vtable = {on_enumerate, on_introspect, on_dispatch, {nullptr}};

// The accessibility bus's address: AT_SPI_BUS_ADDRESS, else the session
// bus's answer; empty, quietly, when the session has no accessibility bus.
std::string accessibility_bus_address(GCancellable* cancellable, std::string& error) {
    const char* given = g_getenv("AT_SPI_BUS_ADDRESS");
    // An address given this way is used without asking the session bus; a variable that is set but
    // empty counts as not set.
    if (given && *given) return given;
    const std::string session = session_bus_address();
    if (session.empty()) return "";
    GError* e = nullptr;
    // A connection of its own for one question, released at the end. The message bus flag makes it
    // greet the bus, without which the bus would not pass on its calls.
    GDBusConnection* c = g_dbus_connection_new_for_address_sync(
        session.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, cancellable, &e);
    if (!c) {
        error = "the session bus cannot be reached (" + message_of(e) + ")";
        return "";
    }
    g_dbus_connection_set_exit_on_close(c, FALSE);
    // The reply type is given so that an answer of another shape comes back as an error, and the
    // format used to read it below is sure to fit.
    GVariant* reply = g_dbus_connection_call_sync(c, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                                  nullptr, G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE,
                                                  bus_call_timeout_ms, cancellable, &e);
    std::string address;
    if (reply) {
        const gchar* a = nullptr;
        g_variant_get(reply, "(&s)", &a);
        // a points into the reply, so it is copied before the reply is released.
        address = a;
        g_variant_unref(reply);
    } else if (!no_such_service(e) && !g_error_matches(e, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        error = "the session bus gives no accessibility bus (" + message_of(e) + ")";
        // message_of has freed the error; clearing the pointer keeps the line below from freeing
        // it a second time. A quiet failure skips this branch and is freed there.
        e = nullptr;
    }
    if (e) g_error_free(e);
    g_object_unref(c);
    return address;
}

}  // namespace

// Goes step by step and leaves what it has made in the fields, even when a later step fails: the
// destructor releases whatever is there.
bool Service::connect(std::string& error) {
    const std::string address = accessibility_bus_address(cancellable, error);
    if (address.empty()) return false;
    GError* e = nullptr;
    bus = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, cancellable, &e);
    if (!bus) {
        // A cancelled attempt means that the app is closing, so it is not reported. Either branch
        // frees the error once, the first through message_of.
        if (!g_error_matches(e, G_IO_ERROR, G_IO_ERROR_CANCELLED))
            error = "the accessibility bus cannot be reached (" + message_of(e) + ")";
        else
            g_error_free(e);
        return false;
    }
    // The app goes on when the bus goes away.
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    // The name the bus gave this connection. Every reference to an object carries it, so it must
    // be known before the objects are offered.
    unique_name = g_dbus_connection_get_unique_name(bus);
    node = g_dbus_node_info_new_for_xml(introspection, &e);
    if (node) {
        // The flag lets calls through to paths that on_enumerate does not list. Without it GDBus
        // would itself refuse a call to an object of an earlier screen, and on_method could not
        // answer that it is defunct.
        subtree = g_dbus_connection_register_subtree(bus, object_prefix, &subtree_vtable,
                                                     G_DBUS_SUBTREE_FLAGS_DISPATCH_TO_UNENUMERATED_NODES, this,
                                                     nullptr, &e);
    }
    // Each step runs only if the one before it worked, so e holds one error at most when it is
    // reported below.
    if (subtree != 0) {
        cache = g_dbus_connection_register_object(bus, cache_path, g_dbus_node_info_lookup_interface(node, cache_interface),
                                                  &cache_vtable, this, nullptr, &e);
    }
    if (!node || subtree == 0 || cache == 0) {
        error = "the app's objects cannot be offered (" + message_of(e) + ")";
        return false;
    }
    return true;
}

void Service::embed() {
    // Set before the call is sent, so that another tree arriving while the registry has not yet
    // answered does not register the app again.
    embedding = true;
    // The registry sets the app's Id before it answers: it is answered by
    // this thread's loop, so the call waits there, not here.
    g_dbus_connection_call(
        bus, registry_name, root_path, "org.a11y.atspi.Socket", "Embed",
        g_variant_new("((so))", unique_name.c_str(), root_path), G_VARIANT_TYPE("((so))"), G_DBUS_CALL_FLAGS_NONE,
        bus_call_timeout_ms, cancellable,
        [](GObject*, GAsyncResult* result, gpointer self) { static_cast<Service*>(self)->embedded(result); }, this);
}

void Service::embedded(GAsyncResult* result) {
    GError* e = nullptr;
    // Called on success and failure alike, as it collects the result; a null reply comes with e
    // set.
    GVariant* reply = g_dbus_connection_call_finish(bus, result, &e);
    if (!reply) {
        // Cancelling comes from the destructor, so the service is ending: nothing is reported and
        // the loop is left to be stopped there.
        if (g_error_matches(e, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return g_error_free(e);
        say("the accessibility registry does not answer (" + message_of(e) + ")");
        // Without a registration no screen reader would learn of the app, so hand-overs are
        // refused first and then the loop is ended, which lets run return. The connection stays
        // until the destructor.
        give_up();
        g_main_loop_quit(bus_thread.loop());
        return;
    }
    const gchar* name = nullptr;
    const gchar* path = nullptr;
    // Both pointers refer to memory inside the reply, so they are copied into the fields before it
    // is released.
    g_variant_get(reply, "((&s&o))", &name, &path);
    desktop_name = name;
    desktop_path = path;
    g_variant_unref(reply);
}

void Service::run() {
    std::string error;
    if (connect(error)) {
        // Does not return until the loop is ended, by the destructor or by a registration that
        // failed.
        bus_thread.run();
    } else {
        // From here offered is false and hand-overs are no longer queued. The reason is printed
        // only if there is one, so a desktop without an accessibility bus stays quiet.
        give_up();
        if (!error.empty()) say(error);
    }
}

Accessibility::Accessibility(std::unique_ptr<Service> service) : service_(std::move(service)) {}

// Defined here, where Service is a complete type, because destroying the unique_ptr has to call
// its destructor.
Accessibility::~Accessibility() = default;

// Returns null when there is clearly no bus or no SDL event number is left. The connection itself
// is made on the new thread, so a failure there does not show here but later, through offered.
std::unique_ptr<Accessibility> Accessibility::start(std::string version) {
    const char* given = g_getenv("AT_SPI_BUS_ADDRESS");
    if ((!given || !*given) && session_bus_address().empty()) return nullptr;
    auto s = std::make_unique<Service>();
    s->event_type = SDL_RegisterEvents(1);
    // SDL reports that its user event numbers are used up with the largest Uint32, which is -1
    // cast to that type.
    if (s->event_type == static_cast<Uint32>(-1)) {
        say("no SDL event left for a screen reader's requests");
        return nullptr;
    }
    s->version = std::move(version);
    // The thread keeps a plain pointer, which stays good when s is moved below because only the
    // ownership moves, not the Service. Its destructor stops the thread.
    Service* raw = s.get();
    s->bus_thread.start([raw] { raw->run(); });
    return std::unique_ptr<Accessibility>(new Accessibility(std::move(s)));
}

// Called by the run loop. A null tree means that the screen has not changed and leaves one still
// waiting in place; empty words add nothing.
void Accessibility::show(const SemanticTree* tree, std::string said) {
    std::lock_guard<std::mutex> lock(service_->mutex);
    // Copied, so the caller may change its tree at once. One not yet taken is replaced, and the
    // service then goes straight to the newest screen.
    if (tree) service_->tree = *tree;
    // Words still waiting are joined into one announcement: "Saved" followed by "Page 2" is told
    // as "Saved. Page 2".
    if (!said.empty()) service_->said += (service_->said.empty() ? "" : ". ") + said;
    service_->invoke_locked();
}

void Accessibility::place(const atspi::WindowPlace& place) {
    std::lock_guard<std::mutex> lock(service_->mutex);
    service_->place = place;
    service_->invoke_locked();
}

// True from the start, also while the connection is still being made; it turns false for good once
// connecting or registering fails.
bool Accessibility::offered() const { return !service_->given_up; }

// Lets the run loop recognise the event that request pushes; take_requests is what it should then
// call.
bool Accessibility::owns(const SDL_Event& e) const { return e.type == service_->event_type; }

std::vector<Accessibility::Request> Accessibility::take_requests() {
    std::lock_guard<std::mutex> lock(service_->mutex);
    std::vector<Request> out;
    // Emptying the queue and clearing the flag happen under one lock, so a request that comes just
    // after pushes a new event. Without the clearing no further event would be pushed.
    out.swap(service_->requests);
    service_->requests_told = false;
    return out;
}

}  // namespace app
