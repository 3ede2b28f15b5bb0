/*
 * Starts a private D-Bus daemon and answers file chooser calls on it from a separate thread. The
 * StandInPortal constructor starts that thread and waits until run_portal has tried to claim the
 * portal's name. From then on the thread's main loop hands calls to on_call, which records the
 * arguments under the lock and answers according to the mode. The destructor sets the stop flag,
 * wakes the loop and joins, so the bus connection is torn down on the thread that made it.
 */
#include "support/stand_in_portal.h"

#include <gio/gio.h>
#include <signal.h>

#include <cstdlib>
#include <future>

#include "platform/process.h"

namespace qf::test {
namespace {

void on_call(GDBusConnection* connection, const gchar* sender, const gchar*, const gchar*, const gchar*,
             GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto& self = *static_cast<StandInPortal*>(data);
    const gchar* parent = nullptr;
    const gchar* title = nullptr;
    GVariant* options = nullptr;
    // The two strings are borrowed from `parameters`, while "@a{sv}" yields a reference of its
    // own, which is why `options` alone is released below.
    g_variant_get(parameters, "(&s&s@a{sv})", &parent, &title, &options);
    std::string token;
    {
        std::lock_guard guard(self.lock);
        ++self.calls;
        self.parent = parent;
        self.title = title;
        gboolean flag = FALSE;
        // A missing key, or one that is not a boolean, makes the lookup fail and reads as false.
        self.directory = g_variant_lookup(options, "directory", "b", &flag) && flag;
        flag = FALSE;
        self.multiple = g_variant_lookup(options, "multiple", "b", &flag) && flag;
        const gchar* handle_token = nullptr;
        self.token = g_variant_lookup(options, "handle_token", "&s", &handle_token) ? handle_token : "";
        token = self.token;
    }
    g_variant_unref(options);
    // The request path carries the caller's unique name without its colon and with dots as
    // underscores: ":1.42" becomes "1_42".
    std::string caller = sender + 1;
    for (char& c : caller)
        if (c == '.') c = '_';
    const std::string handle = "/org/freedesktop/portal/desktop/request/" + caller + "/" + token;
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", handle.c_str()));
    if (self.mode == PortalMode::Leave) {
        g_dbus_connection_close_sync(connection, nullptr, nullptr);
        return;
    }
    GVariantBuilder results;
    g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
    if (self.mode == PortalMode::Choose) {
        std::vector<const gchar*> items;
        for (const std::string& uri : self.uris) items.push_back(uri.c_str());
        // With length -1, g_variant_new_strv reads up to a null pointer, so the list must end in
        // one, even when there are no uris.
        items.push_back(nullptr);
        g_variant_builder_add(&results, "{sv}", "uris", g_variant_new_strv(items.data(), -1));
    }
    // The answer comes later, as the real dialog's does, and only to the caller.
    std::this_thread::sleep_for(self.delay);
    // Response code 0 means that a choice was made and 1 that the user cancelled, in which case
    // the dictionary stays empty. g_variant_new consumes the builder.
    g_dbus_connection_emit_signal(connection, sender, handle.c_str(), "org.freedesktop.portal.Request", "Response",
                                  g_variant_new("(ua{sv})", self.mode == PortalMode::Choose ? 0u : 1u, &results),
                                  nullptr);
}

void run_portal(StandInPortal& self, const std::string& address, std::promise<bool>& ready) {
    self.context = g_main_context_new();
    // Has to precede the registration below: GDBus delivers method calls to the context that is
    // the thread's default when the object is registered, and this is the one the loop iterates.
    g_main_context_push_thread_default(self.context);
    self.bus = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(
        "<node><interface name='org.freedesktop.portal.FileChooser'><method name='OpenFile'>"
        "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='a{sv}' direction='in'/>"
        "<arg type='o' direction='out'/></method></interface></node>",
        nullptr);
    static const GDBusInterfaceVTable vtable = {on_call, nullptr, nullptr, {}};
    bool owned = false;
    // The object is registered before the name is requested, so a caller that finds the name on
    // the bus can already reach the method.
    if (self.bus && node &&
        g_dbus_connection_register_object(self.bus, "/org/freedesktop/portal/desktop", node->interfaces[0], &vtable,
                                          &self, nullptr, nullptr) != 0) {
        // Flag 4 asks not to be queued for the name: if another connection holds it, the answer is
        // 3 instead of 1 and `owned` stays false.
        GVariant* reply = g_dbus_connection_call_sync(
            self.bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
            5000, nullptr, nullptr);
        if (reply) {
            guint32 answer = 0;
            g_variant_get(reply, "(u)", &answer);
            owned = answer == 1;
            g_variant_unref(reply);
        }
    }
    // Set on failure too, because the constructor blocks on it. `ready` lives on the constructor's
    // stack and must not be used after this.
    ready.set_value(owned);
    while (!self.stop) g_main_context_iteration(self.context, TRUE);
    if (node) g_dbus_node_info_unref(node);
    if (self.bus) {
        g_dbus_connection_close_sync(self.bus, nullptr, nullptr);
        g_object_unref(self.bus);
    }
    while (g_main_context_iteration(self.context, FALSE)) {
    }
    g_main_context_pop_thread_default(self.context);
}

}  // namespace

PrivateBus::PrivateBus() {
    const std::filesystem::path config = dir.write_file(
        "bus.conf",
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig><type>session</type><listen>unix:dir=" +
            dir.path.string() +
            "</listen><auth>EXTERNAL</auth>"
            "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
            "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    auto out = run_captured(
        {"dbus-daemon", "--config-file=" + config.string(), "--fork", "--print-address=1", "--print-pid=1"});
    if (!out || out->exit_status != 0) return;
    // Both values are printed to descriptor 1, address first: "unix:path=/x", a newline, then
    // "123" gives that address and pid 123.
    const std::size_t line = out->out.find('\n');
    address = out->out.substr(0, line);
    pid = static_cast<pid_t>(std::atoi(out->out.c_str() + line + 1));
}

PrivateBus::~PrivateBus() {
    // The pid stays 0 when the daemon did not start, and kill(0, ...) would signal the test's own
    // process group.
    if (pid > 0) kill(pid, SIGTERM);
}

StandInPortal::StandInPortal(const std::string& address, PortalMode mode, std::vector<std::string> uris,
                             std::chrono::milliseconds delay)
    : mode(mode), uris(std::move(uris)), delay(delay) {
    std::promise<bool> ready;
    auto started = ready.get_future();
    thread = std::thread([this, address, &ready] { run_portal(*this, address, ready); });
    owned = started.get();
}

StandInPortal::~StandInPortal() {
    // The flag is set before the wakeup because the loop sleeps in g_main_context_iteration and
    // looks at `stop` only between iterations. The join also waits for an on_call still running,
    // its delay included.
    stop = true;
    if (context) g_main_context_wakeup(context);
    thread.join();
}

std::string file_uri(const std::filesystem::path& path) {
    // Gives null for a path that is not absolute; the result is then an empty string.
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    std::string text = uri ? uri : "";
    g_free(uri);
    return text;
}

}  // namespace qf::test
