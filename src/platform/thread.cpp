/*
 * Starts detached threads, counts the workers the process should wait for, and ends the program
 * with a message on a fatal fault. spawn_detached passes name and body to thread_main through a
 * heap object. Separately, hold_process_open raises a shared count that its token lowers again,
 * and wait_for_held_workers sleeps until that count is zero or time runs out.
 */
#include "platform/thread.h"
#include "platform/spawn_gate.h"

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <string>

namespace qf {
namespace {

struct ThreadStart {
    std::string name;
    std::function<void()> body;
};

void* thread_main(void* arg) {
    std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(arg));
    if (!start->name.empty()) pthread_setname_np(pthread_self(), start->name.c_str());
    try {
        start->body();
    } catch (const std::exception& e) {
        die(thrown_message(start->name, e.what()));
    } catch (...) {
        die(thrown_message(start->name, "an unknown exception"));
    }
    return nullptr;
}

// Never destroyed: workers let go of their hold while the process ends.
struct Holds {
    std::mutex mutex;
    std::condition_variable released;
    int count = 0;
};

Holds& holds() {
    static Holds* const all = new Holds;
    return *all;
}

}  // namespace

std::shared_ptr<void> hold_process_open() {
    Holds& h = holds();
    {
        std::lock_guard lock(h.mutex);
        ++h.count;
    }
    // Nothing is freed here: the deleter lowers the count once the last copy is gone. The lock
    // above has ended by now because a failed allocation in this constructor runs the deleter,
    // which takes the same mutex.
    return std::shared_ptr<void>(&h, [](void* p) {
        Holds& h = *static_cast<Holds*>(p);
        std::lock_guard lock(h.mutex);
        if (--h.count == 0) h.released.notify_all();
    });
}

bool wait_for_held_workers(std::chrono::milliseconds limit) {
    Holds& h = holds();
    std::unique_lock lock(h.mutex);
    return h.released.wait_for(lock, limit, [&] { return h.count == 0; });
}

std::string failed_start_message(std::string_view name) {
    if (name.empty()) return "failed to spawn thread";
    std::string words(name);
    std::ranges::replace(words, '-', ' ');
    return "spawn " + words + " thread";
}

std::string thrown_message(std::string_view name, std::string_view what) {
    return (name.empty() ? std::string("a") : std::string(name)) + " thread failed: " + std::string(what);
}

void spawn_detached(std::string_view name, std::function<void()> body) {
    // Linux refuses thread names over 15 bytes. A throw in "background-scanner" is reported under
    // "background-scan", while a failed start shows the full name.
    const std::string_view kept = name.substr(0, 15);
    if (!thread_spawn_allowed()) die(failed_start_message(name));
    auto start = std::make_unique<ThreadStart>(ThreadStart{std::string(kept), std::move(body)});
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) die(failed_start_message(name));
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const int rc = pthread_create(&thread, &attr, thread_main, start.get());
    pthread_attr_destroy(&attr);
    if (rc != 0) die(failed_start_message(name));
    // release drops the pointer without touching the object, which the thread may already have
    // freed.
    start.release();  // the thread owns it now
}

void die(std::string_view message) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    // _Exit runs no destructors or exit handlers and may leave streams unflushed, hence the
    // explicit flush.
    std::fflush(stderr);
    std::_Exit(101);
}

}  // namespace qf
