/*
 * Checks how a file name is turned into a category. One table holds names at the edges of the
 * rule, a second test goes through lists of extensions in lower and upper case, and the last one
 * checks the entry that category_of builds from a name, size and time. The tests share no state
 * and can run in any order.
 */
#include "core/category.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(Category, ByLastExtension) {
    // The text after the last dot decides: backup.tar.gz is judged by gz, and notes.txt.bak by
    // bak, so the txt before it counts for nothing. A trailing space belongs to the extension,
    // which is why "x.mp4 " is Other.
    const struct {
        const char* name;
        Category expected;
    } cases[] = {
        {"Makefile", Category::Other},       {".bashrc", Category::Other},
        {"ends.with.dot.", Category::Other},  {"x.abcdefghijklm", Category::Other},  // 13 bytes
        {"X.MP4", Category::Video},           {"x.Mp4", Category::Video},
        {"x.mp4", Category::Video},           {"x.mp4 ", Category::Other},
        {"lib.A", Category::Apps},            {"x.H", Category::Code},
        {"d.sparsebundle", Category::Archives}, {"m.safetensors", Category::Code},
        {"x.AppImage", Category::Apps},       {"k.key", Category::Documents},
        {"a.log", Category::Code},            {"a.db", Category::Code},
        {"r.md", Category::Documents},        {"backup.tar.gz", Category::Archives},
        {"photo.JPG", Category::Images},      {"notes.txt.bak", Category::Other},
        {"x.jpé", Category::Other},           {"song.flac", Category::Audio},
        {"a.c", Category::Code},              {"x.o", Category::Apps},
        {"x.b", Category::Other},             {"x.framework", Category::Apps},
        {"x.sparseimage", Category::Archives}, {"x.numbers", Category::Documents},
    };
    for (const auto& c : cases) EXPECT_EQ(category_of_name(c.name), c.expected) << c.name;
}

TEST(Category, EveryListedExtensionIsFound) {
    const struct {
        Category category;
        const char* list;
    } lists[] = {
        {Category::Video, "3gp avi flv m4v mkv mov mp4 mpg mts r3d wmv braw insv m2ts mpeg webm prores"},
        {Category::Audio, "aac aif m4a mid mp3 ogg wav wma aiff alac flac midi opus logicx"},
        {Category::Images,
         "arw bmp cr2 cr3 dng exr gif ico jpg nef orf png psd raf raw rw2 svg tif avif heic heif icns jpeg tiff webp"},
        {Category::Documents, "md csv doc key odp ods odt pdf ppt rtf txt xls docx epub pptx xlsx pages numbers"},
        {Category::Archives, "7z gz xz bz2 dmg img iso pkg rar tar tgz vdi xip zip zst vmdk qcow2 sparseimage sparsebundle"},
        {Category::Code,
         "c h cc cs db go js kt pt py rb rs ts cpp css hpp jsx log npy php sql tsx xml yml ckpt gguf html java json onnx "
         "toml yaml swift sqlite parquet safetensors"},
        {Category::Apps, "a o so apk app bin deb dll exe ipa jar lib msi rpm rlib wasm dylib appimage framework"},
    };
    int total = 0;
    for (const auto& l : lists) {
        std::string list = l.list;
        std::size_t start = 0;
        while (start < list.size()) {
            std::size_t end = list.find(' ', start);
            // The last word has no space after it. Without this line, start would become npos + 1,
            // which wraps to 0, and the loop would begin the list again.
            if (end == std::string::npos) end = list.size();
            const std::string ext = list.substr(start, end - start);
            EXPECT_EQ(category_of_name("file." + ext), l.category) << ext;
            std::string upper = ext;
            // toupper is undefined for most negative values, which a plain char can hold, hence
            // the cast to unsigned char.
            for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            EXPECT_EQ(category_of_name("FILE." + upper), l.category) << upper;
            ++total;
            start = end + 1;
        }
    }
    // Catches a word lost from the lists above. An extension counts once, though it is checked in
    // two spellings.
    EXPECT_EQ(total, 148);
}

TEST(Category, FileEntryCarriesNameSizeTimeAndCategory) {
    ScanEntry e = category_of("clip.webm", 4096, 1700000000);
    EXPECT_EQ(e.kind, NodeKind::File);
    EXPECT_EQ(e.name, "clip.webm");
    EXPECT_EQ(e.size, 4096u);
    EXPECT_EQ(e.mtime, 1700000000u);
    EXPECT_EQ(e.category, static_cast<std::uint8_t>(Category::Video));
    EXPECT_TRUE(e.children.empty());
}

}  // namespace
}  // namespace qf
