/*
 * The waker runs with the slot's mutex held, so disconnect waits for a running one, and a waker
 * must not call back into its handle.
 */
#include "platform/repaint.h"

namespace qf {

void RepaintHandle::request() const {
    if (!slot) return;
    std::lock_guard lock(slot->mutex);
    if (slot->wake) slot->wake();
}

void RepaintHandle::connect(std::function<void()> wake) const {
    std::lock_guard lock(slot->mutex);
    slot->wake = std::move(wake);
}

void RepaintHandle::disconnect() const {
    // Destroyed after the lock is released, so the old waker's captures are torn down without the
    // mutex held.
    std::function<void()> old;
    {
        std::lock_guard lock(slot->mutex);
        old.swap(slot->wake);
    }
}

}  // namespace qf
