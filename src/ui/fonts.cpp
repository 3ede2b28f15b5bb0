#include "ui/fonts.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <imgui.h>
#include <imgui_freetype.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "core/glyph_slot.h"
#include "core/unicode_text.h"
#include "platform/resident_pages.h"
#include "settings/i18n.h"
#include "ui/pictograph_glyphs.h"

namespace qf {
namespace {

// Emoji faces, the colour one first; the atlas gets their glyphs through their slots.
constexpr const char* PICTOGRAPH_FAMILIES[] = {"Noto Color Emoji", "Symbola"};

// Families in merge order; the script faces come after the CJK face.
constexpr const char* BASE_FAMILIES[] = {"Noto Sans", "DejaVu Sans", "Noto Sans CJK JP"};
struct ScriptFamily {
    std::uint8_t bit;
    const char* family;
};
constexpr ScriptFamily SCRIPT_FAMILIES[] = {{1, "Noto Sans CJK KR"},
                                            {2, "Noto Sans Arabic"},
                                            {4, "Noto Sans Hebrew"},
                                            {8, "Noto Sans Thai"},
                                            {16, "Noto Sans Devanagari"}};

// The file of `family`, only when fontconfig has that family itself (not a substitute).
std::optional<FontFace> find_family(FcConfig* config, const char* family) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    if (!pattern) return std::nullopt;
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return std::nullopt;
    std::optional<FontFace> face;
    FcChar8* file = nullptr;
    FcChar8* found_family = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetString(match, FC_FAMILY, 0, &found_family) == FcResultMatch) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        // A collection lists several family names; any of them naming the request counts.
        bool same = false;
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &found_family) == FcResultMatch; ++i) {
            if (FcStrCmpIgnoreCase(found_family, reinterpret_cast<const FcChar8*>(family)) == 0) same = true;
        }
        if (same) face = FontFace{reinterpret_cast<const char*>(file), index};
    }
    FcPatternDestroy(match);
    return face;
}

const MappedFont* map_font(FontSet& fonts, const std::string& path) {
    for (const MappedFont& m : fonts.mapped) {
        if (m.path == path) return &m;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    void* data = MAP_FAILED;
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        data = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    }
    ::close(fd);
    if (data == MAP_FAILED) return nullptr;
    fonts.mapped.push_back({path, static_cast<const unsigned char*>(data), static_cast<std::size_t>(st.st_size)});
    return &fonts.mapped.back();
}

// The chain and the emoji face read from one fontconfig set-up: loading it reads every font
// folder's cache, once per font build is enough.
struct FaceLookup {
    FcConfig* config = FcInitLoadConfigAndFonts();
    FaceLookup() = default;
    ~FaceLookup() {
        if (config) FcConfigDestroy(config);
    }
    FaceLookup(const FaceLookup&) = delete;
    FaceLookup& operator=(const FaceLookup&) = delete;

    std::vector<FontFace> chain(std::uint8_t script_bits) const {
        std::vector<FontFace> out;
        if (!config) return out;
        auto add = [&](const char* family) {
            const auto face = find_family(config, family);
            if (!face) return;
            for (const FontFace& f : out) {
                if (f.path == face->path && f.index == face->index) return;
            }
            out.push_back(*face);
        };
        for (const char* family : BASE_FAMILIES) add(family);
        for (const ScriptFamily& s : SCRIPT_FAMILIES) {
            if (script_bits & s.bit) add(s.family);
        }
        return out;
    }

    std::optional<FontFace> pictograph() const {
        if (!config) return std::nullopt;
        for (const char* family : PICTOGRAPH_FAMILIES) {
            if (auto face = find_family(config, family)) return face;
        }
        return std::nullopt;
    }
};

// ImGui indexes each font's glyphs by code point, 6 bytes an entry up to the highest one it
// has. The fallback glyph (U+FFFD, which control characters show as) alone stretched every
// index to 64k entries, 1.6 MB over the fonts; a code point past the index's end draws the
// fallback glyph anyway, at its advance, so the index stops at the highest other glyph.
void trim_glyph_index(ImFont& font) {
    int highest = -1;
    for (const ImFontGlyph& glyph : font.Glyphs)
        if (glyph.Codepoint != font.FallbackChar) highest = std::max(highest, static_cast<int>(glyph.Codepoint));
    const int entries = highest + 1;
    if (entries >= font.IndexLookup.Size || entries > font.IndexAdvanceX.Size) return;
    // Copies, because ImVector keeps its capacity when it shrinks.
    ImVector<float> advances;
    advances.resize(entries);
    std::copy_n(font.IndexAdvanceX.Data, entries, advances.Data);
    ImVector<ImWchar> lookup;
    lookup.resize(entries);
    std::copy_n(font.IndexLookup.Data, entries, lookup.Data);
    font.IndexAdvanceX.swap(advances);
    font.IndexLookup.swap(lookup);
}

}  // namespace

