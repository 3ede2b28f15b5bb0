// Runs the built program's "--render-icon" mode and reads back what it wrote.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/carried_icons.h"
#include "app/icon.h"
#include "app/icon_png.h"
#include "icon_samples.h"
#include "platform/process.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

namespace fs = std::filesystem;
using test::ICON_SAMPLES;
using test::icon_pixel;
using test::TempDir;

// Runs the built program as a child process with `--render-icon` and checks its exit status, its
// output streams and the PNG it leaves in a temporary folder. `render_icon` starts the program,
// `read_png` turns the file into this struct, and `pixel_at` picks out colours to compare with
// known samples of the drawing. The header fields are parsed by hand, so they describe the file as
// stored and not what a decoder made of it. The last two tests start no process: they call the PNG
// encoder and decoder and the packed icon lookup directly.
struct Png {
    std::uint32_t width = 0, height = 0;
    int bit_depth = 0, colour_type = 0, interlace = 0;
    std::vector<std::uint8_t> rgba;
};

// PNG stores integers with the highest byte first, so 00 00 02 00 reads as 512. Each char goes
// through `uint8_t` because a signed char of 0x80 or more would otherwise spread its sign into the
// higher bits. The caller must make sure that `at + 3` is inside the string.
std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
    return (std::uint32_t{static_cast<std::uint8_t>(bytes[at])} << 24) |
           (std::uint32_t{static_cast<std::uint8_t>(bytes[at + 1])} << 16) |
           (std::uint32_t{static_cast<std::uint8_t>(bytes[at + 2])} << 8) | static_cast<std::uint8_t>(bytes[at + 3]);
}

// The header fields straight from the file's IHDR chunk, the pixels through libpng.
std::optional<Png> read_png(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 33 bytes are the 8-byte signature and the whole IHDR chunk: 4 of length, 4 of type, 13 of
    // data and 4 of checksum. Every fixed offset read below, up to 28, is therefore in range.
    if (bytes.size() < 33 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return std::nullopt;
    Png png;
    // The IHDR data starts at offset 16: width, height, then one byte each for bit depth, colour
    // type, compression, filter and interlace.
    png.width = big_endian(bytes, 16);
    png.height = big_endian(bytes, 20);
    png.bit_depth = static_cast<std::uint8_t>(bytes[24]);
    png.colour_type = static_cast<std::uint8_t>(bytes[25]);
    png.interlace = static_cast<std::uint8_t>(bytes[28]);

    auto pixels = decode_icon_png(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    if (!pixels) return std::nullopt;
    png.rgba = std::move(pixels->rgba);
    return png;
}

std::array<int, 4> pixel_at(const Png& png, std::uint32_t x, std::uint32_t y) {
    // Rows are packed without padding, four bytes to a pixel: (63, 63) in a 64-pixel image starts
    // at (63 * 64 + 63) * 4 = 16380. There is no range check, so x and y must lie inside the
    // image.
    const std::size_t i = (std::size_t{y} * png.width + x) * 4;
    return {png.rgba[i], png.rgba[i + 1], png.rgba[i + 2], png.rgba[i + 3]};
}

// Runs the program in `folder` as its working folder.
CapturedOutput render_icon(const fs::path& folder, const std::vector<std::string>& args) {
    // The second "sh" becomes `$0` and the folder `$1`; after `shift`, `"$@"` is the program with
    // its arguments, and the quotes keep empty or odd ones intact. `exec` replaces the shell, so
    // the exit status is the program's own. If `cd` fails, the program is not run.
    std::vector<std::string> argv = {"sh", "-c", "cd \"$1\" && shift && exec \"$@\"", "sh", folder.string(),
                                     QUENFARL_EXE, "--render-icon"};
    argv.insert(argv.end(), args.begin(), args.end());
    auto result = run_captured(argv);
    // ASSERT cannot be used in a function that returns a value, so a failed start is recorded here
    // and the status -1 makes the callers' checks fail as well.
    EXPECT_TRUE(result) << result.error().text;
    return result.value_or(CapturedOutput{-1, "", ""});
}

TEST(RenderIconMode, WritesAStraightAlphaRgbaPng) {
    TempDir dir;
    const auto run = render_icon(dir.path, {"out.png", "64"});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");

    const auto png = read_png(dir.path / "out.png");
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, 64u);
    EXPECT_EQ(png->height, 64u);
    EXPECT_EQ(png->bit_depth, 8);
    EXPECT_EQ(png->colour_type, PNG_COLOR_TYPE_RGB_ALPHA);
    EXPECT_EQ(png->interlace, PNG_INTERLACE_NONE);

    for (const auto& [x, y] : {std::pair{0u, 0u}, {63u, 0u}, {0u, 63u}, {63u, 63u}})
        EXPECT_EQ(pixel_at(*png, x, y), (std::array<int, 4>{0, 0, 0, 0})) << "corner " << x << "," << y;
    for (const auto& sample : ICON_SAMPLES) {
        if (sample.large_only) continue;  // 64 pixels is the small drawing
        const auto [x, y] = icon_pixel(sample.x, sample.y, 64).value();
        const auto got = pixel_at(*png, x, y);
        // A sample is either fully transparent, with its colour zeroed too, or fully opaque; one
        // step of rounding is allowed per channel.
        const std::array<int, 4> want =
            sample.opacity == 0 ? std::array<int, 4>{0, 0, 0, 0}
                                : std::array<int, 4>{sample.colour.r, sample.colour.g, sample.colour.b, 255};
        for (int c = 0; c < 4; ++c) EXPECT_LE(std::abs(got[c] - want[c]), 1) << sample.what << " channel " << c;
    }
}

TEST(RenderIconMode, TranslucentPixelsAreWrittenWithStraightAlpha) {
    TempDir dir;
    ASSERT_EQ(render_icon(dir.path, {"out.png", "128"}).exit_status, 0);
    const auto png = read_png(dir.path / "out.png");
    ASSERT_TRUE(png);
    // The square over the notch: red at 0.88 opacity keeps its full colour in the file.
    const auto [x, y] = icon_pixel(72.5, 27.5, 128).value();
    // 0.88 * 255 is about 224, the alpha expected below. Had the colour been multiplied by it, red
    // would also read about 224 instead of 255, far outside the tolerance of 2.
    const auto got = pixel_at(*png, x, y);
    EXPECT_NEAR(got[0], 0xFF, 2);
    EXPECT_NEAR(got[1], 0x4D, 2);
    EXPECT_NEAR(got[2], 0x5A, 2);
    EXPECT_NEAR(got[3], 224, 2);
}

TEST(RenderIconMode, WithoutArgumentsWritesIconPngOf512Pixels) {
    TempDir dir;
    const auto run = render_icon(dir.path, {});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    // The default name is relative, so the file lands in the working folder that `render_icon`
    // chose.
    const auto png = read_png(dir.path / "icon.png");
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, 512u);
    EXPECT_EQ(png->height, 512u);
}

