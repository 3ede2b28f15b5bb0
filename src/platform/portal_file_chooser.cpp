#include "platform/portal_file_chooser.h"

#include <gio/gio.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/ascii.h"
#include "platform/library_symbols.h"

namespace qf {
namespace {

// The session bus's library is opened on the first folder dialog, not named by the program: a
// window that never asks for the portal never holds it (and the libraries it brings, about 2 MB
// resident) nor pays for loading it at its start.
#define QF_GIO_FUNCTIONS(X) \
    X(g_, clear_error) X(g_, dbus_connection_call_sync) X(g_, dbus_connection_close_sync) \
    X(g_, dbus_connection_get_unique_name) X(g_, dbus_connection_is_closed) \
    X(g_, dbus_connection_new_for_address_sync) X(g_, dbus_connection_signal_subscribe) \
    X(g_, dbus_connection_signal_unsubscribe) X(g_, free) X(g_, main_context_iteration) \
    X(g_, main_context_new) X(g_, main_context_pop_thread_default) \
    X(g_, main_context_push_thread_default) X(g_, main_context_unref) X(g_, object_unref) \
    X(g_, source_attach) X(g_, source_destroy) X(g_, source_set_callback) X(g_, source_unref) \
    X(g_, timeout_source_new) X(g_, variant_builder_add) X(g_, variant_builder_init) X(g_, variant_get) \
    X(g_, variant_get_strv) X(g_, variant_is_of_type) X(g_, variant_lookup_value) X(g_, variant_new) \
    X(g_, variant_new_boolean) X(g_, variant_new_string) X(g_, variant_unref)

struct GioLibrary {
    QF_GIO_FUNCTIONS(QF_FUNCTION_MEMBER)
    std::string error;  // why the library could not be loaded; empty once it is
};

QF_LIBRARY_RECORD(GioLibrary, gio_library, QF_GIO_FUNCTIONS, "libgio-2.0.so.0", "cannot load the session bus library: ")

// A type from its text, as G_VARIANT_TYPE has it once checks are off (its checked form is a
// function of the library).
const GVariantType* variant_type(const char* text) { return reinterpret_cast<const GVariantType*>(text); }

constexpr const char* PORTAL_NAME = "org.freedesktop.portal.Desktop";
constexpr const char* PORTAL_PATH = "/org/freedesktop/portal/desktop";
constexpr const char* CHOOSER_INTERFACE = "org.freedesktop.portal.FileChooser";
constexpr const char* REQUEST_INTERFACE = "org.freedesktop.portal.Request";
// Starting the portal on demand may take a while; the call itself answers before any dialog.
constexpr int CALL_TIMEOUT_MS = 25000;

struct Waiting {
    bool answered = false;
    bool gone = false;  // the portal left the bus, or our connection closed
    std::uint32_t response = 2;
    std::vector<std::string> uris;
};

void on_response(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                 gpointer data) {
    const GioLibrary& glib = gio_library();
    auto& waiting = *static_cast<Waiting*>(data);
    if (waiting.answered || !glib.variant_is_of_type(parameters, variant_type("(ua{sv})"))) return;
    waiting.answered = true;
    GVariant* results = nullptr;
    glib.variant_get(parameters, "(u@a{sv})", &waiting.response, &results);
    if (GVariant* uris = glib.variant_lookup_value(results, "uris", G_VARIANT_TYPE_STRING_ARRAY)) {
        gsize count = 0;
        const gchar** items = glib.variant_get_strv(uris, &count);
        for (gsize i = 0; i < count; ++i) waiting.uris.emplace_back(items[i]);
        glib.free(items);
        glib.variant_unref(uris);
    }
    glib.variant_unref(results);
}

void on_owner_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                      gpointer data) {
    const GioLibrary& glib = gio_library();
    const gchar* name = nullptr;
    const gchar* old_owner = nullptr;
    const gchar* new_owner = nullptr;
    glib.variant_get(parameters, "(&s&s&s)", &name, &old_owner, &new_owner);
    if (new_owner[0] == '\0') static_cast<Waiting*>(data)->gone = true;
}

gboolean wake(gpointer) { return G_SOURCE_CONTINUE; }

// The request object the portal makes for our call: its path is fixed by our connection's
// unique name and the token we hand in, so the answer can be listened for before asking.
std::string request_path(GDBusConnection* bus, const std::string& token) {
    const GioLibrary& glib = gio_library();
    std::string sender = glib.dbus_connection_get_unique_name(bus);
    if (!sender.empty() && sender.front() == ':') sender.erase(0, 1);
    for (char& c : sender)
        if (c == '.') c = '_';
    return std::string(PORTAL_PATH) + "/request/" + sender + "/" + token;
}

std::string fresh_token() {
    static std::atomic<unsigned> counter{0};
    return "quenfarl_" + std::to_string(getpid()) + "_" + std::to_string(counter.fetch_add(1));
}

struct Connection {
    GMainContext* context = nullptr;
    GDBusConnection* bus = nullptr;
    ~Connection() {
        const GioLibrary& glib = gio_library();
        if (bus) {
            glib.dbus_connection_close_sync(bus, nullptr, nullptr);
            glib.object_unref(bus);
        }
        if (context) {
            while (glib.main_context_iteration(context, FALSE)) {
            }
            glib.main_context_pop_thread_default(context);
            glib.main_context_unref(context);
        }
    }
};

guint subscribe_response(GDBusConnection* bus, const std::string& path, Waiting& waiting) {
    const GioLibrary& glib = gio_library();
    return glib.dbus_connection_signal_subscribe(bus, PORTAL_NAME, REQUEST_INTERFACE, "Response", path.c_str(), nullptr,
                                              G_DBUS_SIGNAL_FLAGS_NONE, on_response, &waiting, nullptr);
}

}  // namespace