std::vector<FontFace> font_chain(std::uint8_t script_bits) { return FaceLookup().chain(script_bits); }

std::optional<FontFace> pictograph_face() { return FaceLookup().pictograph(); }

std::vector<ImWchar16> glyph_ranges(std::vector<char32_t> code_points) {
    std::sort(code_points.begin(), code_points.end());
    std::vector<ImWchar16> ranges;
    for (const char32_t cp : code_points) {
        // The emoji slots are filled by hand after the build (see pictograph_glyphs.h).
        if (cp == 0 || cp > 0xFFFF || (cp >= GLYPH_SLOT_FIRST && cp <= GLYPH_SLOT_LAST)) continue;
        const auto c = static_cast<ImWchar16>(cp);
        if (!ranges.empty() && (ranges.back() == c || ranges.back() + 1 == c)) {
            ranges.back() = c;
        } else {
            ranges.push_back(c);
            ranges.push_back(c);
        }
    }
    ranges.push_back(0);
    return ranges;
}

std::vector<char32_t> interface_code_points() {
    std::vector<char32_t> cps;
    for (char32_t c = 0x20; c < 0x7F; ++c) cps.push_back(c);
    for (char32_t c = 0xA0; c <= 0xFF; ++c) cps.push_back(c);
    for (const char32_t c : {U'\u2026', U'\u00D7', U'\u26A0', U'\u2B06', U'\uFFFD', U'\u2014', U'\u2013', U'\u00B7',
                             U'\u2190', U'\u2192', U'\u2191', U'\u2193', U'\u2039', U'\u203A', U'\u2265', U'\u2601'}) {
        cps.push_back(c);
    }
    for (const Language language : {Language::En, Language::De, Language::Fr, Language::Es, Language::Ja}) {
        add_code_points(embedded_language_text(language), cps);
    }
    // The settings window names every language in its own words.
    add_code_points("Fran\u00E7ais Espa\u00F1ol \u65E5\u672C\u8A9E", cps);
    return cps;
}

bool build_fonts(ImFontAtlas& atlas, FontSet& fonts, float pixels_per_point, std::uint8_t script_bits,
                 const std::vector<char32_t>& extra) {
    atlas.Clear();
    fonts.small = fonts.body = fonts.button = fonts.arc_label = fonts.wordmark = nullptr;
    fonts.figure = fonts.large_figure = nullptr;
    fonts.pixels_per_point = pixels_per_point;
    std::vector<char32_t> cps = interface_code_points();
    cps.insert(cps.end(), extra.begin(), extra.end());
    // Arabic names are drawn in their joined forms, which the shaping picks from these.
    if (script_bits & 2)
        for (char32_t c = 0xFE70; c <= 0xFEFC; ++c) cps.push_back(c);
    fonts.ranges = glyph_ranges(std::move(cps));
    atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    atlas.TexDesiredWidth = 2048;

    const FaceLookup faces;
    const std::vector<FontFace> chain = faces.chain(script_bits);
    // `faces`: how many faces of the chain the size needs (a Latin word needs the first only).
    auto bake = [&](float points, bool unhinted, const ImWchar* ranges, std::size_t faces) -> ImFont* {
        ImFont* first = nullptr;
        const float px = std::round(points * pixels_per_point);
        for (const FontFace& face : chain) {
            if (faces-- == 0) break;
            const MappedFont* file = map_font(fonts, face.path);
            if (!file) continue;
            ImFontConfig config;
            // Said to be the atlas's own so that ImGui reads the mapping in place: otherwise it
            // copies the whole file once per size (the CJK collection is about 20 MB). The claim
            // is withdrawn right after the build, before the atlas could free anything.
            config.FontDataOwnedByAtlas = true;
            config.FontNo = face.index;
            config.MergeMode = first != nullptr;
            config.OversampleH = 1;
            config.OversampleV = 1;
            config.PixelSnapH = true;
            if (unhinted && !first) config.FontBuilderFlags = ImGuiFreeTypeBuilderFlags_NoHinting;
            // ImGui takes a non-const pointer but only reads it when it does not own the data.
            ImFont* font = atlas.AddFontFromMemoryTTF(const_cast<unsigned char*>(file->data),
                                                      static_cast<int>(file->size), px, &config, ranges);
            if (!first) first = font;
        }
        return first;
    };
    const std::size_t every_face = chain.size();
    const ImWchar* all = fonts.ranges.data();
    fonts.body = bake(BODY_TEXT_POINTS, false, all, every_face);
    if (!fonts.body) {
        fonts.body = fonts.small = fonts.button = fonts.arc_label = fonts.wordmark = atlas.AddFontDefault();
        fonts.figure = fonts.large_figure = fonts.body;
        atlas.Build();
        return false;
    }
    // Names are drawn in the body, small and ring-label sizes; buttons and the wordmark only
    // ever draw the interface's own texts, so the scanned names' scripts stay out of them.
    fonts.interface_ranges = glyph_ranges(interface_code_points());
    fonts.small = bake(SMALL_TEXT_POINTS, false, all, every_face);
    fonts.button = bake(BUTTON_TEXT_POINTS, false, fonts.interface_ranges.data(), every_face);
    fonts.arc_label = bake(BODY_TEXT_POINTS, true, all, every_face);
    // The wordmark is a fixed Latin word: its larger size needs no other glyphs nor faces.
    static const ImWchar LATIN[] = {0x20, 0x7E, 0};
    fonts.wordmark = bake(WORDMARK_TEXT_POINTS, false, LATIN, 1);
    // Sizes in large type are digits, separators and the units' Latin letters: baked at the
    // sizes they are drawn at, from the first face.
    static const ImWchar LATIN_1[] = {0x20, 0xFF, 0x202F, 0x202F, 0};
    fonts.figure = bake(FIGURE_TEXT_POINTS, false, LATIN_1, 1);
    fonts.large_figure = bake(LARGE_FIGURE_TEXT_POINTS, false, LATIN_1, 1);
    // Emoji of the names, in the sizes that draw names.
    std::vector<char32_t> pictographs;
    for (const char32_t cp : extra) {
        if (is_pictograph(cp)) pictographs.push_back(cp);
    }
    std::sort(pictographs.begin(), pictographs.end());
    pictographs.erase(std::unique(pictographs.begin(), pictographs.end()), pictographs.end());
    PendingPictographs pending;
    if (!pictographs.empty()) {
        const auto face = faces.pictograph();
        const MappedFont* file = face ? map_font(fonts, face->path) : nullptr;
        if (file) {
            auto px = [&](float points) { return std::round(points * pixels_per_point); };
            add_pictographs(atlas, {file->data, file->size, face->index}, pictographs,
                            {{fonts.body, px(BODY_TEXT_POINTS)},
                             {fonts.small, px(SMALL_TEXT_POINTS)},
                             {fonts.arc_label, px(BODY_TEXT_POINTS)}},
                            pending);
        }
    }
    const bool built = atlas.Build();
    if (built) {
        finish_pictographs(atlas, pending);
        for (ImFont* font : atlas.Fonts) trim_glyph_index(*font);
    }
    release_font_input(atlas);
    // The glyphs are baked: the files' pages that FreeType read (several MB of the CJK
    // collection) are needed again only by the next build, which reads them back from the cache.
    for (const MappedFont& file : fonts.mapped) drop_resident_pages(file.data, file.size);
    return built;
}

