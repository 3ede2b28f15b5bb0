// A private session bus (dbus-daemon on a socket in a temporary folder, with no services to
// start on demand, so no real desktop service can answer) and a stand-in desktop portal whose
// file chooser answers the way the real one does: the request object at once, the choice
// later as a signal to the caller alone.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

typedef struct _GMainContext GMainContext;
typedef struct _GDBusConnection GDBusConnection;

namespace qf::test {

struct PrivateBus {
    TempDir dir;
    std::string address;  // empty when dbus-daemon could not be started
    pid_t pid = 0;

    PrivateBus();
    ~PrivateBus();
};

enum class PortalMode { Choose, Cancel, Leave };

// The file chooser of org.freedesktop.portal.Desktop on its own connection and thread. Choose
// answers with `uris` after `delay`, Cancel answers that the user cancelled, Leave leaves the
// bus right after the call without answering.
struct StandInPortal {
    PortalMode mode;
    std::vector<std::string> uris;
    std::chrono::milliseconds delay;
    bool owned = false;  // it got the portal's name on the bus

    std::mutex lock;  // guards what the last call brought:
    std::string parent, title, token;
    bool directory = false, multiple = false;
    int calls = 0;

    StandInPortal(const std::string& address, PortalMode mode, std::vector<std::string> uris,
                  std::chrono::milliseconds delay = std::chrono::milliseconds(300));
    ~StandInPortal();
    StandInPortal(const StandInPortal&) = delete;
    StandInPortal& operator=(const StandInPortal&) = delete;

    GMainContext* context = nullptr;
    GDBusConnection* bus = nullptr;
    std::atomic<bool> stop{false};
    std::thread thread;
};

// A local path as a "file://" URI, escaped as the portal writes it.
std::string file_uri(const std::filesystem::path& path);

}  // namespace qf::test
