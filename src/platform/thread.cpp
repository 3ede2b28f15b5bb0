#include "platform/thread.h"
#include "platform/spawn_gate.h"

#include <pthread.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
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
    start->body();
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

bool spawn_detached(std::string_view name, std::function<void()> body) {
    if (!thread_spawn_allowed()) return false;
    auto start = std::make_unique<ThreadStart>(ThreadStart{std::string(name.substr(0, 15)), std::move(body)});
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const int rc = pthread_create(&thread, &attr, thread_main, start.get());
    pthread_attr_destroy(&attr);
    if (rc != 0) return false;
    start.release();  // the thread owns it now
    return true;
}

void die(std::string_view message) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
    std::_Exit(101);
}

}  // namespace qf
