// The owned name of a scanned item in 16 bytes: names of up to 15 bytes live inline, longer
// ones in one heap block that moves with the name. Trees hold one per node, so every byte
// here counts once per file on disk. The bytes are the file system's exact name bytes.
#pragma once

#include <compare>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>

namespace qf {

struct NodeName {
    NodeName() noexcept { clear_inline(); }
    NodeName(std::string_view text) { assign(text); }  // NOLINT: names convert from text freely
    NodeName(const std::string& text) : NodeName(std::string_view(text)) {}
    NodeName(const char* text) : NodeName(std::string_view(text)) {}
    NodeName(const NodeName& other) { assign(other.view()); }
    NodeName(NodeName&& other) noexcept {
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        other.clear_inline();
    }
    NodeName& operator=(const NodeName& other) {
        if (this != &other) {
            NodeName copy(other);
            swap(copy);
        }
        return *this;
    }
    NodeName& operator=(NodeName&& other) noexcept {
        if (this != &other) {
            release();
            std::memcpy(bytes_, other.bytes_, sizeof bytes_);
            other.clear_inline();
        }
        return *this;
    }
    NodeName& operator=(std::string_view text) {
        NodeName copy(text);
        swap(copy);
        return *this;
    }
    NodeName& operator=(const std::string& text) { return *this = std::string_view(text); }
    NodeName& operator=(const char* text) { return *this = std::string_view(text); }
    ~NodeName() { release(); }

    std::string_view view() const noexcept {
        if (is_heap()) return {heap_ptr(), heap_size()};
        return {bytes_, static_cast<std::size_t>(static_cast<unsigned char>(bytes_[TAG]))};
    }
    operator std::string_view() const noexcept { return view(); }  // NOLINT
    std::string str() const { return std::string(view()); }
    const char* data() const noexcept { return view().data(); }
    std::size_t size() const noexcept { return view().size(); }
    bool empty() const noexcept { return size() == 0; }

    void swap(NodeName& other) noexcept {
        char tmp[sizeof bytes_];
        std::memcpy(tmp, bytes_, sizeof bytes_);
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        std::memcpy(other.bytes_, tmp, sizeof bytes_);
    }

    friend bool operator==(const NodeName& a, const NodeName& b) noexcept { return a.view() == b.view(); }
    friend bool operator==(const NodeName& a, std::string_view b) noexcept { return a.view() == b; }
    friend bool operator==(const NodeName& a, const std::string& b) noexcept { return a.view() == b; }
    friend bool operator==(const NodeName& a, const char* b) noexcept { return a.view() == b; }
    // Byte-wise order (unsigned bytes), a prefix first.
    friend std::strong_ordering operator<=>(const NodeName& a, const NodeName& b) noexcept {
        return a.view() <=> b.view();
    }
    friend std::strong_ordering operator<=>(const NodeName& a, std::string_view b) noexcept {
        return a.view() <=> b;
    }
    friend std::strong_ordering operator<=>(const NodeName& a, const std::string& b) noexcept {
        return a.view() <=> std::string_view(b);
    }

private:
    static constexpr std::size_t TAG = 15;  // inline: the length (0..15); heap: HEAP_TAG
    static constexpr unsigned char HEAP_TAG = 0xFF;
    static constexpr std::size_t INLINE_MAX = 15;

    bool is_heap() const noexcept { return static_cast<unsigned char>(bytes_[TAG]) == HEAP_TAG; }
    const char* heap_ptr() const noexcept {
        const char* p;
        std::memcpy(&p, bytes_, sizeof p);
        return p;
    }
    std::size_t heap_size() const noexcept {
        std::uint32_t n;
        std::memcpy(&n, bytes_ + sizeof(char*), sizeof n);
        return n;
    }
    void clear_inline() noexcept {
        std::memset(bytes_, 0, sizeof bytes_);
    }
    void release() noexcept {
        if (is_heap()) delete[] heap_ptr();
        clear_inline();
    }
    void assign(std::string_view text) {
        clear_inline();
        if (text.size() <= INLINE_MAX) {
            std::memcpy(bytes_, text.data(), text.size());
            bytes_[TAG] = static_cast<char>(text.size());
            return;
        }
        // Names are file names (at most a few hundred bytes) or root paths: far below 4 GiB.
        char* p = new char[text.size()];
        std::memcpy(p, text.data(), text.size());
        const auto n = static_cast<std::uint32_t>(text.size());
        std::memcpy(bytes_, &p, sizeof p);
        std::memcpy(bytes_ + sizeof(char*), &n, sizeof n);
        bytes_[TAG] = static_cast<char>(HEAP_TAG);
    }

    alignas(8) char bytes_[16];
};

static_assert(sizeof(NodeName) == 16);

// For test messages; defined out of line so this header, which every tree user includes,
// does not pull in the stream library.
std::ostream& operator<<(std::ostream& os, const NodeName& name);

inline std::string operator+(const std::string& a, const NodeName& b) { return a + std::string(b.view()); }
inline std::string operator+(const NodeName& a, const std::string& b) { return std::string(a.view()) + b; }

}  // namespace qf
