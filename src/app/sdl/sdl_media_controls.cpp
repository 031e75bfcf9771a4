/*
 * Offers the app as a media player on the session bus, with two threads meeting in one service
 * object. Starting connects, registers both interfaces on one object path, takes a bus name and
 * only then sets the answering thread going. State flows out: the run loop stores a copy under a
 * mutex and queues an announcement, and the service's thread compares that copy with what it last
 * told and signals the difference. Commands flow in: a bus call becomes an SDL user event carrying
 * a key code, which the run loop turns back into a key.
 */
#include "app/sdl/sdl_media_controls.h"

#include <unistd.h>

#include <mutex>
#include <string_view>

#include <gio/gio.h>

#include "app/sdl/sdl_session_bus.h"

namespace app {

namespace {

// The media-player interface fixes this path and both interface names, so controllers look for
// exactly these strings.
constexpr const char* object_path = "/org/mpris/MediaPlayer2";
constexpr const char* root_interface = "org.mpris.MediaPlayer2";
constexpr const char* player_interface = "org.mpris.MediaPlayer2.Player";
// The bus name; a second copy of the app adds an instance of its own.
constexpr const char* bus_name_base = "org.mpris.MediaPlayer2.hadith_reader";
// The desktop file the desktop names the app by.
constexpr const char* desktop_entry = "hadith-reader";
// How long a call to the bus itself (owning the name) may take.
constexpr int bus_call_timeout_ms = 2000;

// The property types here must match the variants the getters build, and the two interfaces are
// the ones that start registers by index.
constexpr const char* introspection = R"(<node>
  <interface name="org.mpris.MediaPlayer2">
    <method name="Raise"/>
    <method name="Quit"/>
    <property name="CanQuit" type="b" access="read"/>
    <property name="CanRaise" type="b" access="read"/>
    <property name="HasTrackList" type="b" access="read"/>
    <property name="Identity" type="s" access="read"/>
    <property name="DesktopEntry" type="s" access="read"/>
    <property name="SupportedUriSchemes" type="as" access="read"/>
    <property name="SupportedMimeTypes" type="as" access="read"/>
  </interface>
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="Next"/>
    <method name="Previous"/>
    <method name="Pause"/>
    <method name="PlayPause"/>
    <method name="Stop"/>
    <method name="Play"/>
    <method name="Seek"><arg direction="in" name="Offset" type="x"/></method>
    <method name="SetPosition">
      <arg direction="in" name="TrackId" type="o"/>
      <arg direction="in" name="Position" type="x"/>
    </method>
    <method name="OpenUri"><arg direction="in" name="Uri" type="s"/></method>
    <signal name="Seeked"><arg name="Position" type="x"/></signal>
    <property name="PlaybackStatus" type="s" access="read"/>
    <property name="Rate" type="d" access="read"/>
    <property name="Metadata" type="a{sv}" access="read"/>
    <property name="MinimumRate" type="d" access="read"/>
    <property name="MaximumRate" type="d" access="read"/>
    <property name="CanGoNext" type="b" access="read"/>
    <property name="CanGoPrevious" type="b" access="read"/>
    <property name="CanPlay" type="b" access="read"/>
    <property name="CanPause" type="b" access="read"/>
    <property name="CanSeek" type="b" access="read"/>
    <property name="CanControl" type="b" access="read"/>
  </interface>
</node>)";

// The player's commands, each the bar control it taps.
struct Command {
    // Compared with the method name exactly as it comes over the bus, so its spelling must match
    // the introspection text.
    std::string_view method;
    platform::Key key;
};
// Read in both directions: by method name when a call arrives, by key code when the event reaches
// the run loop. Seek, SetPosition and OpenUri have no row, so they push no event.
constexpr Command commands[] = {
    {"Play", platform::Key::play},
    {"Pause", platform::Key::pause},
    {"PlayPause", platform::Key::play_pause},
    {"Stop", platform::Key::stop},
    {"Previous", platform::Key::previous_segment},
    {"Next", platform::Key::next_segment},
};

// The player's properties that follow the app's state, each from its field.
struct Flag {
    const char* property;
    // A pointer to member, so one loop can read whichever flag a property stands for out of any
    // state, the old one or the new.
    bool MediaState::*field;
};
constexpr Flag flags[] = {
    {"CanPlay", &MediaState::can_play},
    {"CanPause", &MediaState::can_pause},
    {"CanGoPrevious", &MediaState::can_previous},
    {"CanGoNext", &MediaState::can_next},
};

const char* status_name(MediaState::Status s) {
    switch (s) {
    case MediaState::Status::playing:
        return "Playing";
    case MediaState::Status::paused:
        return "Paused";
    case MediaState::Status::stopped:
        break;
    }
    return "Stopped";
}

// The title and the edition while something recites or is paused; no track
// while stopped.
GVariant* metadata(const MediaState& m) {
    // The result is a floating variant, as with the other property builders: whoever receives it
    // takes the reference over or sinks it.
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("a{sv}"));
    if (m.hadith == 0) {
        g_variant_builder_add(&b, "{sv}", "mpris:trackid",
                              g_variant_new_object_path("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
        return g_variant_builder_end(&b);
    }
    // Each hadith gets its own track id, so a change of hadith shows as a change of track: number
    // 12 gives /org/hadith_reader/hadith/12. The id must be a valid object path, which allows
    // letters, digits and underscores but no hyphen.
    const std::string track = "/org/hadith_reader/hadith/" + std::to_string(m.hadith);
    g_variant_builder_add(&b, "{sv}", "mpris:trackid", g_variant_new_object_path(track.c_str()));
    g_variant_builder_add(&b, "{sv}", "xesam:title", g_variant_new_string(m.title.c_str()));
    g_variant_builder_add(&b, "{sv}", "xesam:album", g_variant_new_string(m.edition.c_str()));
    // The artist is a list of strings in this metadata, even for one entry; the length -1 means
    // that the null pointer ends the list.
    const gchar* artists[] = {m.edition.c_str(), nullptr};
    g_variant_builder_add(&b, "{sv}", "xesam:artist", g_variant_new_strv(artists, -1));
    return g_variant_builder_end(&b);
}

// A property of the player that follows the state; null for any other.
GVariant* player_property(const MediaState& m, std::string_view name) {
    if (name == "PlaybackStatus") return g_variant_new_string(status_name(m.status));
    if (name == "Metadata") return metadata(m);
    for (const Flag& f : flags) {
        if (name == f.property) return g_variant_new_boolean(m.*f.field);
    }
    return nullptr;
}

// Answers the properties that never change while the app runs. Null means the name is not among
// them, and the getter then looks at the app's state. Any interface other than the root one is
// taken to be the player's.
GVariant* fixed_property(std::string_view interface, std::string_view name) {
    if (interface == root_interface) {
        if (name == "CanQuit" || name == "CanRaise" || name == "HasTrackList") return g_variant_new_boolean(FALSE);
        if (name == "Identity") return g_variant_new_string(app_display_name);
        if (name == "DesktopEntry") return g_variant_new_string(desktop_entry);
        if (name == "SupportedUriSchemes" || name == "SupportedMimeTypes") return g_variant_new_strv(nullptr, 0);
        return nullptr;
    }
    // Lowest and highest rate both equal the current one, which tells controllers that the speed
    // cannot be changed.
    if (name == "Rate" || name == "MinimumRate" || name == "MaximumRate") return g_variant_new_double(1.0);
    // A recitation plays from its start; the bar has no seeking.
    if (name == "CanSeek") return g_variant_new_boolean(FALSE);
    if (name == "CanControl") return g_variant_new_boolean(TRUE);
    return nullptr;
}

}  // namespace

// What the bus callbacks get as their user data, so it must stay at one address from registration
// until it is unregistered. The fields without a note on threads are set before the thread starts
// and only read afterwards.
struct MediaControls::Service {
    Uint32 event_type = 0;
    std::string name;
    BusThread bus_thread;
    GDBusConnection* connection = nullptr;
    GDBusNodeInfo* node = nullptr;
    // Registration ids; 0 means not registered, which is how the destructor copes with a start
    // that gave up halfway.
    guint objects[2] = {0, 0};

