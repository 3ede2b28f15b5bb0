#include "platform/portal_file_chooser.h"

#include <gio/gio.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/ascii.h"

namespace qf {
namespace {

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
    auto& waiting = *static_cast<Waiting*>(data);
    if (waiting.answered || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) return;
    waiting.answered = true;
    GVariant* results = nullptr;
    g_variant_get(parameters, "(u@a{sv})", &waiting.response, &results);
    if (GVariant* uris = g_variant_lookup_value(results, "uris", G_VARIANT_TYPE_STRING_ARRAY)) {
        gsize count = 0;
        const gchar** items = g_variant_get_strv(uris, &count);
        for (gsize i = 0; i < count; ++i) waiting.uris.emplace_back(items[i]);
        g_free(items);
        g_variant_unref(uris);
    }
    g_variant_unref(results);
}

void on_owner_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                      gpointer data) {
    const gchar* name = nullptr;
    const gchar* old_owner = nullptr;
    const gchar* new_owner = nullptr;
    g_variant_get(parameters, "(&s&s&s)", &name, &old_owner, &new_owner);
    if (new_owner[0] == '\0') static_cast<Waiting*>(data)->gone = true;
}

gboolean wake(gpointer) { return G_SOURCE_CONTINUE; }

// The request object the portal makes for our call: its path is fixed by our connection's
// unique name and the token we hand in, so the answer can be listened for before asking.
std::string request_path(GDBusConnection* bus, const std::string& token) {
    std::string sender = g_dbus_connection_get_unique_name(bus);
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
        if (bus) {
            g_dbus_connection_close_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
        }
        if (context) {
            while (g_main_context_iteration(context, FALSE)) {
            }
            g_main_context_pop_thread_default(context);
            g_main_context_unref(context);
        }
    }
};

guint subscribe_response(GDBusConnection* bus, const std::string& path, Waiting& waiting) {
    return g_dbus_connection_signal_subscribe(bus, PORTAL_NAME, REQUEST_INTERFACE, "Response", path.c_str(), nullptr,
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
    Connection connection;
    // Signals of our subscriptions are dispatched in this thread's own context, which the
    // wait below runs.
    connection.context = g_main_context_new();
    g_main_context_push_thread_default(connection.context);
    GError* error = nullptr;
    connection.bus = g_dbus_connection_new_for_address_sync(
        address->c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!connection.bus) {
        g_clear_error(&error);
        return std::nullopt;
    }
    GDBusConnection* bus = connection.bus;

    Waiting waiting;
    const std::string token = fresh_token();
    const std::string expected = request_path(bus, token);
    const guint watch = g_dbus_connection_signal_subscribe(bus, "org.freedesktop.DBus", "org.freedesktop.DBus",
                                                           "NameOwnerChanged", "/org/freedesktop/DBus", PORTAL_NAME,
                                                           G_DBUS_SIGNAL_FLAGS_NONE, on_owner_changed, &waiting, nullptr);
    guint response = subscribe_response(bus, expected, waiting);

    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    g_variant_builder_add(&options, "{sv}", "directory", g_variant_new_boolean(TRUE));
    g_variant_builder_add(&options, "{sv}", "multiple", g_variant_new_boolean(TRUE));
    g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(TRUE));
    GVariant* reply = g_dbus_connection_call_sync(
        bus, PORTAL_NAME, PORTAL_PATH, CHOOSER_INTERFACE, "OpenFile",
        g_variant_new("(ssa{sv})", parent_window.c_str(), title.c_str(), &options), G_VARIANT_TYPE("(o)"),
        G_DBUS_CALL_FLAGS_NONE, CALL_TIMEOUT_MS, nullptr, &error);
    const auto unsubscribe = [&] {
        g_dbus_connection_signal_unsubscribe(bus, response);
        g_dbus_connection_signal_unsubscribe(bus, watch);
    };
    if (!reply) {
        // No portal, or one without a file chooser: another dialog is tried.
        g_clear_error(&error);
        unsubscribe();
        return std::nullopt;
    }
    const gchar* handle = nullptr;
    g_variant_get(reply, "(&o)", &handle);
    if (expected != handle) {
        // A portal older than handle tokens names its own request object.
        g_dbus_connection_signal_unsubscribe(bus, response);
        response = subscribe_response(bus, handle, waiting);
    }
    g_variant_unref(reply);

    // The user may take as long as they like; a portal that leaves the bus ends the wait.
    GSource* tick = g_timeout_source_new(500);
    g_source_set_callback(tick, wake, nullptr, nullptr);
    g_source_attach(tick, connection.context);
    while (!waiting.answered && !waiting.gone && !g_dbus_connection_is_closed(bus))
        g_main_context_iteration(connection.context, TRUE);
    g_source_destroy(tick);
    g_source_unref(tick);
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
