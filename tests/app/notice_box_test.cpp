// The notice box over the chart: its fade, the repaints it asks for and its end.
#include <gtest/gtest.h>

#include <chrono>

#include "app/app_frame.h"
#include "app/notice.h"
#include "ui/panels.h"

namespace qf {
namespace {

using test::HeadlessFrame;

// What one frame left behind, read from the box's own vertices. Both lists stay empty when the box
// was not shown.
struct Drawn {
    bool shown = false;
    std::vector<std::uint8_t> alphas;  // of the box's fill, border and message, as drawn
    std::vector<ImU32> colors;
    std::optional<double> repaint_in;
};

// One frame that draws only the notice box, `age` seconds after the notice was set.
Drawn notice_frame(App& app, double age) {
    // The time is derived from the notice's own start, so an age can be tried without waiting for
    // it. A notice must be set before the call, as toast is read unchecked.
    const MonoTime set = app.toast->set_at;
    const MonoTime now = set + std::chrono::duration_cast<MonoClock::duration>(std::chrono::duration<double>(age));
    // Cleared so that a value found afterwards was asked for by this draw and not by an earlier
    // frame.
    app.ui.repaint_in.reset();
    ImGui::NewFrame();
    draw_notice_box(app, PanelRect{100, 50, 800, 650}, now);
    ImGui::Render();
    Drawn d;
    d.repaint_in = app.ui.repaint_in;
    // ImGui keeps a window after it stops being drawn, so finding it by name is not enough; Active
    // tells whether this frame began it.
    const ImGuiWindow* window = ImGui::FindWindowByName("##notice");
    d.shown = window && window->Active;
    if (!d.shown) return d;
    for (const ImDrawVert& v : window->DrawList->VtxBuffer) {
        d.alphas.push_back(static_cast<std::uint8_t>(v.col >> 24));
        d.colors.push_back(v.col);
    }
    return d;
}

bool has(const std::vector<std::uint8_t>& alphas, int a) {
    return std::find(alphas.begin(), alphas.end(), static_cast<std::uint8_t>(a)) != alphas.end();
}

TEST(NoticeBox, FadesOverItsLastThirdOfASecondAndAsksForTheFramesItNeeds) {
    HeadlessFrame frame;
    auto app = test::headless_app();
    struct Case {
        double age;
        bool shown;
        int fill, border, text;  // alphas; the shadow's layers are fainter
        std::optional<double> repaint_in;
    };
    // The fade runs from 4.65 to 5.0 s. At 1.0 s the next needed frame is 3.65 s away; at 4.62 s
    // only 0.03 s remain, raised to 0.05. At 4.8 s the strength is 0.2 / 0.35 = 0.5714, which
    // takes 238 to 135, 160 to 91 and 255 to 145, with a repaint wanted at once.
    const Case cases[] = {
        {1.0, true, 238, 160, 255, 3.65},
        {4.62, true, 238, 160, 255, 0.05},  // never sooner than 0.05 s
        {4.8, true, 135, 91, 145, 0.0},     // truncated, not rounded
        {5.0, false, 0, 0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        show_toast(*app, "Moved 3 items to the Trash");
        const Drawn d = notice_frame(*app, c.age);
        ASSERT_EQ(d.shown, c.shown) << c.age;
        EXPECT_EQ(app->toast.has_value(), c.shown) << "removed in the frame it expires";
        ASSERT_EQ(d.repaint_in.has_value(), c.repaint_in.has_value()) << c.age;
        if (c.repaint_in) {
            EXPECT_NEAR(*d.repaint_in, *c.repaint_in, 1e-6) << c.age;
        }
        if (!c.shown) continue;
        EXPECT_TRUE(has(d.alphas, c.fill)) << c.age;
        EXPECT_TRUE(has(d.alphas, c.border)) << c.age;
        EXPECT_TRUE(has(d.alphas, c.text)) << c.age;
    }
    EXPECT_EQ(notice_color(rgb(28, 30, 38), 238, 0.5714f), from_straight(28, 30, 38, 135)) << "135.99 is 135";
}

TEST(NoticeBox, ALongerNoticeReplacingAShortOneIsWholeInItsFirstFrame) {
    HeadlessFrame frame;
    auto app = test::headless_app();
    show_toast(*app, "Queued 3 copies for cleanup.");
    notice_frame(*app, 0.1);
    notice_frame(*app, 0.2);
    const ImGuiWindow* window = ImGui::FindWindowByName("##notice");
    ASSERT_NE(window, nullptr);
    // Copied as a number now, because window points to the same ImGui window that the longer
    // notice resizes.
    const float one_line = window->Size.y;
    const std::string message =
        "The copy of \"beach.jpg\" you're keeping changed or is gone. Search for duplicates again before removing "
        "the others, and check that nothing else changed on that drive meanwhile.";
    show_toast(*app, message);
    // A single frame, on purpose: a window sized from its previous frame's content would still
    // have the short notice's height here.
    ASSERT_TRUE(notice_frame(*app, 0.1).shown);
    // Its wrapped lines, every one inside the box from the first frame on.
    const float lines = ImGui::CalcTextSize(message.c_str(), nullptr, false, 440.0f - 60.0f).y;
    EXPECT_GT(lines, ImGui::GetTextLineHeight() * 2.5f) << "the message takes three lines or more";
    EXPECT_GE(window->Size.y, lines + 18.0f);
    EXPECT_GT(window->Size.y, one_line + ImGui::GetTextLineHeight());
}

TEST(NoticeBox, ANewNoticeMidFadeStartsAgainAtFullStrength) {
    HeadlessFrame frame;
    auto app = test::headless_app();
    show_toast(*app, "first");
    // At 4.8 s the fill has faded to 135, so finding 238 after the replacement shows that the fade
    // started over.
    EXPECT_FALSE(has(notice_frame(*app, 4.8).alphas, 238));
    show_toast(*app, "second");
    const Drawn d = notice_frame(*app, 0.0);
    EXPECT_TRUE(has(d.alphas, 238));
    EXPECT_EQ(app->toast->message, "second");
}

TEST(NoticeBox, SitsTwelvePointsBelowTheMiddleOfTheChartsTopEdge) {
    HeadlessFrame frame;
    auto app = test::headless_app();
    show_toast(*app, "x");
    notice_frame(*app, 1.0);
    notice_frame(*app, 1.0);  // the box's size is known from its first frame on
    const ImGuiWindow* window = ImGui::FindWindowByName("##notice");
    ASSERT_TRUE(window);
    const float ppp = app->ui.pixels_per_point;
    // The chart's area starts at x = 100 and is 800 wide, so its middle is 100 + 800 / 2 = 500.
    // The area is in pixels already; the box's own measures are in points and need scaling by ppp.
    EXPECT_NEAR(window->Pos.x + window->Size.x / 2, 500.0f, 1.0f);
    EXPECT_NEAR(window->Pos.y, 50.0f + 12.0f * ppp, 1.0f);  // windows sit on whole pixels
    EXPECT_NEAR(window->Size.x, (440.0f + 28.0f) * ppp, 1.0f);
}

TEST(NoticeBox, AWarningHasTheSignAndAmberFrameAPlainNoticeNeither) {
    HeadlessFrame frame;
    auto app = test::headless_app();
    const auto drawn_in = [](const Drawn& d, Color32 c) {
        // Whole packed colours are compared, alpha included, so the frames are taken at 1.0 s,
        // before the fade alters them.
        const ImU32 want = to_imgui(c);
        return std::find(d.colors.begin(), d.colors.end(), want) != d.colors.end();
    };
    const Color32 sign = rgb(245, 175, 70), amber_border = from_straight(235, 160, 60, 160);
    show_toast(*app, "Couldn't rescan a.");
    const Drawn warning = notice_frame(*app, 1.0);
    EXPECT_TRUE(drawn_in(warning, sign));
    EXPECT_TRUE(drawn_in(warning, amber_border));
    show_toast(*app, "Rescanned a.", NoticeLook::Plain);
    const Drawn plain = notice_frame(*app, 1.0);
    // Without a drawn box the colour list is empty, and the two absence checks below would pass
    // for nothing.
    ASSERT_TRUE(plain.shown);
    EXPECT_FALSE(drawn_in(plain, sign));
    EXPECT_FALSE(drawn_in(plain, amber_border));
    EXPECT_TRUE(drawn_in(plain, rgb(248, 249, 252))) << "the message is drawn";
}

}  // namespace
}  // namespace qf