    std::mutex mutex;
    // The app's state as last handed over; under the mutex.
    MediaState shown;
    // What the desktop was last told; the service's thread only.
    MediaState told;

    ~Service() {
        // The thread ends first, so that no call or announcement is running while the objects and
        // the connection under it are taken away.
        bus_thread.stop();
        for (guint id : objects) {
            if (id != 0) g_dbus_connection_unregister_object(connection, id);
        }
        if (connection) {
            // Signals are only queued when emitted; the flush sends those still waiting before the
            // connection is let go.
            g_dbus_connection_flush_sync(connection, nullptr, nullptr);
            g_object_unref(connection);
        }
        if (node) g_dbus_node_info_unref(node);
    }

    // Returns a copy, so the lock is held only for the copying and never while variants are built
    // or sent.
    MediaState state() {
        std::lock_guard<std::mutex> lock(mutex);
        return shown;
    }

    // On the service's thread: tells the desktop the properties that changed
    // since it was last told.
    void announce() {
        const MediaState now = state();
        GVariantBuilder changed;
        g_variant_builder_init(&changed, G_VARIANT_TYPE("a{sv}"));
        bool any = false;
        // Each name here must be one that player_property knows, since a null result would go
        // straight into the calls below.
        for (const char* p : {"PlaybackStatus", "Metadata", "CanPlay", "CanPause", "CanGoPrevious", "CanGoNext"}) {
            GVariant* before = player_property(told, p);
            GVariant* after = player_property(now, p);
            // Sinking turns the floating references into owned ones. The builder then adds a
            // reference of its own to the new value, and the two unrefs below balance whether or
            // not the value was added.
            g_variant_ref_sink(before);
            g_variant_ref_sink(after);
            if (!g_variant_equal(before, after)) {
                g_variant_builder_add(&changed, "{sv}", p, after);
                any = true;
            }
            g_variant_unref(before);
            g_variant_unref(after);
        }
        // Several states handed over in quick succession may be announced as one: the first
        // announcement tells the newest state, and the later ones find nothing changed.
        told = now;
        if (!any) {
            // A builder that is not handed to g_variant_new has to be cleared here, or what it
            // holds would leak.
            g_variant_builder_clear(&changed);
            return;
        }
        // The null destination broadcasts the signal. The null in the last place stands for an
        // empty list of invalidated properties, as each changed one is sent with its value.
        g_dbus_connection_emit_signal(connection, nullptr, object_path, "org.freedesktop.DBus.Properties",
                                      "PropertiesChanged",
                                      g_variant_new("(sa{sv}as)", player_interface, &changed, nullptr), nullptr);
    }

