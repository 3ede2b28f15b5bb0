// The top bar's icon button and the toolbar icons it shows.
#include "ui/top_bar_button.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <span>
#include <thread>

#include "support/failing_spawns.h"
#include "ui/icon_textures.h"
#include "ui/theme.h"
#include "ui/svg_image.h"
#include "widget_frame.h"

namespace qf {
namespace {

using test::Box;
using test::WidgetFrame;

// The three states are drawn in turn: pointer away, pointer over the button, then keyboard focus
// with the pointer away. The hover colour serves as the sign of a fill, so it must be missing in
// the first state and present in the other two.
TEST(TopBarButton, FillsOnHoverOrKeyboardFocusOnlyAndNamesItselfAsAButton) {
    WidgetFrame f;
    const float ppp = 1.5f;
    WidgetResponse r;
    ImGuiID id = 0;
    const auto draw = [&] {
        // Rebuilds the button's id from its label so that focus can be set on it later. 12 is the
        // label's length in bytes and the seed is the top of the window's id stack, so this must
        // run in the same window and id scope as the button.
        id = ImHashData("Ring colours", 12, ImGui::GetCurrentWindow()->IDStack.back());
        r = top_bar_button(nullptr, 19, 19, "Ring colours", WHITE, dark_theme(), ppp);
    };
    const unsigned fill = to_imgui(dark_theme().widget_hovered);

    f.mouse(400, 400, false);
    f.frame(draw);
    // 28 points at 1.5 pixels per point make 42 pixels.
    EXPECT_EQ((Box{r.min_x, r.min_y, r.max_x, r.max_y}), (Box{0, 0, 42, 42})) << "28 points square";
    EXPECT_FALSE(WidgetFrame::has_color(fill));
    ASSERT_EQ(frame_widget_info().size(), 1u);
    EXPECT_EQ(frame_widget_info()[0].role, WidgetRole::Button);
    EXPECT_EQ(frame_widget_info()[0].label, "Ring colours");

    f.mouse(20, 20, false);
    f.frame(draw);
    f.frame(draw);
    EXPECT_TRUE(r.hovered);
    EXPECT_EQ(test::box(WidgetFrame::bounds_of(fill)), (Box{0, 0, 42, 42}));

    // Keyboard focus, the pointer elsewhere.
    f.mouse(400, 400, false);
    // Focus is set inside a frame because it needs a current window, and after the button is
    // drawn, so the fill is looked for in the frame that follows.
    f.frame([&] {
        draw();
        ImGui::SetFocusID(id, ImGui::GetCurrentWindow());
        // This has to come after SetFocusID, which can itself switch the highlight off when the
        // focus does not come from keyboard navigation.
        GImGui->NavDisableHighlight = false;
    });
    f.frame(draw);
    EXPECT_FALSE(r.hovered);
    EXPECT_TRUE(r.focused);
    EXPECT_TRUE(WidgetFrame::has_color(fill));
}

TEST(ToolbarIcons, AreDrawnWhiteAtTheAskedSizeAndMadeOncePerSize) {
    EXPECT_EQ(toolbar_icon_image(ToolbarIcon::Logo, 26).width, 26u);
    for (const ToolbarIcon icon : {ToolbarIcon::Sun, ToolbarIcon::Moon, ToolbarIcon::Palette, ToolbarIcon::Back,
                                   ToolbarIcon::Up, ToolbarIcon::Refresh}) {
        const RgbaImage image = toolbar_icon_image(icon, 27);
        ASSERT_EQ(image.width, 27u);
        ASSERT_EQ(image.rgba.size(), 27u * 27u * 4u);
        std::size_t opaque = 0;
        // Four bytes a pixel, alpha last. Wholly transparent pixels are skipped, as their colour
        // is never seen. A half-covered edge pixel must still hold 255 in red; with premultiplied
        // alpha it would hold about 128.
        for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
            if (image.rgba[i + 3] == 0) continue;
            EXPECT_EQ(image.rgba[i], 255) << "white with straight alpha, tinted when drawn";
            opaque += image.rgba[i + 3] == 255;
        }
        // Without this count an entirely transparent image would pass the colour check above.
        EXPECT_GT(opaque, 20u) << static_cast<int>(icon);
    }