TEST(RenderIconMode, SizeArgumentAndItsFallbacks) {
    struct Case {
        std::vector<std::string> args;  // after "--render-icon out.png"
        std::uint32_t size;
    };
    // Text that is not wholly a number, or does not fit 32 bits, gives 512 and still succeeds. A
    // leading plus is accepted, a space or a unit is not, and arguments after the size are
    // ignored.
    const Case cases[] = {
        {{}, 512},
        {{"+64"}, 64},
        {{"65"}, 65},
        {{"1"}, 1},
        {{"abc"}, 512},
        {{"-1"}, 512},
        {{"99999999999"}, 512},  // beyond 32 bits
        {{""}, 512},
        {{"+"}, 512},
        {{" 64"}, 512},
        {{"64px"}, 512},
        {{"32", "ignored"}, 32},
    };
    for (const auto& c : cases) {
        // A new folder for each case, so a file left by an earlier one cannot pass for this one's
        // output.
        TempDir dir;
        std::vector<std::string> args = {"out.png"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto run = render_icon(dir.path, args);
        const std::string label = c.args.empty() ? "(none)" : "\"" + c.args[0] + "\"";
        ASSERT_EQ(run.exit_status, 0) << label << ": " << run.err;
        const auto png = read_png(dir.path / "out.png");
        ASSERT_TRUE(png) << label;
        EXPECT_EQ(png->width, c.size) << label;
        EXPECT_EQ(png->height, c.size) << label;
    }
}

TEST(RenderIconMode, RefusesSizesTheRasteriserCannotDraw) {
    // These do parse as 32-bit numbers, so they are refused with an error instead of falling back
    // to 512. 32768 is the first size too large, and 4294967295 the largest value that fits 32
    // bits.
    for (const std::string size : {"0", "+0", "32768", "536870912", "4294967295"}) {
        TempDir dir;
        const auto run = render_icon(dir.path, {"out.png", size});
        EXPECT_EQ(run.exit_status, 1) << size;
        EXPECT_NE(run.err.find("from 1 to 32767"), std::string::npos) << size << ": " << run.err;
        EXPECT_FALSE(fs::exists(dir.path / "out.png")) << size;
    }
}

TEST(RenderIconMode, AnOutputInAMissingFolderIsReportedAndWritesNothing) {
    TempDir dir;
    const std::string out = (dir.path / "missing" / "out.png").string();
    const auto run = render_icon(dir.path, {out, "64"});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.err, "could not write " + out + ": No such file or directory\n");
    EXPECT_FALSE(fs::exists(dir.path / "missing"));
    // Nothing at all may be left behind, neither the missing folder nor a partial file beside it.
    EXPECT_TRUE(fs::is_empty(dir.path));
}

TEST(RenderIconMode, TheOutputNameIsUsedByteForByte) {
    TempDir dir;
    // The leading dash must not be taken for an option, and the bytes ff fe are not valid UTF-8,
    // so any re-encoding of the name would show.
    const std::string out = "-icon \xff\xfe 'x'.png";
    ASSERT_EQ(render_icon(dir.path, {out, "16"}).exit_status, 0);
    EXPECT_TRUE(fs::exists(dir.path / out));
}

