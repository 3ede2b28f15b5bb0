// The name of a scanned item in 16 bytes: names of up to 15 bytes live inline, longer ones in
// one heap block that moves with the name, or (names a scan keeps, see core/name_store.h) in a
// block shared by many names that the name only points into and never frees. Trees hold one
// per node, so every byte here counts once per file on disk. The bytes are the file system's
// exact name bytes. A copy always owns its bytes; only a move carries a borrowed name along.
#pragma once

#include <compare>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>

namespace qf {

struct NodeName {
    static constexpr std::size_t INLINE_MAX = 15;  // longest name kept inside the 16 bytes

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

    // A name whose bytes stay at `text` for as long as the name (and every name moved from it)
    // is used: inline when short, else pointing there without owning it.
    static NodeName borrowed(std::string_view text) noexcept {
        NodeName name;
        if (text.size() <= INLINE_MAX) {
            std::memcpy(name.bytes_, text.data(), text.size());
            name.bytes_[TAG] = static_cast<char>(text.size());
            return name;
        }
        name.point_at(text, BORROWED_TAG);
        return name;
    }

    // True when the bytes are elsewhere and not this name's to free.
    bool is_borrowed() const noexcept { return static_cast<unsigned char>(bytes_[TAG]) == BORROWED_TAG; }

    std::string_view view() const noexcept {
        if (is_outside()) return {heap_ptr(), heap_size()};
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
    // a < b in the byte-wise order above, without a call for two short names: their bytes
    // are compared as two big-endian words each (zeros after a name compare as a prefix would,
    // and equal words leave the shorter name first).
    friend bool name_less(const NodeName& a, const NodeName& b) noexcept {
        if (a.is_outside() || b.is_outside()) return a.view() < b.view();
        std::uint64_t a0, a1, b0, b1;
        std::memcpy(&a0, a.bytes_, 8);
        std::memcpy(&b0, b.bytes_, 8);
        if (a0 != b0) return __builtin_bswap64(a0) < __builtin_bswap64(b0);
        std::memcpy(&a1, a.bytes_ + 8, 8);
        std::memcpy(&b1, b.bytes_ + 8, 8);
        // The last byte is the length: compared last.
        a1 = __builtin_bswap64(a1);
        b1 = __builtin_bswap64(b1);
        if ((a1 >> 8) != (b1 >> 8)) return (a1 >> 8) < (b1 >> 8);
        return (a1 & 0xFF) < (b1 & 0xFF);
    }

private:
    // inline: the length (0..15); owned heap block: HEAP_TAG; borrowed bytes: BORROWED_TAG
    static constexpr std::size_t TAG = 15;
    static constexpr unsigned char HEAP_TAG = 0xFF;
    static constexpr unsigned char BORROWED_TAG = 0xFE;

    bool is_heap() const noexcept { return static_cast<unsigned char>(bytes_[TAG]) == HEAP_TAG; }
    bool is_outside() const noexcept { return static_cast<unsigned char>(bytes_[TAG]) >= BORROWED_TAG; }
    void point_at(std::string_view text, unsigned char tag) noexcept {
        const char* p = text.data();
        const auto n = static_cast<std::uint32_t>(text.size());
        std::memcpy(bytes_, &p, sizeof p);
        std::memcpy(bytes_ + sizeof(char*), &n, sizeof n);
        bytes_[TAG] = static_cast<char>(tag);
    }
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
        point_at(std::string_view(p, text.size()), HEAP_TAG);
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
