/*
 * Finds a file's category from the text after the last dot of its name and builds the file entries
 * that carry it. category_of_name folds the extension into a stack buffer and hands it to lookup.
 * Up to eight bytes become one number, searched for in a table that is merged and sorted at
 * compile time; longer extensions are compared with the few listed names of their length. What is
 * not listed becomes Other. The tables are constant, so lookups share no state that changes.
 */
#include "core/category.h"
#include "platform/ascii.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace qf {
namespace {
// `ext` must be lower case: names are folded before the lookup and then compared byte for byte, so
// a row with a capital letter would never match.
struct ExtensionRow {
    const char* ext;
    Category category;
};

// The extension lists grouped by length, so a lookup compares only names of its own length.
constexpr ExtensionRow LEN1[] = {
    {"a", Category::Apps},
    {"c", Category::Code},
    {"h", Category::Code},
    {"o", Category::Apps},
};
// The order of rows within a table does not matter to the lookup, since packed_rows sorts them all
// by key.
constexpr ExtensionRow LEN2[] = {
    {"7z", Category::Archives},
    {"cc", Category::Code},
    {"cs", Category::Code},
    {"db", Category::Code},
    {"go", Category::Code},
    {"gz", Category::Archives},
    {"js", Category::Code},
    {"kt", Category::Code},
    {"md", Category::Documents},
    {"pt", Category::Code},
    {"py", Category::Code},
    {"rb", Category::Code},
    {"rs", Category::Code},
    {"so", Category::Apps},
    {"ts", Category::Code},
    {"xz", Category::Archives},
};
constexpr ExtensionRow LEN3[] = {
    {"3gp", Category::Video},
    {"aac", Category::Audio},
    {"aif", Category::Audio},
    {"apk", Category::Apps},
    {"app", Category::Apps},
    {"arw", Category::Images},
    {"avi", Category::Video},
    {"bin", Category::Apps},
    {"bmp", Category::Images},
    {"bz2", Category::Archives},
    {"cpp", Category::Code},
    {"cr2", Category::Images},
    {"cr3", Category::Images},
    {"css", Category::Code},
    {"csv", Category::Documents},
    {"deb", Category::Apps},
    {"dll", Category::Apps},
    {"dmg", Category::Archives},
    {"dng", Category::Images},
    {"doc", Category::Documents},
    {"exe", Category::Apps},
    {"exr", Category::Images},
    {"flv", Category::Video},
    {"gif", Category::Images},
    {"hpp", Category::Code},
    {"ico", Category::Images},
    {"img", Category::Archives},
    {"ipa", Category::Apps},
    {"iso", Category::Archives},
    {"jar", Category::Apps},
    {"jpg", Category::Images},
    {"jsx", Category::Code},
    {"key", Category::Documents},
    {"lib", Category::Apps},
    {"log", Category::Code},
    {"m4a", Category::Audio},
    {"m4v", Category::Video},
    {"mid", Category::Audio},
    {"mkv", Category::Video},
    {"mov", Category::Video},
    {"mp3", Category::Audio},
    {"mp4", Category::Video},
    {"mpg", Category::Video},
    {"msi", Category::Apps},
    {"mts", Category::Video},
    {"nef", Category::Images},
    {"npy", Category::Code},
    {"odp", Category::Documents},
    {"ods", Category::Documents},
    {"odt", Category::Documents},
    {"ogg", Category::Audio},
    {"orf", Category::Images},
    {"pdf", Category::Documents},
    {"php", Category::Code},
    {"pkg", Category::Archives},
    {"png", Category::Images},
    {"ppt", Category::Documents},
    {"psd", Category::Images},
    {"r3d", Category::Video},
    {"raf", Category::Images},
    {"rar", Category::Archives},
    {"raw", Category::Images},
    {"rpm", Category::Apps},
    {"rtf", Category::Documents},
    {"rw2", Category::Images},
    {"sql", Category::Code},
    {"svg", Category::Images},
    {"tar", Category::Archives},
    {"tgz", Category::Archives},
    {"tif", Category::Images},
    {"tsx", Category::Code},
    {"txt", Category::Documents},
    {"vdi", Category::Archives},
    {"wav", Category::Audio},
    {"wma", Category::Audio},
    {"wmv", Category::Video},
    {"xip", Category::Archives},
    {"xls", Category::Documents},
    {"xml", Category::Code},
    {"yml", Category::Code},
    {"zip", Category::Archives},
    {"zst", Category::Archives},
};
constexpr ExtensionRow LEN4[] = {
    {"aiff", Category::Audio},
    {"alac", Category::Audio},
    {"avif", Category::Images},
    {"braw", Category::Video},
    {"ckpt", Category::Code},
    {"docx", Category::Documents},
    {"epub", Category::Documents},
    {"flac", Category::Audio},
    {"gguf", Category::Code},
    {"heic", Category::Images},
    {"heif", Category::Images},
    {"html", Category::Code},
    {"icns", Category::Images},
    {"insv", Category::Video},
    {"java", Category::Code},
    {"jpeg", Category::Images},
    {"json", Category::Code},
    {"m2ts", Category::Video},
    {"midi", Category::Audio},
    {"mpeg", Category::Video},
    {"onnx", Category::Code},
    {"opus", Category::Audio},
    {"pptx", Category::Documents},
    {"rlib", Category::Apps},
    {"tiff", Category::Images},
    {"toml", Category::Code},
    {"vmdk", Category::Archives},
    {"wasm", Category::Apps},
    {"webm", Category::Video},
    {"webp", Category::Images},
    {"xlsx", Category::Documents},
    {"yaml", Category::Code},
};
constexpr ExtensionRow LEN5[] = {
    {"dylib", Category::Apps},
    {"pages", Category::Documents},
    {"qcow2", Category::Archives},
    {"swift", Category::Code},
};
constexpr ExtensionRow LEN6[] = {
    {"logicx", Category::Audio},
    {"prores", Category::Video},
    {"sqlite", Category::Code},
};
constexpr ExtensionRow LEN7[] = {
    {"numbers", Category::Documents},
    {"parquet", Category::Code},
};
constexpr ExtensionRow LEN8[] = {
    {"appimage", Category::Apps},
};
// From here on the names are too long for a 64-bit key, so they stay out of PACKED and out of its
// check for duplicates. Each must have exactly the length its table is named for, because lookup
// compares that many bytes of it.
constexpr ExtensionRow LEN9[] = {
    {"framework", Category::Apps},
};
constexpr ExtensionRow LEN11[] = {
    {"safetensors", Category::Code},
    {"sparseimage", Category::Archives},
};
constexpr ExtensionRow LEN12[] = {
    {"sparsebundle", Category::Archives},
};

// Extensions of up to eight bytes as one number each (the bytes in order from the top, zero
// after them: no name holds a zero byte, so lengths cannot be confused), in one sorted table:
// a lookup is a binary search over numbers instead of a scan of strings.
struct PackedRow {
    std::uint64_t key;
    Category category;
};

// Takes 1 to 8 bytes. "gz" is 0x67 0x7A, so the loop gives 0x677A and the shift by 8 * (8 - 2) =
// 48 bits moves it to the top: 0x677A000000000000. A length of 0 would shift by 64 bits, which is
// undefined; category_of_name never passes one on.
constexpr std::uint64_t pack(const char* ext, std::size_t len) {
    std::uint64_t key = 0;
    // The cast to unsigned char keeps a byte of 0x80 or more from being sign-extended over the
    // bytes already packed.
    for (std::size_t i = 0; i < len; ++i) key = key << 8 | static_cast<unsigned char>(ext[i]);
    return len == 8 ? key : key << (8 * (8 - len));
}

template <std::size_t... N>
constexpr auto packed_rows(const ExtensionRow (&... tables)[N]) {
    // The row counts are deduced from the tables and added up, so the array has exactly one slot
    // per row and grows by itself when a row is added.
    std::array<PackedRow, (N + ...)> rows{};
    std::size_t at = 0;
    const auto add = [&](const auto& table) {
        for (const ExtensionRow& row : table) {
            std::size_t len = 0;
            while (row.ext[len] != 0) ++len;
            rows[at++] = PackedRow{pack(row.ext, len), row.category};
        }
    };
    (add(tables), ...);
    // lookup's binary search and keys_unique both depend on this order.
    std::sort(rows.begin(), rows.end(), [](const PackedRow& a, const PackedRow& b) { return a.key < b.key; });
    return rows;
}

constexpr auto PACKED = packed_rows(LEN1, LEN2, LEN3, LEN4, LEN5, LEN6, LEN7, LEN8);

constexpr bool keys_unique() {
    // In a sorted table equal keys are neighbours, so one pass over adjacent pairs finds every
    // duplicate.
    for (std::size_t i = 1; i < PACKED.size(); ++i)
        if (PACKED[i - 1].key == PACKED[i].key) return false;
    return true;
}
// With two rows for one key, the category found would depend on how the sort happened to order
// them, so the build stops instead.
static_assert(keys_unique(), "an extension is listed twice");

// `ext` is not zero-terminated; only its first `len` bytes may be read.
Category lookup(const char* ext, std::size_t len) {
    if (len <= 8) {
        const std::uint64_t key = pack(ext, len);
        // Finds the first row whose key is not below the one sought. An unlisted extension lands
        // on the next larger row or on the end, so the key is compared again: "ab" lands on "aif",
        // differs, and gives Other.
        const auto it = std::lower_bound(PACKED.begin(), PACKED.end(), key,
                                         [](const PackedRow& row, std::uint64_t k) { return row.key < k; });
        return it != PACKED.end() && it->key == key ? it->category : Category::Other;
    }
    // Reached only with more than eight bytes. The comparison reads `len` bytes from both sides,
    // which is why the table must be the one for that length.
    const auto find = [&](const auto& table) {
        for (const auto& row : table)
            if (std::memcmp(row.ext, ext, len) == 0) return row.category;
        return Category::Other;
    };
    switch (len) {
        case 1: return find(LEN1);
        case 2: return find(LEN2);
        case 3: return find(LEN3);
        case 4: return find(LEN4);
        case 5: return find(LEN5);
        case 6: return find(LEN6);
        case 7: return find(LEN7);
        case 8: return find(LEN8);
        case 9: return find(LEN9);
        case 11: return find(LEN11);
        case 12: return find(LEN12);
        // Ten bytes end up here, as no listed extension has that length.
        default: return Category::Other;
    }
}

}  // namespace

