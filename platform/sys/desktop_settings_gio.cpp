// The two desktop sources that GLib's gio reaches: the XDG settings portal over D-Bus and
// GSettings. Both keep their GLib objects for the life of the process, so that their change
// signals (delivered on the default main context, which PumpChangeSignals runs without
// blocking) count every change. The session bus is taken only from DBUS_SESSION_BUS_ADDRESS or
// $XDG_RUNTIME_DIR/bus: never started, never autolaunched, and its loss does not end the
// program.

#include "platform/sys/desktop_settings.h"
#include "platform/sys/desktop_settings_internal.h"

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>

#include <gio/gio.h>

namespace platform {
namespace {

// Bumped by both signal handlers and read by PumpChangeSignals without taking the GioState mutex,
// so it is atomic; callers compare its value with one they saw earlier and re-read when it has
// grown.
std::atomic<unsigned long long> changeCount{0};
// Set once a bus connection succeeds or a schema lookup is made, so PumpChangeSignals iterates the
// GLib main context only after some source was read.
std::atomic<bool> glibInUse{false};

// Process-wide cache of the bus and the GSettings objects; every reader takes mutex before calling
// SessionBus or SettingsFor, which both expect it held.
struct GioState {
    std::mutex mutex;
    // The connection is tried at most once: after a failure bus stays null and later reads return
    // at once without retrying.
    bool busTried = false;
    GDBusConnection* bus = nullptr;
    // Keyed by schema id; a cached null stops a missing schema from being looked up again on each
    // read.
    std::map<std::string, GSettings*> settings; // nullptr: schema not installed
};

GioState& Gio()
{
    // Never destroyed: GLib objects outlive static destruction safely only when left alone.
    static GioState* state = new GioState;
    return *state;
}

// Each SettingChanged signal counts as one change; its arguments are ignored because callers
// re-read the whole state.
void OnPortalSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                    GVariant*, gpointer)
{
    ++changeCount;
}

void OnSettingsChanged(GSettings*, const gchar*, gpointer) { ++changeCount; }

// DBUS_SESSION_BUS_ADDRESS wins when non-empty; otherwise XDG_RUNTIME_DIR=/run/user/1000 gives
// "unix:path=/run/user/1000/bus", but only if that path exists and is a socket. An empty result
// means no bus.
std::string SessionBusAddress()
{
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return address;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        const std::string socket = std::string(runtime) + "/bus";
        struct stat st {};
        if (::stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
            return "unix:path=" + socket;
    }
    return {};
}

// Caller holds gio.mutex. The result is null whenever no address was found or the connection
// failed.
GDBusConnection* SessionBus(GioState& gio)
{
    if (gio.busTried)
        return gio.bus;
    gio.busTried = true;
    const std::string address = SessionBusAddress();
    if (address.empty())
        return nullptr;
    GError* error = nullptr;
    // Connecting to an explicit address authenticates as a client and performs the message bus
    // handshake, with no fallback to another address.
    gio.bus = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!gio.bus) {
        g_clear_error(&error);
        return nullptr;
    }
    // Without this, the bus closing could end the process.
    g_dbus_connection_set_exit_on_close(gio.bus, FALSE);
    // Any sender is accepted, but only the portal interface, member and path, with the first
    // argument equal to the appearance namespace. The subscription is never removed, so it counts
    // changes for the process's lifetime.
    g_dbus_connection_signal_subscribe(gio.bus, nullptr, "org.freedesktop.portal.Settings",
                                       "SettingChanged", "/org/freedesktop/portal/desktop",
                                       "org.freedesktop.appearance", G_DBUS_SIGNAL_FLAGS_NONE,
                                       OnPortalSignal, nullptr, nullptr);
    glibInUse = true;
    return gio.bus;
}

// Caller holds gio.mutex. The schema is looked up first, recursively through parent sources, so a
// missing schema yields null instead of the hard failure GSettings gives for an unknown schema id.
GSettings* SettingsFor(GioState& gio, const char* id)
{
    if (auto it = gio.settings.find(id); it != gio.settings.end())
        return it->second;
    // Set even when the schema turns out to be missing.
    glibInUse = true;
    GSettings* settings = nullptr;
    if (GSettingsSchemaSource* source = g_settings_schema_source_get_default()) {
        if (GSettingsSchema* schema = g_settings_schema_source_lookup(source, id, TRUE)) {
            settings = g_settings_new_full(schema, nullptr, nullptr);
            g_settings_schema_unref(schema);
            // The object stays in the cache forever, so this handler keeps counting changes to any
            // key of the schema.
            g_signal_connect(settings, "changed", G_CALLBACK(OnSettingsChanged), nullptr);
        }
    }
    // Null is cached as well.
    gio.settings[id] = settings;
    return settings;
}