std::optional<std::string> session_bus_address() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return std::string(address);
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        const std::filesystem::path socket = std::filesystem::path(runtime) / "bus";
        std::error_code ec;
        if (std::filesystem::is_socket(socket, ec)) return "unix:path=" + socket.string();
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> portal_choose_folders(const std::string& parent_window,
                                                               const std::string& title) {
    const auto address = session_bus_address();
    if (!address) return std::nullopt;
    // Without the library there is no portal to ask: another dialog is tried.
    const GioLibrary& glib = gio_library();
    if (!glib.error.empty()) return std::nullopt;
    Connection connection;
    // Signals of our subscriptions are dispatched in this thread's own context, which the
    // wait below runs.
    connection.context = glib.main_context_new();
    glib.main_context_push_thread_default(connection.context);
    GError* error = nullptr;
    connection.bus = glib.dbus_connection_new_for_address_sync(
        address->c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!connection.bus) {
        glib.clear_error(&error);
        return std::nullopt;
    }
    GDBusConnection* bus = connection.bus;

    Waiting waiting;
    const std::string token = fresh_token();
    const std::string expected = request_path(bus, token);
    const guint watch = glib.dbus_connection_signal_subscribe(bus, "org.freedesktop.DBus", "org.freedesktop.DBus",
                                                           "NameOwnerChanged", "/org/freedesktop/DBus", PORTAL_NAME,
                                                           G_DBUS_SIGNAL_FLAGS_NONE, on_owner_changed, &waiting, nullptr);
    guint response = subscribe_response(bus, expected, waiting);

    GVariantBuilder options;
    glib.variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    glib.variant_builder_add(&options, "{sv}", "handle_token", glib.variant_new_string(token.c_str()));
    glib.variant_builder_add(&options, "{sv}", "directory", glib.variant_new_boolean(TRUE));
    glib.variant_builder_add(&options, "{sv}", "multiple", glib.variant_new_boolean(TRUE));
    glib.variant_builder_add(&options, "{sv}", "modal", glib.variant_new_boolean(TRUE));
    GVariant* reply = glib.dbus_connection_call_sync(
        bus, PORTAL_NAME, PORTAL_PATH, CHOOSER_INTERFACE, "OpenFile",
        glib.variant_new("(ssa{sv})", parent_window.c_str(), title.c_str(), &options), variant_type("(o)"),
        G_DBUS_CALL_FLAGS_NONE, CALL_TIMEOUT_MS, nullptr, &error);
    const auto unsubscribe = [&] {
        glib.dbus_connection_signal_unsubscribe(bus, response);
        glib.dbus_connection_signal_unsubscribe(bus, watch);
    };
    if (!reply) {
        // No portal, or one without a file chooser: another dialog is tried.
        glib.clear_error(&error);
        unsubscribe();
        return std::nullopt;
    }
    const gchar* handle = nullptr;
    glib.variant_get(reply, "(&o)", &handle);
    if (expected != handle) {
        // A portal older than handle tokens names its own request object.
        glib.dbus_connection_signal_unsubscribe(bus, response);
        response = subscribe_response(bus, handle, waiting);
    }
    glib.variant_unref(reply);

    // The user may take as long as they like; a portal that leaves the bus ends the wait.
    GSource* tick = glib.timeout_source_new(500);
    glib.source_set_callback(tick, wake, nullptr, nullptr);
    glib.source_attach(tick, connection.context);
    while (!waiting.answered && !waiting.gone && !glib.dbus_connection_is_closed(bus))
        glib.main_context_iteration(connection.context, TRUE);
    glib.source_destroy(tick);
    glib.source_unref(tick);
    unsubscribe();
    if (!waiting.answered) return std::nullopt;
    // 0: chosen; 1: cancelled; 2: ended another way. Only a choice carries folders.
    if (waiting.response != 0) return std::vector<std::string>{};
    return std::move(waiting.uris);
}

std::optional<std::string> file_uri_path(std::string_view uri) {
    constexpr std::string_view scheme = "file://";
    if (uri.size() < scheme.size() || ascii_lower(uri.substr(0, scheme.size())) != scheme) return std::nullopt;
    uri.remove_prefix(scheme.size());
    const std::size_t slash = uri.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view host = uri.substr(0, slash);
    if (!host.empty() && ascii_lower(host) != "localhost") return std::nullopt;
    uri.remove_prefix(slash);
    std::string path;
    for (std::size_t i = 0; i < uri.size(); ++i) {
        const char c = uri[i];
        // A bare "?" or "#" would start a query or fragment: a file name has them escaped.
        if (c == '?' || c == '#') return std::nullopt;
        if (c != '%') {
            path += c;
            continue;
        }
        if (i + 2 >= uri.size()) return std::nullopt;
        const int high = hex_digit_value(uri[i + 1]);
        const int low = hex_digit_value(uri[i + 2]);
        if (high < 0 || low < 0 || (high == 0 && low == 0)) return std::nullopt;
        path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return path;
}

}  // namespace qf
