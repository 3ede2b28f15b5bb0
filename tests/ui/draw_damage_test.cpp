// Where a frame's picture differs from the last one's, from Dear ImGui's draw data alone: the
// window repaints only there, so a missed change would leave a stale picture on screen and a
// needless one would cost the whole frame.
#include <gtest/gtest.h>

#include <imgui.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/headless_frame.h"
#include "ui/draw_damage.h"

namespace qf {
namespace {

constexpr ImU32 RED = IM_COL32(220, 40, 40, 255);
constexpr ImU32 BLUE = IM_COL32(40, 40, 220, 255);
constexpr float SCREEN_W = 800, SCREEN_H = 600;

// A picture of two draw lists: the central panel with a square (10..60), a square inside a
// clip rectangle (100..300) and a square at (400, 10); and, when shown, a tooltip above it.
struct Scene {
    ImU32 first_color = RED;
    float clipped_x = 200;                  // the clipped square's left edge
    std::optional<float> tooltip_x;         // the tooltip's left edge, at y 300..340
    bool extra_in_middle = false;           // a square of another texture between the others
    bool callback = false;                  // a draw callback in the panel's list
    bool tooltip_first = false;             // the lists in the other order
    float width = SCREEN_W;
    ImVec2 fractional_at{0, 0};             // a small square at this place, when not zero
};

void stub_callback(const ImDrawList*, const ImDrawCmd*) {}

// Draw lists built by hand, as ImGui::Render hands them to the renderer.
struct Picture {
    std::vector<std::unique_ptr<ImDrawList>> lists;
    std::vector<ImDrawList*> order;
    ImDrawData data;

    ImDrawList& add(const char* owner, float width) {
        lists.push_back(std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData()));
        ImDrawList& l = *lists.back();
        l._ResetForNewFrame();
        l._OwnerName = owner;
        l.PushTextureID(ImGui::GetIO().Fonts->TexID);
        l.PushClipRect(ImVec2(0, 0), ImVec2(width, SCREEN_H));
        return l;
    }

    explicit Picture(const Scene& s) {
        ImDrawList& panel = add("##central", s.width);
        panel.AddRectFilled(ImVec2(10, 10), ImVec2(60, 60), s.first_color);
        if (s.fractional_at.x > 0) {
            // A command of its own: ImGui joins draws of one clip rectangle and texture into one.
            panel.PushClipRect(ImVec2(500, 0), ImVec2(800, 600));
            panel.AddRectFilled(s.fractional_at, ImVec2(s.fractional_at.x + 10, s.fractional_at.y + 10.5f), BLUE);
            panel.PopClipRect();
        }
        panel.PushClipRect(ImVec2(100, 100), ImVec2(300, 300));
        panel.AddRectFilled(ImVec2(s.clipped_x, 200), ImVec2(s.clipped_x + 60, 260), BLUE);
        panel.PopClipRect();
        if (s.extra_in_middle) {
            panel.PushTextureID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(77)));
            panel.AddRectFilled(ImVec2(500, 500), ImVec2(520, 520), RED);
            panel.PopTextureID();
        }
        if (s.callback) panel.AddCallback(stub_callback, nullptr);
        panel.AddRectFilled(ImVec2(400, 10), ImVec2(450, 60), RED);
        if (s.tooltip_x) {
            ImDrawList& tip = add("##tooltip", s.width);
            tip.AddRectFilled(ImVec2(*s.tooltip_x, 300), ImVec2(*s.tooltip_x + 80, 340), BLUE);
        }
        for (auto& l : lists) {
            l->_PopUnusedDrawCmd();
            order.push_back(l.get());
        }
        if (s.tooltip_first) std::swap(order.front(), order.back());
        data.Valid = true;
        data.CmdLists = order.data();
        data.CmdListsCount = static_cast<int>(order.size());
        data.DisplayPos = ImVec2(0, 0);
        data.DisplaySize = ImVec2(s.width, SCREEN_H);
        data.FramebufferScale = ImVec2(1, 1);
    }
};

struct Frames : ::testing::Test {
    test::HeadlessFrame frame{true, SCREEN_W, SCREEN_H};
    Frames() { ImGui::NewFrame(); }
    ~Frames() override { ImGui::Render(); }

    // The damage of drawing `after` where `before` was drawn.
    static PixelRect damage(const Scene& before, const Scene& after) {
        DrawRecord first, second;
        Picture a(before);
        frame_damage(a.data, DrawRecord{}, first);
        Picture b(after);
        return frame_damage(b.data, first, second);
    }
};

