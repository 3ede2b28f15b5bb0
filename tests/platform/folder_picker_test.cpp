// The folder picker against a private session bus: a stand-in desktop portal that answers the
// way the real one does (the request object first, the choice later as a signal to the
// caller), one that cancels, one that leaves the bus without answering, and no portal at all,
// where the stand-in zenity on PATH is run instead.
#include "platform/folder_picker.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include "platform/portal_file_chooser.h"
#include "platform/process.h"
#include "support/recording_program.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

namespace fs = std::filesystem;

// dbus-daemon on a socket in a temporary folder, with no services to start on demand (so no
// real portal can answer), ended with the test.
struct PrivateBus {
    test::TempDir dir;
    std::string address;
    pid_t pid = 0;

    PrivateBus() {
        const fs::path config = dir.write_file(
            "bus.conf",
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>session</type><listen>unix:dir=" +
                dir.path.string() +
                "</listen><auth>EXTERNAL</auth>"
                "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        auto out = run_captured({"dbus-daemon", "--config-file=" + config.string(), "--fork", "--print-address=1",
                                 "--print-pid=1"});
        if (!out || out->exit_status != 0) return;
        const std::size_t line = out->out.find('\n');
        address = out->out.substr(0, line);
        pid = static_cast<pid_t>(std::atoi(out->out.c_str() + line + 1));
    }
    ~PrivateBus() {
        if (pid > 0) kill(pid, SIGTERM);
    }
};

enum class PortalMode { Choose, Cancel, Leave };

// A file chooser portal on its own connection and thread.
struct StandInPortal {
    PortalMode mode;
    std::vector<std::string> uris;
    std::mutex lock;
    std::string parent, title, token;
    bool directory = false, multiple = false;
    GMainContext* context = nullptr;
    GDBusConnection* bus = nullptr;
    std::atomic<bool> stop{false};
    std::thread thread;

    StandInPortal(const std::string& address, PortalMode mode, std::vector<std::string> uris)
        : mode(mode), uris(std::move(uris)) {
        std::promise<bool> ready;
        auto started = ready.get_future();
        thread = std::thread([this, address, &ready] { run(address, ready); });
        EXPECT_TRUE(started.get()) << "the stand-in portal owns its name";
    }
    ~StandInPortal() {
        stop = true;
        if (context) g_main_context_wakeup(context);
        thread.join();
    }

    static void on_call(GDBusConnection* connection, const gchar* sender, const gchar*, const gchar*, const gchar*,
                        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
        auto& self = *static_cast<StandInPortal*>(data);
        const gchar* parent = nullptr;
        const gchar* title = nullptr;
        GVariant* options = nullptr;
        g_variant_get(parameters, "(&s&s@a{sv})", &parent, &title, &options);
        std::string token;
        {
            std::lock_guard guard(self.lock);
            self.parent = parent;
            self.title = title;
            g_variant_lookup(options, "directory", "b", &self.directory);
            g_variant_lookup(options, "multiple", "b", &self.multiple);
            const gchar* handle_token = nullptr;
            if (g_variant_lookup(options, "handle_token", "&s", &handle_token)) self.token = handle_token;
            token = self.token;
        }
        g_variant_unref(options);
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
            items.push_back(nullptr);
            g_variant_builder_add(&results, "{sv}", "uris", g_variant_new_strv(items.data(), -1));
        }
        // The answer comes later, as the real dialog's does, and only to the caller.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        g_dbus_connection_emit_signal(connection, sender, handle.c_str(), "org.freedesktop.portal.Request", "Response",
                                      g_variant_new("(ua{sv})", self.mode == PortalMode::Choose ? 0u : 1u, &results),
                                      nullptr);
    }

    void run(const std::string& address, std::promise<bool>& ready) {
        context = g_main_context_new();
        g_main_context_push_thread_default(context);
        bus = g_dbus_connection_new_for_address_sync(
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
        if (bus && node &&
            g_dbus_connection_register_object(bus, "/org/freedesktop/portal/desktop", node->interfaces[0], &vtable, this,
                                              nullptr, nullptr) != 0) {
            GVariant* reply = g_dbus_connection_call_sync(
                bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u), G_VARIANT_TYPE("(u)"),
                G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
            if (reply) {
                guint32 answer = 0;
                g_variant_get(reply, "(u)", &answer);
                owned = answer == 1;
                g_variant_unref(reply);
            }
        }
        ready.set_value(owned);
        while (!stop) g_main_context_iteration(context, TRUE);
        if (node) g_dbus_node_info_unref(node);
        if (bus) {
            g_dbus_connection_close_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
        }
        while (g_main_context_iteration(context, FALSE)) {
        }
        g_main_context_pop_thread_default(context);
    }
};

std::string file_uri(const fs::path& path) {
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    std::string text = uri;
    g_free(uri);
    return text;
}

