// One-way unbounded channel: many senders, one receiver. Every worker hands its
// results to the UI thread (or to the thread that started it) through one of these.
//
// - send never blocks; when the receiver is gone it fails quietly and the message is
//   dropped on the sending thread (a large tree is then freed by the worker, not the UI).
// - The receiver can look now or wait until a deadline, and tells apart a message,
//   "empty" (nothing yet) and "disconnected" (nothing queued and every sender gone).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <utility>

namespace qf {

enum class RecvError { Empty, Disconnected };

template <class T>
struct ChannelState {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<T> queue;
    std::size_t senders = 1;
    bool receiver_alive = true;
};

template <class T>
struct Sender {
    std::shared_ptr<ChannelState<T>> state;

    Sender() = default;
    explicit Sender(std::shared_ptr<ChannelState<T>> s) : state(std::move(s)) {}
    Sender(const Sender& other) : state(other.state) {
        if (state) {
            std::lock_guard lock(state->mutex);
            ++state->senders;
        }
    }
    Sender(Sender&& other) noexcept = default;
    Sender& operator=(Sender other) noexcept {
        std::swap(state, other.state);
        return *this;
    }
    ~Sender() { release(); }

    // False when the receiver is gone; the message is then destroyed here.
    bool send(T message) const {
        if (!state) return false;
        {
            std::lock_guard lock(state->mutex);
            if (state->receiver_alive) {
                state->queue.push_back(std::move(message));
                state->ready.notify_one();
                return true;
            }
        }
        return false;  // `message` dies here, outside the lock
    }

private:
    void release() {
        if (!state) return;
        {
            std::lock_guard lock(state->mutex);
            if (--state->senders == 0) state->ready.notify_all();
        }
        state.reset();
    }
};

template <class T>
struct Receiver {
    std::shared_ptr<ChannelState<T>> state;

    Receiver() = default;
    explicit Receiver(std::shared_ptr<ChannelState<T>> s) : state(std::move(s)) {}
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&& other) noexcept {
        if (this != &other) {
            close();
            state = std::move(other.state);
        }
        return *this;
    }
    ~Receiver() { close(); }

    std::expected<T, RecvError> try_recv() {
        if (!state) return std::unexpected(RecvError::Disconnected);
        std::lock_guard lock(state->mutex);
        return take_locked();
    }

    template <class Clock, class Duration>
    std::expected<T, RecvError> recv_until(std::chrono::time_point<Clock, Duration> deadline) {
        if (!state) return std::unexpected(RecvError::Disconnected);
        std::unique_lock lock(state->mutex);
        state->ready.wait_until(lock, deadline, [&] { return !state->queue.empty() || state->senders == 0; });
        return take_locked();
    }

    template <class Rep, class Period>
    std::expected<T, RecvError> recv_for(std::chrono::duration<Rep, Period> wait) {
        return recv_until(std::chrono::steady_clock::now() + wait);
    }

private:
    std::expected<T, RecvError> take_locked() {
        if (!state->queue.empty()) {
            T message = std::move(state->queue.front());
            state->queue.pop_front();
            return message;
        }
        if (state->senders == 0) return std::unexpected(RecvError::Disconnected);
        return std::unexpected(RecvError::Empty);
    }

    void close() {
        if (!state) return;
        std::deque<T> dropped;
        {
            std::lock_guard lock(state->mutex);
            state->receiver_alive = false;
            dropped.swap(state->queue);
        }
        state.reset();
    }
};

template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel() {
    auto state = std::make_shared<ChannelState<T>>();
    return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace qf
