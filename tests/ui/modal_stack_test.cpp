#include "ui/modal_stack.h"

#include <gtest/gtest.h>

#include <cmath>

#include "widget_frame.h"

namespace qf {
namespace {

// Two open layers, as the App's flags would hold them: 1 below, 2 above.
struct TwoLayers {
    test::WidgetFrame f{800, 600};
    ModalStack stack;
    bool open[3] = {false, true, true};
    bool lower_button_clicked = false;

    // One frame: a button on the page under the layers, then the open layers; returns the
    // layer asked to close, which is then closed as the App would.
    std::optional<std::uint32_t> frame() {
        std::optional<std::uint32_t> closing;
        f.frame([&] {
            ImGui::SetCursorPos(ImVec2(10, 10));
            if (ImGui::Button("under", ImVec2(100, 40))) lower_button_clicked = true;
            begin_modal_frame(stack);
            for (std::uint32_t layer : {1u, 2u}) {
                if (!open[layer]) continue;
                begin_modal_layer(stack, layer, 1.0f);
                ImGui::Dummy(ImVec2(layer == 1 ? 300.0f : 200.0f, layer == 1 ? 200.0f : 100.0f));
                end_modal_layer();
            }
            closing = end_modal_frame(stack);
        });
        if (closing) open[*closing] = false;
        return closing;
    }
};

TEST(ModalStack, EscapeClosesOnlyTheTopLayer) {
    TwoLayers t;
    EXPECT_EQ(t.frame(), std::nullopt);
    EXPECT_EQ(t.stack.shown, (std::vector<std::uint32_t>{1, 2}));

    t.f.key(ImGuiKey_Escape, true);
    EXPECT_EQ(t.frame(), std::optional<std::uint32_t>(2));
    EXPECT_TRUE(t.open[1]);
    // Held down, the same press does not close the next layer too.
    EXPECT_EQ(t.frame(), std::nullopt);
    EXPECT_EQ(t.stack.shown, (std::vector<std::uint32_t>{1}));
    t.f.key(ImGuiKey_Escape, false);
    EXPECT_EQ(t.frame(), std::nullopt);

    t.f.key(ImGuiKey_Escape, true);
    EXPECT_EQ(t.frame(), std::optional<std::uint32_t>(1));
    t.f.key(ImGuiKey_Escape, false);
    EXPECT_EQ(t.frame(), std::nullopt);
    EXPECT_TRUE(t.stack.shown.empty());
    // With no layer, Escape belongs to the page.
    t.f.key(ImGuiKey_Escape, true);
    EXPECT_EQ(t.frame(), std::nullopt);
}

TEST(ModalStack, BackdropClickClosesOnlyTheTopLayerAndReachesNothingBelow) {
    TwoLayers t;
    // A window that sizes itself to its content is measured, unseen, in its first frame.
    t.frame();
    t.frame();
    // A click inside the top layer's window closes nothing.
    t.f.mouse(400, 300, true);
    EXPECT_EQ(t.frame(), std::nullopt);
    t.f.mouse(400, 300, false);
    EXPECT_EQ(t.frame(), std::nullopt);

    // A click on the dimmed area over the page's button closes the top layer only, and the
    // button under it sees nothing.
    t.f.mouse(50, 30, true);
    EXPECT_EQ(t.frame(), std::optional<std::uint32_t>(2));
    t.f.mouse(50, 30, false);
    EXPECT_EQ(t.frame(), std::nullopt);
    EXPECT_TRUE(t.open[1]);
    EXPECT_FALSE(t.lower_button_clicked);

    // The next click there closes the remaining layer.
    t.f.mouse(50, 30, true);
    EXPECT_EQ(t.frame(), std::optional<std::uint32_t>(1));
    t.f.mouse(50, 30, false);
    t.frame();
    EXPECT_FALSE(t.lower_button_clicked);

    // With no layer left the page takes clicks again.
    t.f.mouse(50, 30, true);
    t.frame();
    t.f.mouse(50, 30, false);
    t.frame();
    EXPECT_TRUE(t.lower_button_clicked);
}

TEST(ModalStack, FrameAndBackdropLook) {
    TwoLayers t;
    t.open[2] = false;
    t.frame();
    t.frame();
    ImGuiWindow* window = ImGui::FindWindowByName("##modal_1");
    ASSERT_NE(window, nullptr);
    // 300 x 200 of content inside margins of 20 and 16 points, centred on the display.
    EXPECT_FLOAT_EQ(window->Size.x, 340);
    EXPECT_FLOAT_EQ(window->Size.y, 232);
    EXPECT_FLOAT_EQ(window->Pos.x, 230);
    EXPECT_FLOAT_EQ(window->Pos.y, 184);
    EXPECT_FLOAT_EQ(window->WindowRounding, 12);
    EXPECT_FLOAT_EQ(window->WindowBorderSize, 1);
    // The backdrop dims the whole display.
    const ImRect dim = test::WidgetFrame::bounds_of(to_imgui(MODAL_BACKDROP));
    EXPECT_EQ(test::box(dim), (test::Box{0, 0, 800, 600}));
}

TEST(ModalStack, EscapeClosesAPopupInsideTheTopLayerBeforeTheLayer) {
    test::WidgetFrame f{800, 600};
    ModalStack stack;
    bool open_popup = true;
    bool popup_shown = false;
    const auto frame = [&] {
        std::optional<std::uint32_t> closing;
        f.frame([&] {
            begin_modal_frame(stack);
            begin_modal_layer(stack, 1, 1.0f, CONFIRM_FRAME);
            ImGui::Dummy(ImVec2(200, 100));
            if (open_popup) ImGui::OpenPopup("##drop_down");
            open_popup = false;
            popup_shown = ImGui::BeginPopup("##drop_down");
            if (popup_shown) {
                ImGui::Dummy(ImVec2(50, 50));
                ImGui::EndPopup();
            }
            end_modal_layer();
            closing = end_modal_frame(stack);
        });
        return closing;
    };
    frame();
    EXPECT_TRUE(frame() == std::nullopt && popup_shown);
    f.key(ImGuiKey_Escape, true);
    EXPECT_EQ(frame(), std::nullopt) << "the drop-down goes first";
    f.key(ImGuiKey_Escape, false);
    frame();
    EXPECT_FALSE(popup_shown);
    f.key(ImGuiKey_Escape, true);
    EXPECT_EQ(frame(), std::optional<std::uint32_t>(1));
    f.key(ImGuiKey_Escape, false);
    // The confirmation's own frame: margins 22 and 18, corner radius 16.
    const ImGuiWindow* window = ImGui::FindWindowByName("##modal_1");
    ASSERT_NE(window, nullptr);
    EXPECT_FLOAT_EQ(window->Size.x, 244);
    EXPECT_FLOAT_EQ(window->Size.y, 136);
    EXPECT_FLOAT_EQ(window->WindowRounding, 16);
}

TEST(ModalStack, ShadowLayersFadeOutOverHalfTheBlur) {
    const auto layers = modal_shadow(100, 100, 300, 200, 1.5f);
    ASSERT_FALSE(layers.empty());
    // Offset 10 points down; the outermost layer reaches 16 points (half the blur) out.
    const ShadowLayer& outer = layers.back();
    EXPECT_FLOAT_EQ(outer.min_x, 100 - 24);
    EXPECT_FLOAT_EQ(outer.max_x, 300 + 24);
    EXPECT_FLOAT_EQ(outer.min_y, 100 + 15 - 24);
    EXPECT_FLOAT_EQ(outer.max_y, 200 + 15 + 24);
    EXPECT_FLOAT_EQ(outer.radius, 18 + 24);
    // Where every layer overlaps, the layers add up to black at alpha about 65 of 255.
    double clear = 1.0;
    for (const ShadowLayer& s : layers) {
        EXPECT_EQ(s.color.r, 0);
        clear *= 1.0 - s.color.a / 255.0;
        EXPECT_LE(s.min_x, 100);
    }
    EXPECT_NEAR((1.0 - clear) * 255.0, 65.0, 3.0);
}

}  // namespace
}  // namespace qf