// "Photo.JPG" has its dot at 5, so the length is 9 - 5 - 1 = 3 and "jpg" gives Images. In
// "backup.tar.gz" only "gz" counts.
Category category_of_name(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    // No dot, a leading dot only (.profile) or a trailing dot: no extension.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return Category::Other;
    const std::size_t len = name.size() - dot - 1;
    // Twelve is both the longest listed extension and the size of the buffer below; a longer one
    // in the tables needs both raised.
    if (len > 12) return Category::Other;
    char folded[12];
    for (std::size_t i = 0; i < len; ++i) {
        const char c = name[dot + 1 + i];
        folded[i] = ascii_lower(c);
    }
    return lookup(folded, len);
}

ScanEntry category_of(std::string_view name, std::uint64_t size, std::uint32_t mtime) {
    // The same bytes serve twice: once to make the stored name, once as the text the category is
    // read from.
    return file_entry(NodeName(name), name, size, mtime);
}

ScanEntry file_entry(NodeName name, std::string_view text, std::uint64_t size, std::uint32_t mtime) {
    ScanEntry e;
    e.kind = NodeKind::File;
    // The category comes from `text` alone, so the caller must pass the bytes `name` was made
    // from. It is read before `name` is moved away, in case `text` points into it.
    e.category = static_cast<std::uint8_t>(category_of_name(text));
    e.name = std::move(name);
    e.size = size;
    e.mtime = mtime;
    return e;
}

}  // namespace qf