    // Owns the app's bus name, or its instance name when another copy of
    // the app has that one.
    bool own_name(std::string& error) {
        // For process 4321 the second try ends in ".instance4321". It is reached only when the bus
        // answers that the first name is taken; a call that fails ends the search with its error.
        for (const std::string& wanted : {std::string(bus_name_base),
                                          std::string(bus_name_base) + ".instance" + std::to_string(getpid())}) {
            GError* e = nullptr;
            // Without this flag the bus would put the app in a queue for a taken name instead of
            // refusing at once.
            constexpr guint32 do_not_queue = 4;
            GVariant* reply = g_dbus_connection_call_sync(
                connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                g_variant_new("(su)", wanted.c_str(), do_not_queue), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
                bus_call_timeout_ms, nullptr, &e);
            if (!reply) {
                error = e->message;
                g_error_free(e);
                return false;
            }
            guint32 answer = 0;
            g_variant_get(reply, "(u)", &answer);
            g_variant_unref(reply);
            constexpr guint32 primary_owner = 1, already_owner = 4;
            if (answer == primary_owner || answer == already_owner) {
                name = wanted;
                return true;
            }
        }
        error = std::string("the name ") + bus_name_base + " and its instance name are taken";
        return false;
    }
};

namespace {

using Service = MediaControls::Service;

// Runs on the service's thread and touches no app state: SDL_PushEvent may be called from any
// thread, and the key travels as the event's code.
void on_method(GDBusConnection*, const gchar*, const gchar*, const gchar* interface, const gchar* method,
               GVariant*, GDBusMethodInvocation* invocation, gpointer data) {
    auto* s = static_cast<Service*>(data);
    if (std::string_view(interface) == player_interface) {
        for (const Command& c : commands) {
            if (c.method != method) continue;
            SDL_Event e{};
            e.type = s->event_type;
            e.user.code = static_cast<Sint32>(c.key);
            SDL_PushEvent(&e);
        }
    }
    // Raise and Quit are offered by neither flag, and seeking by none:
    // those calls, as a command whose control is not active, do nothing.
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

// Returning null requires the error to be set, which the last check does for a name neither lookup
// knows.
GVariant* on_get(GDBusConnection*, const gchar*, const gchar*, const gchar* interface, const gchar* property,
                 GError** error, gpointer data) {
    auto* s = static_cast<Service*>(data);
    GVariant* v = fixed_property(interface, property);
    if (!v && std::string_view(interface) == player_interface) v = player_property(s->state(), property);
    if (!v) g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", property);
    return v;
}

// The null third entry is the property setter; every property is declared read-only, so none is
// needed.
const GDBusInterfaceVTable vtable = {on_method, on_get, nullptr, {nullptr}};

// Runs once for each state handed over; G_SOURCE_REMOVE keeps it from being called again.
gboolean announce_now(gpointer data) {
    static_cast<Service*>(data)->announce();
    return G_SOURCE_REMOVE;
}

}  // namespace

MediaControls::MediaControls(std::unique_ptr<Service> service) : service_(std::move(service)) {}

// Defined here because the service's type is complete only in this file, and the unique_ptr needs
// it to delete the object.
MediaControls::~MediaControls() = default;

std::unique_ptr<MediaControls> MediaControls::start(std::string& error) {
    error.clear();
    const std::string address = session_bus_address();
    if (address.empty()) return nullptr;
    auto s = std::make_unique<Service>();
    s->event_type = SDL_RegisterEvents(1);
    // SDL returns this value when it has no event numbers left to give.
    if (s->event_type == static_cast<Uint32>(-1)) {
        error = "no SDL event left for the media controls";
        return nullptr;
    }
    GError* e = nullptr;
    // The second flag makes GLib introduce the connection to the bus, without which no name could
    // be requested.
    s->connection = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &e);
    if (!s->connection) {
        error = std::string("the session bus cannot be reached (") + e->message + ")";
        g_error_free(e);
        return nullptr;
    }
    // The app goes on when the bus goes away.
    g_dbus_connection_set_exit_on_close(s->connection, FALSE);
    s->node = g_dbus_node_info_new_for_xml(introspection, nullptr);
    // Calls are answered on the service's own thread: the thread-default
    // context when an object is registered is the one its calls come to.
    g_main_context_push_thread_default(s->bus_thread.context());
    // The objects are registered before the name is taken, so a controller that sees the name
    // finds them there. Calls that come before the thread starts wait in its context.
    for (int i = 0; i < 2 && s->node; ++i) {
        s->objects[i] = g_dbus_connection_register_object(s->connection, object_path, s->node->interfaces[i], &vtable,
                                                          s.get(), nullptr, &e);
        if (!s->objects[i]) break;
    }
    g_main_context_pop_thread_default(s->bus_thread.context());
    if (!s->node || !s->objects[0] || !s->objects[1]) {
        // A failed registration fills the GLib error; an unreadable introspection text leaves it
        // null, hence the fixed message.
        error = e ? e->message : "the service's interfaces cannot be read";
        if (e) g_error_free(e);
        return nullptr;
    }
    if (!s->own_name(error)) return nullptr;
    // Moving the unique_ptr below leaves the service itself where it is, so this pointer and the
    // one registered as user data stay valid.
    Service* raw = s.get();
    s->bus_thread.start([raw] { raw->bus_thread.run(); });
    return std::unique_ptr<MediaControls>(new MediaControls(std::move(s)));
}

void MediaControls::show(const MediaState& state) {
    {
        std::lock_guard<std::mutex> lock(service_->mutex);
        service_->shown = state;
    }
    // The context belongs to the service's thread, so the announcement is queued there and the
    // caller does not wait for the bus.
    g_main_context_invoke(service_->bus_thread.context(), announce_now, service_.get());
}

std::optional<platform::Key> MediaControls::command(const SDL_Event& e) const {
    if (e.type != service_->event_type) return std::nullopt;
    // The code is looked up in the table rather than cast back, so a number that matches no
    // command gives no key.
    for (const Command& c : commands) {
        if (static_cast<Sint32>(c.key) == e.user.code) return c.key;
    }
    return std::nullopt;
}

const std::string& MediaControls::bus_name() const { return service_->name; }

}  // namespace app