class FolderPickerOnABus : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(bus.address.empty()) << "dbus-daemon could not be started";
    }
    PrivateBus bus;
    test::TempDir files;
    test::TempDir bin;
    test::RecordingProgram zenity = test::write_recording_program(bin.path, "zenity", 1);
    test::EnvGuard path{"PATH", (bin.path.string() + ":" + std::getenv("PATH")).c_str()};
    test::EnvGuard address{"DBUS_SESSION_BUS_ADDRESS", bus.address.c_str()};
};

TEST_F(FolderPickerOnABus, ThePortalsChoiceArrivesAsExistingLocalFolders) {
    const fs::path odd = files.make_dir("two words|bar 100%");
    const fs::path plain = files.make_dir("plain");
    files.write_file("file.txt", "x");
    StandInPortal portal(bus.address, PortalMode::Choose,
                         {file_uri(odd), "https://example.invalid/folder", file_uri(files.path / "file.txt"),
                          file_uri(files.path / "missing"), "file://otherhost" + plain.string(), file_uri(plain)});
    const auto picked = pick_folders("Add folders", x11_parent_window(0x1a2b3cUL));
    ASSERT_TRUE(picked) << picked.error();
    EXPECT_EQ(*picked, (std::vector<fs::path>{odd, plain}));
    std::lock_guard guard(portal.lock);
    EXPECT_EQ(portal.parent, "x11:1a2b3c");
    EXPECT_EQ(portal.title, "Add folders");
    EXPECT_TRUE(portal.directory);
    EXPECT_TRUE(portal.multiple);
    EXPECT_FALSE(portal.token.empty());
    EXPECT_FALSE(test::recorded_arguments(zenity)) << "zenity is not run when the portal answers";
}

TEST_F(FolderPickerOnABus, CancellingThePortalChoosesNothing) {
    StandInPortal portal(bus.address, PortalMode::Cancel, {});
    const auto picked = pick_folders("Add folders", "");
    ASSERT_TRUE(picked) << picked.error();
    EXPECT_TRUE(picked->empty());
    EXPECT_FALSE(test::recorded_arguments(zenity));
}

TEST_F(FolderPickerOnABus, WithoutAPortalOrWhenItLeavesZenityIsAsked) {
    for (const bool portal_leaves : {false, true}) {
        std::optional<StandInPortal> portal;
        if (portal_leaves) portal.emplace(bus.address, PortalMode::Leave, std::vector<std::string>{});
        const auto picked = pick_folders("Add folders", "");
        ASSERT_TRUE(picked) << picked.error();
        EXPECT_TRUE(picked->empty()) << "zenity's exit status 1 is a cancel";
        const auto args = test::recorded_arguments(zenity);
        ASSERT_TRUE(args) << "portal leaves: " << portal_leaves;
        EXPECT_EQ(*args, (std::vector<std::string>{"--file-selection", "--directory", "--multiple", "--separator=\n",
                                                   "--title=Add folders"}));
        std::filesystem::remove(zenity.record);
    }
}

TEST(FolderPicker, NoSessionBusAtAllAsksZenity) {
    test::TempDir bin;
    const auto zenity = test::write_recording_program(bin.path, "zenity", 1);
    test::EnvGuard path{"PATH", (bin.path.string() + ":" + std::getenv("PATH")).c_str()};
    test::EnvGuard address{"DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (bin.path / "no-bus").string()).c_str()};
    ASSERT_TRUE(pick_folders("Add folders", ""));
    EXPECT_TRUE(test::recorded_arguments(zenity));
}

TEST(FileUriPath, DecodesLocalUrisAndRefusesTheRest) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"file:///home/ann/Music", "/home/ann/Music"},
        {"file:///home/ann/two%20words%7Cbar%25", "/home/ann/two words|bar%"},
        {"FILE://localhost/srv/x", "/srv/x"},
        {"file:///caf%C3%A9/%E6%97%A5", "/caf\xC3\xA9/\xE6\x97\xA5"},
        {"file:///raw%ff", "/raw\xff"},
        {"file://otherhost/srv/x", std::nullopt},
        {"https://example.invalid/x", std::nullopt},
        {"file:///bad%2", std::nullopt},
        {"file:///bad%zz", std::nullopt},
        {"file:///nul%00byte", std::nullopt},
        {"file:///a?query", std::nullopt},
        {"file:relative", std::nullopt},
    };
    for (const auto& [uri, path] : cases) EXPECT_EQ(file_uri_path(uri), path) << uri;
}

TEST(FileUriPath, TheParentWindowIsNamedInHex) {
    EXPECT_EQ(x11_parent_window(0), "");
    EXPECT_EQ(x11_parent_window(0x4e00007UL), "x11:4e00007");
}

}  // namespace
}  // namespace qf