// GSettings treats reading an unknown key as a programming error, so every read of a key that
// older schemas may lack goes through this check. The schema property comes back with a reference,
// which is dropped here.
bool HasKey(GSettings* settings, const char* key)
{
    GSettingsSchema* schema = nullptr;
    g_object_get(settings, "settings-schema", &schema, nullptr);
    const bool has = schema && g_settings_schema_has_key(schema, key);
    if (schema)
        g_settings_schema_unref(schema);
    return has;
}

// True only when the user stored a value; a key still holding its schema default has no user
// value.
bool UserSet(GSettings* settings, const char* key)
{
    GVariant* value = g_settings_get_user_value(settings, key);
    if (!value)
        return false;
    g_variant_unref(value);
    return true;
}

// Returns empty for a key the schema lacks, the same as for an empty stored string.
std::string GetString(GSettings* settings, const char* key)
{
    if (!HasKey(settings, key))
        return {};
    gchar* text = g_settings_get_string(settings, key);
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

// GNOME's named accent colours.
std::optional<std::uint32_t> GnomeAccent(const std::string& name)
{
    static const std::map<std::string, std::uint32_t> colours = {
        {"blue", desktop::Rgb(0x35, 0x84, 0xE4)},   {"teal", desktop::Rgb(0x21, 0x90, 0xA4)},
        {"green", desktop::Rgb(0x3A, 0x94, 0x4A)},  {"yellow", desktop::Rgb(0xC8, 0x88, 0x00)},
        {"orange", desktop::Rgb(0xED, 0x5B, 0x00)}, {"red", desktop::Rgb(0xE6, 0x2D, 0x42)},
        {"pink", desktop::Rgb(0xD5, 0x61, 0x99)},   {"purple", desktop::Rgb(0x91, 0x41, 0xAC)},
        {"slate", desktop::Rgb(0x6F, 0x83, 0x96)},
    };
    // Any other name, including an empty one, leaves Accent unset.
    if (auto it = colours.find(name); it != colours.end())
        return it->second;
    return std::nullopt;
}

} // namespace

// Fills only the fields the portal reports. The reading stays empty when there is no bus, no
// portal is running, or ReadAll fails or exceeds its 1000 ms timeout.
DesktopReading ReadDesktopPortal()
{
    DesktopReading r;
    GioState& gio = Gio();
    std::lock_guard lock(gio.mutex);
    GDBusConnection* bus = SessionBus(gio);
    if (!bus)
        return r;
    // The null-terminated array is what the "^as" format expects.
    const gchar* namespaces[] = {"org.freedesktop.appearance", nullptr};
    GError* error = nullptr;
    // No auto-start: a desktop without a running portal answers at once that there is none.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
        "org.freedesktop.portal.Settings", "ReadAll", g_variant_new("(^as)", namespaces),
        G_VARIANT_TYPE("(a{sa{sv}})"), G_DBUS_CALL_FLAGS_NO_AUTO_START, 1000, nullptr, &error);
    if (!reply) {
        g_clear_error(&error);
        return r;
    }
    // Child 0 of the reply is the map from namespace to that namespace's key/value map.
    GVariant* all = g_variant_get_child_value(reply, 0);
    if (GVariant* appearance =
            g_variant_lookup_value(all, "org.freedesktop.appearance", G_VARIANT_TYPE("a{sv}"))) {
        if (GVariant* v =
                g_variant_lookup_value(appearance, "color-scheme", G_VARIANT_TYPE_UINT32)) {
            const guint32 scheme = g_variant_get_uint32(v);
            // 1 sets Dark to true and 2 sets it to false; any other value, such as 0, leaves Dark
            // unset.
            if (scheme == 1 || scheme == 2)
                r.Dark = scheme == 1;
            g_variant_unref(v);
        }
        if (GVariant* v =
                g_variant_lookup_value(appearance, "accent-color", G_VARIANT_TYPE("(ddd)"))) {
            // The -1 defaults fail the range check if a channel is not filled. Each channel must
            // lie in 0..1 and is rounded to 0..255, so 0.5 becomes int(128.0) = 128.
            double red = -1, green = -1, blue = -1;
            g_variant_get(v, "(ddd)", &red, &green, &blue);
            auto inRange = [](double c) { return c >= 0.0 && c <= 1.0; };
            if (inRange(red) && inRange(green) && inRange(blue))
                r.Accent = desktop::Rgb(int(red * 255 + 0.5), int(green * 255 + 0.5),
                                        int(blue * 255 + 0.5));
            g_variant_unref(v);
        }
        // Only 1 sets HighContrast; any other value leaves it unset rather than false.
        if (GVariant* v = g_variant_lookup_value(appearance, "contrast", G_VARIANT_TYPE_UINT32)) {
            if (g_variant_get_uint32(v) == 1)
                r.HighContrast = true;
            g_variant_unref(v);
        }
        g_variant_unref(appearance);
    }
    g_variant_unref(all);
    g_variant_unref(reply);
    return r;
}

