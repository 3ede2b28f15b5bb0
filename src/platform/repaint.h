// How a worker wakes the window after it sent its message. The handle is made before the
// window exists and handed to every worker; asking for a repaint does nothing until the
// window connects its waker, and nothing again once it has disconnected, so a worker that
// finishes after the window closed is safe.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

namespace qf {

struct RepaintSlot {
    std::mutex mutex;
    std::function<void()> wake;  // empty: no window
};

struct RepaintHandle {
    std::shared_ptr<RepaintSlot> slot = std::make_shared<RepaintSlot>();

    // Any thread. Runs the window's waker, if one is connected.
    void request() const;
    // The window connects its waker once it exists, and disconnects it before it goes away;
    // after disconnect returns no request reaches the old waker any more.
    void connect(std::function<void()> wake) const;
    void disconnect() const;
};

}  // namespace qf