ImFont* figure_font(const FontSet& fonts, float points, ImFont* fallback) {
    if (points == FIGURE_TEXT_POINTS && fonts.figure) return fonts.figure;
    if (points == LARGE_FIGURE_TEXT_POINTS && fonts.large_figure) return fonts.large_figure;
    return fallback;
}

void swap_font_atlases(ImFontAtlas& a, ImFontAtlas& b) {
    // Every member of Dear ImGui 1.86's atlas, one by one: a member added by another version
    // changes the size, and the build stops here instead of leaving it unswapped.
    static_assert(sizeof(ImFontAtlas) == 1168, "the atlas's members changed: swap them all");
    using std::swap;
    swap(a.Flags, b.Flags);
    swap(a.TexID, b.TexID);
    swap(a.TexDesiredWidth, b.TexDesiredWidth);
    swap(a.TexGlyphPadding, b.TexGlyphPadding);
    swap(a.Locked, b.Locked);
    swap(a.TexReady, b.TexReady);
    swap(a.TexPixelsUseColors, b.TexPixelsUseColors);
    swap(a.TexPixelsAlpha8, b.TexPixelsAlpha8);
    swap(a.TexPixelsRGBA32, b.TexPixelsRGBA32);
    swap(a.TexWidth, b.TexWidth);
    swap(a.TexHeight, b.TexHeight);
    swap(a.TexUvScale, b.TexUvScale);
    swap(a.TexUvWhitePixel, b.TexUvWhitePixel);
    a.Fonts.swap(b.Fonts);
    a.CustomRects.swap(b.CustomRects);
    a.ConfigData.swap(b.ConfigData);
    swap(a.TexUvLines, b.TexUvLines);
    swap(a.FontBuilderIO, b.FontBuilderIO);
    swap(a.FontBuilderFlags, b.FontBuilderFlags);
    swap(a.PackIdMouseCursors, b.PackIdMouseCursors);
    swap(a.PackIdLines, b.PackIdLines);
    for (ImFont* font : a.Fonts) font->ContainerAtlas = &a;
    for (ImFont* font : b.Fonts) font->ContainerAtlas = &b;
}

void release_font_input(ImFontAtlas& atlas) {
    // The files are mappings of ours: ImGui must not free them, and keeps no copy of them.
    for (ImFontConfig& config : atlas.ConfigData) config.FontDataOwnedByAtlas = false;
    atlas.ClearInputData();
}

}  // namespace qf