// Order matters: Dark is settled before the wallpaper, because it picks which URI is used. Fields
// with no answer stay unset.
DesktopReading ReadDesktopGSettings()
{
    DesktopReading r;
    GioState& gio = Gio();
    std::lock_guard lock(gio.mutex);
    if (GSettings* iface = SettingsFor(gio, "org.gnome.desktop.interface")) {
        const std::string scheme = GetString(iface, "color-scheme");
        // Any other value, such as "default", leaves Dark unset.
        if (scheme == "prefer-dark" || scheme == "prefer-light")
            r.Dark = scheme == "prefer-dark";
        const std::string theme = desktop::Lower(GetString(iface, "gtk-theme"));
        // The theme is consulted only when color-scheme gave no answer. "Adwaita-dark" sets Dark;
        // a plain "Adwaita" sets false only if the user chose it, and otherwise leaves Dark unset.
        if (!r.Dark && !theme.empty()) {
            // The schema's default theme says nothing about what the user chose.
            if (theme.find("dark") != std::string::npos)
                r.Dark = true;
            else if (UserSet(iface, "gtk-theme"))
                r.Dark = false;
        }
        // The theme name is already lower-cased, so "HighContrast" matches here.
        if (theme.find("highcontrast") != std::string::npos)
            r.HighContrast = true;
        if (HasKey(iface, "accent-color"))
            r.Accent = GnomeAccent(GetString(iface, "accent-color"));
    }
    if (GSettings* a11y = SettingsFor(gio, "org.gnome.desktop.a11y.interface")) {
        // A true value always counts, but false counts only if the user set it. An earlier theme
        // match is not overridden.
        if (!r.HighContrast && HasKey(a11y, "high-contrast")) {
            const bool on = g_settings_get_boolean(a11y, "high-contrast");
            if (on || UserSet(a11y, "high-contrast"))
                r.HighContrast = on;
        }
    }
    if (GSettings* background = SettingsFor(gio, "org.gnome.desktop.background")) {
        const std::string options = GetString(background, "picture-options");
        std::string uri;
        // The dark picture is used only when Dark is known to be true; an empty dark URI falls
        // back to picture-uri.
        if (r.Dark.value_or(false))
            uri = GetString(background, "picture-uri-dark");
        if (uri.empty())
            uri = GetString(background, "picture-uri");
        // An empty Wallpaper means explicitly no picture, which differs from leaving it unset.
        if (options == "none") {
            r.Wallpaper = std::string();
        } else if (!uri.empty()) {
            // A file URI becomes a local path. Other URIs convert to null and are dropped, unless
            // the stored value is already an absolute path.
            if (gchar* path = g_filename_from_uri(uri.c_str(), nullptr, nullptr)) {
                r.Wallpaper = path;
                r.WallpaperStyle = options;
                g_free(path);
            } else if (uri.front() == '/') {
                r.Wallpaper = uri;
                r.WallpaperStyle = options;
            }
        }
    }
    return r;
}

// nullopt when the interface schema or its text-scaling-factor key is missing.
std::optional<double> ReadGnomeTextScaling()
{
    GioState& gio = Gio();
    std::lock_guard lock(gio.mutex);
    GSettings* iface = SettingsFor(gio, "org.gnome.desktop.interface");
    if (!iface || !HasKey(iface, "text-scaling-factor"))
        return std::nullopt;
    return g_settings_get_double(iface, "text-scaling-factor");
}

// Takes no lock. With a null (default) context and FALSE, each iteration dispatches what is ready
// without waiting, stopping when nothing was dispatched or after 32 rounds. The returned count is
// cumulative.
unsigned long long desktop::PumpChangeSignals()
{
    if (glibInUse) {
        // Bounded: a flood of signals must not hold the caller.
        for (int i = 0; i < 32 && g_main_context_iteration(nullptr, FALSE); ++i) {
        }
    }
    return changeCount;
}

} // namespace platform
