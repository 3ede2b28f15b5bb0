// A block of widgets inside a rounded, outlined frame whose height follows its contents:
// the contents are drawn first and the frame is painted behind them once their size is
// known. Frames nest (each keeps its own draw-list splitter).
#pragma once

#include <imgui.h>

#include "ui/color32.h"

namespace qf {

struct FrameLook {
    Color32 fill;
    Color32 stroke;
    float radius = 0;       // pixels
    float margin_x = 0;     // pixels, inside the frame
    float margin_y = 0;
    float stroke_width = 1;
};

struct FramedArea {
    ImDrawListSplitter splitter;
    ImVec2 start;
    float width = 0;  // outer width in pixels
    FrameLook look;
};

// Starts a frame `width` pixels wide at the cursor; the contents have width − 2 × margin_x.
void begin_framed(FramedArea& area, float width, const FrameLook& look);
// Paints the frame behind what was drawn and moves the cursor below it.
void end_framed(FramedArea& area);

}  // namespace qf
