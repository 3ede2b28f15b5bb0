// Where a frame's picture differs from the last one's, from Dear ImGui's draw data alone: the
// window repaints only there, so a missed change would leave a stale picture on screen and a
// needless one would cost the whole frame.
#include <gtest/gtest.h>

#include <imgui.h>

#include <functional>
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

    // One list, "##central", whose drawing `draw` makes.
    explicit Picture(const std::function<void(ImDrawList&)>& draw) {
        draw(add("##central", SCREEN_W));
        finish(false, SCREEN_W);
    }

    void finish(bool swap, float width) {
        for (auto& l : lists) {
            l->_PopUnusedDrawCmd();
            order.push_back(l.get());
        }
        if (swap) std::swap(order.front(), order.back());
        data.Valid = true;
        data.CmdLists = order.data();
        data.CmdListsCount = static_cast<int>(order.size());
        data.DisplayPos = ImVec2(0, 0);
        data.DisplaySize = ImVec2(width, SCREEN_H);
        data.FramebufferScale = ImVec2(1, 1);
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
        finish(s.tooltip_first, s.width);
    }
};

struct Frames : ::testing::Test {
    test::HeadlessFrame frame{true, SCREEN_W, SCREEN_H};
    Frames() { ImGui::NewFrame(); }
    ~Frames() override { ImGui::Render(); }

    // The damage of drawing `after` where `before` was drawn (after `prior`, when given).
    template <class Drawing>
    static FrameDamage damage_of(const Drawing& before, const Drawing& after, const Drawing* prior = nullptr) {
        DrawRecord zeroth, first, second;
        if (prior) {
            Picture p(*prior);
            frame_damage(p.data, DrawRecord{}, zeroth);
        }
        Picture a(before);
        frame_damage(a.data, zeroth, first);
        Picture b(after);
        return frame_damage(b.data, first, second);
    }
    // All that damage in one rectangle.
    static PixelRect damage(const Scene& before, const Scene& after) { return damage_of(before, after).bounds(); }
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
    EXPECT_EQ(frame_damage(p.data, DrawRecord{}, now).areas, std::vector<PixelRect>{(PixelRect{0, 0, 800, 600})});
    // The record keeps the frame for the next one.
    DrawRecord next;
    Picture again{Scene{}};
    EXPECT_TRUE(frame_damage(again.data, now, next).empty());
}

// Squares drawn into one command (one clip rectangle, one texture), as a panel's widgets are.
using Squares = std::vector<std::pair<ImVec4, ImU32>>;  // corners (x0, y0, x1, y1), colour

std::function<void(ImDrawList&)> squares(const Squares& all, float shift = 0) {
    return [all, shift](ImDrawList& l) {
        for (const auto& [at, colour] : all)
            l.AddRectFilled(ImVec2(at.x + shift, at.y), ImVec2(at.z + shift, at.w), colour);
    };
}

// The damage of `after` drawn where `before` was, the command having changed in the frame
// before `before` too (every square a pixel to the left), as an animated one does.
FrameDamage changing_again(const Squares& before, const Squares& after) {
    const auto prior = squares(before, -1);
    return Frames::damage_of(squares(before), squares(after), &prior);
}

TEST_F(Frames, InsideOneCommandOnlyTheTrianglesThatChangedCameWentOrMovedInOrderAreRepainted) {
    struct Case {
        const char* what;
        Squares before, after;
        std::vector<PixelRect> expected;
    };
    const ImVec4 top(10, 10, 60, 60), middle(300, 280, 340, 300), bottom(700, 500, 760, 560);
    const ImVec4 over(30, 30, 80, 80);  // overlaps `top`
    const Case cases[] = {
        {"nothing changed", {{top, RED}, {bottom, RED}}, {{top, RED}, {bottom, RED}}, {}},
        {"one of two squares recoloured", {{top, RED}, {bottom, RED}}, {{top, BLUE}, {bottom, RED}}, {{10, 10, 60, 60}}},
        {"two far apart recoloured, the one between kept",
         {{top, RED}, {middle, RED}, {bottom, RED}},
         {{top, BLUE}, {middle, RED}, {bottom, BLUE}},
         {{10, 10, 60, 60}, {700, 500, 760, 560}}},
        {"a square comes between others", {{top, RED}, {bottom, RED}}, {{top, RED}, {middle, BLUE}, {bottom, RED}},
         {{300, 280, 340, 300}}},
        {"a square goes", {{top, RED}, {middle, BLUE}, {bottom, RED}}, {{top, RED}, {bottom, RED}},
         {{300, 280, 340, 300}}},
        // The same two squares, the other one now on top where they overlap: one of them is
        // matched, the other is not, and its square holds every pixel that changed.
        {"two overlapping squares drawn in the other order", {{top, RED}, {over, BLUE}, {bottom, RED}},
         {{over, BLUE}, {top, RED}, {bottom, RED}}, {{10, 10, 60, 60}}},
    };
    for (const Case& c : cases) EXPECT_EQ(changing_again(c.before, c.after).areas, c.expected) << c.what;
}

TEST_F(Frames, ACommandsFirstChangeRepaintsItWholeAndOnlyItsNextChangesTriangleByTriangle) {
    const ImVec4 top(10, 10, 60, 60), bottom(700, 500, 760, 560);
    const Squares plain{{top, RED}, {bottom, RED}}, recoloured{{top, BLUE}, {bottom, RED}};
    EXPECT_EQ(damage_of(squares(plain), squares(recoloured)).areas, std::vector<PixelRect>{(PixelRect{10, 10, 760, 560})});
    EXPECT_EQ(changing_again(plain, recoloured).areas, std::vector<PixelRect>{(PixelRect{10, 10, 60, 60})});
}