// The sizes the program carries ready-made and the ones it draws when asked give the same file
// as the renderer: what the build carried is what the renderer writes now.
TEST(RenderIconMode, EverySizeIsTheRenderersFileByteForByte) {
    std::vector<std::uint32_t> sizes(std::begin(CARRIED_ICON_SIZES), std::end(CARRIED_ICON_SIZES));
    for (const std::uint32_t drawn : {1u, 17u, 65u, 100u}) sizes.push_back(drawn);
    for (const std::uint32_t size : sizes) {
        TempDir dir;
        const auto run = render_icon(dir.path, {"out.png", std::to_string(size)});
        ASSERT_EQ(run.exit_status, 0) << size << ": " << run.err;
        EXPECT_EQ(run.err, "") << size;
        std::ifstream in(dir.path / "out.png", std::ios::binary);
        const std::vector<std::uint8_t> written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto image = render_app_icon(size);
        ASSERT_TRUE(image) << size;
        // The conversion is done in place and has to come before encoding, because the file holds
        // straight alpha; without it the translucent pixels would differ from the program's.
        to_straight_alpha(image->rgba);
        const auto png = encode_icon_png(*image);
        ASSERT_TRUE(png) << size;
        EXPECT_EQ(written, *png) << size;
    }
}

// The window's icon is the carried file decoded: the decoder gives back the straight-alpha
// pixels the encoder was handed, half-transparent ones included, and refuses bytes that are
// not a PNG or are cut short before the image data ends, instead of handing out a partial image.
TEST(IconPng, DecodesWhatWasEncodedAndRefusesBrokenFiles) {
    // Width and height differ so that swapping them would be noticed.
    IconImage image{3, 2, {}};
    // The 24 bytes run from 1 to 23 * 11 + 1 = 254 without wrapping, so all differ and every alpha
    // value is partly transparent.
    for (std::uint8_t i = 0; i < 3 * 2 * 4; ++i) image.rgba.push_back(static_cast<std::uint8_t>(i * 11 + 1));
    const auto png = encode_icon_png(image);
    ASSERT_TRUE(png);
    const auto back = decode_icon_png(*png);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 3u);
    EXPECT_EQ(back->height, 2u);
    EXPECT_EQ(back->rgba, image.rgba);

    const std::vector<std::uint8_t> garbage = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The cuts leave nothing, the signature alone, a little more than the header, and a file
    // without its last 20 bytes. Those 20 are the 12-byte IEND chunk and 8 bytes before it, so the
    // cut reaches past the end marker.
    for (const std::size_t kept : {std::size_t{0}, std::size_t{8}, std::size_t{40}, png->size() - 20})
        EXPECT_FALSE(decode_icon_png(std::span(*png).first(kept))) << kept;
    EXPECT_FALSE(decode_icon_png(garbage));
}

TEST(CarriedIcons, FindsEachPackedSizeAndNothingElse) {
    // `c` is empty on purpose: a packed file of no bytes must still be found, as an empty result
    // and not as a missing one.
    const std::vector<std::uint8_t> a = {1, 2, 3}, b = {9}, c = {};
    const auto packed = pack_carried_icons({{16, a}, {32, b}, {48, c}});
    // Spans have no equality operator, so the bytes are copied into a vector; `nullopt` stays
    // distinct from an empty file.
    const auto bytes = [](std::optional<std::span<const std::uint8_t>> found) {
        return found ? std::optional(std::vector<std::uint8_t>(found->begin(), found->end())) : std::nullopt;
    };
    EXPECT_EQ(bytes(find_carried_icon(packed, 16)), a);
    EXPECT_EQ(bytes(find_carried_icon(packed, 32)), b);
    EXPECT_EQ(bytes(find_carried_icon(packed, 48)), c);
    EXPECT_EQ(bytes(find_carried_icon(packed, 17)), std::nullopt);
    EXPECT_EQ(bytes(find_carried_icon(packed, 0)), std::nullopt);
    // Cut short anywhere (a record or a file missing): nothing is found past the cut.
    EXPECT_EQ(bytes(find_carried_icon({}, 16)), std::nullopt);
    EXPECT_EQ(bytes(find_carried_icon(std::span(packed).first(3), 16)), std::nullopt);
    EXPECT_EQ(bytes(find_carried_icon(std::span(packed).first(4 + 12 + 4), 32)), std::nullopt);
    // Losing one byte from the end makes 32 unfindable, while 16 is still returned whole: a cut
    // hides the file it reaches, not those before it.
    EXPECT_EQ(bytes(find_carried_icon(std::span(packed).first(packed.size() - 1), 32)), std::nullopt);
    EXPECT_EQ(bytes(find_carried_icon(std::span(packed).first(packed.size() - 1), 16)), a);
}

}  // namespace
}  // namespace qf