TEST_F(Frames, OnlyWhatChangedIsRepaintedAndEverythingWhenTheOrderOrTheSizeChanged) {
    struct Case {
        const char* what;
        Scene before, after;
        PixelRect expected;
    };
    const Scene plain;
    Scene recoloured = plain, moved = plain, moved_out = plain, tip = plain, tip_moved = plain, extra = plain,
          swapped = plain, narrower = plain, with_callback = plain, fractional = plain, fractional_recoloured = plain;
    recoloured.first_color = BLUE;
    moved.clipped_x = 220;
    moved_out.clipped_x = 280;  // runs past its clip rectangle's right edge at 300
    tip.tooltip_x = 100;
    tip_moved.tooltip_x = 120;
    extra.extra_in_middle = true;
    swapped.tooltip_x = 100;
    swapped.tooltip_first = true;
    narrower.width = 700;
    with_callback.callback = true;
    fractional.fractional_at = ImVec2(600.5f, 100.25f);
    fractional_recoloured = fractional;
    fractional_recoloured.first_color = BLUE;
    const PixelRect nothing{};
    const Case cases[] = {
        {"the same picture", plain, plain, nothing},
        {"a square's colour", plain, recoloured, {10, 10, 60, 60}},
        {"a square moved", plain, moved, {200, 200, 280, 260}},
        {"a square moved past its clip", plain, moved_out, {200, 200, 300, 260}},
        {"a tooltip appears", plain, tip, {100, 300, 180, 340}},
        {"a tooltip moves", tip, tip_moved, {100, 300, 200, 340}},
        {"a tooltip goes", tip_moved, plain, {120, 300, 200, 340}},
        {"a command between others", plain, extra, {500, 500, 520, 520}},
        {"a command between others goes", extra, plain, {500, 500, 520, 520}},
        {"the lists in another order", tip, swapped, {0, 0, 800, 600}},
        {"another screen size", plain, narrower, {0, 0, 700, 600}},
        {"a draw callback, every frame", with_callback, with_callback, {0, 0, 800, 600}},
        {"the same picture with a square between pixels", fractional, fractional, nothing},
        {"the square beside one between pixels", fractional, fractional_recoloured, {10, 10, 60, 60}},
    };
    for (const Case& c : cases) EXPECT_EQ(damage(c.before, c.after), c.expected) << c.what;
}

TEST_F(Frames, TheFirstFrameAndAFrameAfterAForgottenPictureAreRepaintedWhole) {
    DrawRecord now;
    Picture p{Scene{}};
    EXPECT_EQ(frame_damage(p.data, DrawRecord{}, now), (PixelRect{0, 0, 800, 600}));
    // The record keeps the frame for the next one.
    DrawRecord next;
    Picture again{Scene{}};
    EXPECT_TRUE(frame_damage(again.data, now, next).empty());
}

TEST_F(Frames, ASquareBetweenPixelsDamagesEveryPixelItTouches) {
    Scene before, after;
    before.fractional_at = ImVec2(600.5f, 100.25f);
    after.fractional_at = ImVec2(620.75f, 100.25f);
    // 600.5..610.5 and 620.75..630.75 across, 100.25..110.75 down: outward to whole pixels.
    EXPECT_EQ(damage(before, after), (PixelRect{600, 100, 631, 111}));
}

TEST_F(Frames, RepaintingAnAreaSkipsTheCommandsOutsideItAndNarrowsTheOthers) {
    Scene s;
    s.tooltip_x = 100;
    Picture p(s);
    DrawRecord drawn;
    frame_damage(p.data, DrawRecord{}, drawn);
    clip_draw_data(p.data, drawn, PixelRect{90, 290, 190, 350});
    const auto& panel = p.order[0]->CmdBuffer;
    const auto& tip = p.order[1]->CmdBuffer;
    ASSERT_EQ(panel.Size, 3);
    ASSERT_EQ(tip.Size, 1);
    const auto no_pixels = [](const ImDrawCmd& cmd) {
        return cmd.ClipRect.z <= cmd.ClipRect.x || cmd.ClipRect.w <= cmd.ClipRect.y;
    };
    // The squares at (10, 10), (200, 200) and (400, 10) lie outside: their commands draw nothing.
    for (const ImDrawCmd& cmd : panel) EXPECT_TRUE(no_pixels(cmd));
    EXPECT_EQ(tip[0].ClipRect.x, 90);
    EXPECT_EQ(tip[0].ClipRect.y, 290);
    EXPECT_EQ(tip[0].ClipRect.z, 190);
    EXPECT_EQ(tip[0].ClipRect.w, 350);
}

}  // namespace
}  // namespace qf