// A grid of `side` x `side` points a pixel apart at (100, 100), two triangles a cell, all in
// one command: many triangles on few vertices. `blue` recolours the first point.
std::function<void(ImDrawList&)> grid(int side, bool blue) {
    return [side, blue](ImDrawList& l) {
        const int cells = side - 1;
        l.PrimReserve(cells * cells * 6, side * side);
        const ImVec2 uv = ImGui::GetDrawListSharedData()->TexUvWhitePixel;
        const auto base = static_cast<ImDrawIdx>(l._VtxCurrentIdx);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                l.PrimWriteVtx(ImVec2(100.0f + x, 100.0f + y), uv, blue && x == 0 && y == 0 ? BLUE : RED);
        for (int y = 0; y < cells; ++y)
            for (int x = 0; x < cells; ++x) {
                const auto at = [&](int dx, int dy) { return static_cast<ImDrawIdx>(base + (y + dy) * side + x + dx); };
                for (const ImDrawIdx i : {at(0, 0), at(1, 0), at(1, 1), at(0, 0), at(1, 1), at(0, 1)}) l.PrimWriteIdx(i);
            }
    };
}

// A command that once changed is kept triangle by triangle through the frames in which it does
// not change: the chart under a moving pointer lights another segment one frame in several,
// and each such change repaints only the triangles that differ, not the whole chart.
TEST_F(Frames, ACommandKeptTriangleByTriangleStaysSoThroughFramesThatDoNotChangeIt) {
    const ImVec4 top(10, 10, 60, 60), bottom(700, 500, 760, 560);
    const Squares plain{{top, RED}, {bottom, RED}}, recoloured{{top, BLUE}, {bottom, RED}};
    DrawRecord records[5];
    const std::function<void(ImDrawList&)> frames[] = {squares(plain, -1), squares(plain), squares(plain), squares(plain),
                                                       squares(recoloured)};
    FrameDamage last;
    for (int i = 0; i < 5; ++i) {
        Picture p(frames[i]);
        last = frame_damage(p.data, i == 0 ? DrawRecord{} : records[i - 1], records[i]);
    }
    EXPECT_EQ(last.areas, std::vector<PixelRect>{(PixelRect{10, 10, 60, 60})});
}

// Repainting a small area hands the renderer only the triangles of a command kept triangle by
// triangle that touch it, in their order; the clip rectangle still bounds what they draw.
TEST_F(Frames, RepaintingAnAreaHandsOnlyTheTrianglesThatTouchItOfACommandKeptTriangleByTriangle) {
    const ImVec4 top(10, 10, 60, 60), middle(300, 280, 340, 300), bottom(700, 500, 760, 560);
    const Squares three{{top, RED}, {middle, RED}, {bottom, RED}};
    DrawRecord first, second;
    Picture a(squares(three, -1));
    frame_damage(a.data, DrawRecord{}, first);
    Picture b(squares(three));
    frame_damage(b.data, first, second);
    ImDrawCmd& cmd = b.order[0]->CmdBuffer[0];
    ASSERT_EQ(cmd.ElemCount, 18u);
    const std::vector<ImDrawIdx> middle_square(b.order[0]->IdxBuffer.Data + 6, b.order[0]->IdxBuffer.Data + 12);
    clip_draw_data(b.data, second, PixelRect{290, 270, 350, 310});
    ASSERT_EQ(cmd.ElemCount, 6u);
    EXPECT_EQ(std::vector<ImDrawIdx>(b.order[0]->IdxBuffer.Data, b.order[0]->IdxBuffer.Data + 6), middle_square);
    EXPECT_EQ(cmd.ClipRect.x, 290);
    EXPECT_EQ(cmd.ClipRect.w, 310);
}

TEST_F(Frames, ACommandOfTooManyTrianglesOrAnotherClipIsRepaintedWhole) {
    // 180 x 180 points, 64,082 triangles, are kept triangle by triangle: a recoloured corner
    // damages only its cell. 183 x 183 points, 66,248 triangles, are more than a command keeps
    // so: all of it.
    for (const auto& [side, fine] : {std::pair{180, true}, std::pair{183, false}}) {
        ASSERT_EQ(2u * (side - 1) * (side - 1) <= MAX_FINE_TRIANGLES, fine) << side;
        const auto prior = grid(side, true), before = grid(side, false), after = grid(side, true);
        const PixelRect expected = fine ? PixelRect{100, 100, 101, 101} : PixelRect{100, 100, 100 + side - 1, 100 + side - 1};
        EXPECT_EQ(damage_of(before, after, &prior).bounds(), expected) << side;
    }

    const auto clipped = [](float right) {
        return std::function<void(ImDrawList&)>([right](ImDrawList& l) {
            l.PushClipRect(ImVec2(0, 0), ImVec2(right, 600));
            l.AddRectFilled(ImVec2(10, 10), ImVec2(60, 60), RED);
            l.AddRectFilled(ImVec2(500, 10), ImVec2(550, 60), RED);
            l.PopClipRect();
        });
    };
    // The same triangles under a narrower clip rectangle: the command's areas before and after.
    EXPECT_EQ(damage_of(clipped(800), clipped(700)).bounds(), (PixelRect{10, 10, 550, 60}));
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