    static std::vector<std::uint32_t> uploaded;
    uploaded.clear();
    IconTextures textures;
    // This miss must not be remembered: the same icon and size are asked for again below, once an
    // upload function is set, and then have to give a texture.
    EXPECT_EQ(icon_texture(textures, ToolbarIcon::Up, 18), nullptr) << "no renderer, no texture";
    // The running count stands in for a texture handle, so handles are non-null and differ: 1 for
    // the image of 18 pixels, 2 for the one of 27.
    textures.upload = [](const RgbaImage& image) -> void* {
        uploaded.push_back(image.width);
        return reinterpret_cast<void*>(static_cast<std::uintptr_t>(uploaded.size()));
    };
    void* at18 = icon_texture(textures, ToolbarIcon::Up, 18);
    void* at27 = icon_texture(textures, ToolbarIcon::Up, 27);
    EXPECT_NE(at18, at27);
    EXPECT_EQ(icon_texture(textures, ToolbarIcon::Up, 18), at18);
    EXPECT_EQ(uploaded, (std::vector<std::uint32_t>{18, 27}));
}

// Icon sets drawn by a stand-in for the separate process: the window gets a texture from a
// frame after the set arrives; every size a frame missed is drawn by one call, started with the
// next frame, and no size is asked for twice however many icons want it meanwhile.
TEST(IconTextures, SetsDrawnOnAWorkerArriveInALaterFrame) {
    static std::mutex mutex;
    static int wakes = 0;
    static std::vector<std::vector<std::uint32_t>> calls;
    static std::vector<std::uint32_t> uploaded;
    static std::condition_variable released;
    static bool drawing_may_end = false;
    drawing_may_end = false;
    calls.clear();
    uploaded.clear();
    wakes = 0;
    IconTextures textures;
    textures.upload = [](const RgbaImage& image) -> void* {
        uploaded.push_back(image.width);
        return reinterpret_cast<void*>(static_cast<std::uintptr_t>(uploaded.size()));
    };
    // The sizes are recorded before the wait, so the test can see that a call has begun while it
    // is still held up. Waiting gives the mutex back, which lets the test read the records and set
    // the flag meanwhile.
    textures.draw_set = [](std::span<const std::uint32_t> sizes) {
        {
            std::unique_lock lock(mutex);
            calls.emplace_back(sizes.begin(), sizes.end());
            // The drawing takes as long as the test says.
            released.wait(lock, [] { return drawing_may_end; });
        }
        std::vector<RgbaImage> sets;
        // An empty result stands for failure of the whole call; size 13 is reserved for that case.
        if (std::ranges::find(sizes, 13u) != sizes.end()) return sets;  // the drawing failed
        // Images go out size by size, and within a size in the order of the icon enum. For sizes
        // 18 and 26, all icons at 18 come first, then all at 26.
        for (const std::uint32_t pixels : sizes)
            for (std::size_t i = 0; i < TOOLBAR_ICON_COUNT; ++i)
                sets.push_back(toolbar_icon_image(static_cast<ToolbarIcon>(i), pixels));
        return sets;
    };
    textures.repaint.connect([] {
        std::lock_guard lock(mutex);
        ++wakes;
    });
    const auto wakes_now = [] {
        std::lock_guard lock(mutex);
        return wakes;
    };
    // Returns a copy made under the lock, so callers can compare it while the worker adds to the
    // original.
    const auto calls_now = [] {
        std::lock_guard lock(mutex);
        return calls;
    };
    // Frames, each starting the drawing of what the last one missed, until the icon shows.
    const auto frames_until_shown = [&textures](ToolbarIcon icon, std::uint32_t pixels) -> void* {
        // Bounded at about ten seconds of sleeping, so a drawing that never arrives gives null and
        // a failed check instead of a hang.
        for (int frame = 0; frame < 1000; ++frame) {
            start_icon_drawing(textures);
            if (void* texture = icon_texture(textures, icon, pixels)) return texture;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return nullptr;
    };

    // A frame asks for two sizes: nothing is drawn while it is made, but the window is asked
    // for the next frame, which starts their drawing.
    EXPECT_EQ(icon_texture(textures, ToolbarIcon::Up, 18), nullptr) << "not drawn yet";
    EXPECT_EQ(icon_texture(textures, ToolbarIcon::Gear, 18), nullptr) << "the same set is wanted";
    EXPECT_EQ(icon_texture(textures, ToolbarIcon::Logo, 26), nullptr);
    EXPECT_TRUE(calls_now().empty());
    EXPECT_GE(wakes_now(), 1) << "a frame that missed icons asks for the next one";
    // Frames while the worker draws: nothing asks for more frames (the worker's answer will).
    start_icon_drawing(textures);
    for (int i = 0; i < 1000 && calls_now().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(calls_now().size(), 1u);
    // Taken once the worker is known to be inside draw_set and blocked there, so any later rise in
    // the count would come from the frames below.
    const int wakes_while_drawing = wakes_now();
    for (int frame = 0; frame < 3; ++frame) {
        start_icon_drawing(textures);
        EXPECT_EQ(icon_texture(textures, ToolbarIcon::Up, 18), nullptr);
        EXPECT_EQ(icon_texture(textures, ToolbarIcon::Logo, 26), nullptr);
    }
    EXPECT_EQ(wakes_now(), wakes_while_drawing) << "no frames are asked for while the icons are drawn";
    {
        // The flag changes under the mutex so that the worker cannot test it, find it false and
        // then miss the notification before it starts to wait.
        std::lock_guard lock(mutex);
        drawing_may_end = true;
    }
    released.notify_all();
    void* up = frames_until_shown(ToolbarIcon::Up, 18);
    // Asked for once, without polling: when one icon of the call has arrived, the rest of its sets
    // must be there too.
    void* gear = icon_texture(textures, ToolbarIcon::Gear, 18);
    void* logo = icon_texture(textures, ToolbarIcon::Logo, 26);
    EXPECT_NE(up, nullptr);
    EXPECT_NE(gear, nullptr);
    EXPECT_NE(up, gear);
    EXPECT_NE(logo, nullptr);
    std::vector<std::uint32_t> both(TOOLBAR_ICON_COUNT, 18);
    both.insert(both.end(), TOOLBAR_ICON_COUNT, 26);
    EXPECT_EQ(uploaded, both) << "every icon of both sets at once";
    EXPECT_EQ(icon_texture(textures, ToolbarIcon::Sun, 18), icon_texture(textures, ToolbarIcon::Sun, 18));
    start_icon_drawing(textures);
    EXPECT_EQ(calls_now(), (std::vector<std::vector<std::uint32_t>>{{18, 26}})) << "one drawing for the frame";

    // A set the other process failed to draw is drawn by the worker in this process instead, once.
    EXPECT_EQ(icon_texture(textures, ToolbarIcon::Up, 13), nullptr);
    void* up13 = frames_until_shown(ToolbarIcon::Up, 13);
    EXPECT_NE(up13, nullptr) << "a failed set is drawn in this process";
    EXPECT_NE(icon_texture(textures, ToolbarIcon::Moon, 13), nullptr);
    EXPECT_EQ(icon_texture(textures, ToolbarIcon::Up, 13), up13);
    start_icon_drawing(textures);
    EXPECT_EQ(calls_now(), (std::vector<std::vector<std::uint32_t>>{{18, 26}, {13}})) << "never asked twice";
    // Three full sets: 18, 26 and the 13 drawn after the failure.
    EXPECT_EQ(uploaded.size(), 3 * TOOLBAR_ICON_COUNT);
    textures.repaint.disconnect();
}

// When no worker can be started, the sizes a frame missed are drawn at once in the next frame,
// and that frame is asked for.
TEST(IconTextures, WithoutAWorkerTheNextFrameDrawsTheIconsItself) {
    static int wakes = 0;
    static int drawings = 0;
    wakes = 0;
    drawings = 0;
    IconTextures textures;
    textures.upload = [](const RgbaImage& image) -> void* {
        // Only an image with pixels gets a handle, so a non-null texture proves that something was
        // really drawn.
        return image.rgba.empty() ? nullptr : reinterpret_cast<void*>(std::uintptr_t{1});
    };
    textures.draw_set = [](std::span<const std::uint32_t>) {
        ++drawings;
        return std::vector<RgbaImage>{};
    };
    textures.repaint.connect([] { ++wakes; });
    EXPECT_EQ(icon_texture(textures, ToolbarIcon::Gear, 20), nullptr);
    test::fail_thread_spawns(true);
    // Read after the miss above, so the wake caused by that miss does not count as the one
    // expected from start_icon_drawing.
    const int wakes_before = wakes;
    start_icon_drawing(textures);
    // Thread starts are restored before the checks, so the forced failure covers the one call
    // only.
    test::fail_thread_spawns(false);
    EXPECT_GT(wakes, wakes_before) << "the next frame is asked for";
    EXPECT_NE(icon_texture(textures, ToolbarIcon::Gear, 20), nullptr) << "drawn at once";
    // This icon was never asked for before; it is there because a missed size brings its whole
    // set.
    EXPECT_NE(icon_texture(textures, ToolbarIcon::Sun, 20), nullptr);
    EXPECT_EQ(drawings, 0) << "no other process without a worker to wait for it";
    textures.repaint.disconnect();
}

TEST(SvgImage, ABrokenDocumentOrSizeIsAnError) {
    const std::string bad = "<svg";
    EXPECT_FALSE(render_svg({reinterpret_cast<const std::uint8_t*>(bad.data()), bad.size()}, 8, 8));
    const std::string good = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 2 2"><rect width="2" height="2" fill="red"/></svg>)";
    const std::span<const std::uint8_t> bytes{reinterpret_cast<const std::uint8_t*>(good.data()), good.size()};
    // The document is the valid one, so the zero width alone must cause the error.
    EXPECT_FALSE(render_svg(bytes, 0, 8));
    const auto image = render_svg(bytes, 4, 4);
    ASSERT_TRUE(image);
    // The red square fills the view box, so the first pixel is solid red at any scale. Its first
    // byte being 255 also fixes the channel order: with blue first it would be 0.
    EXPECT_EQ(image->rgba[0], 255);
    EXPECT_EQ(image->rgba[3], 255);
}

}  // namespace
}  // namespace qf
