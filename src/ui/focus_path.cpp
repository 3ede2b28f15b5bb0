#include "ui/focus_path.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>


namespace qf {
namespace {

struct FocusPath {
    // The state below belongs to this context (a context made where an ended one was starts
    // counting its frames again).
    const ImGuiContext* context = nullptr;
    int frame = 0;
    float ppp = 1;
    Color32 ring = WHITE;
    int layer = 0;
    FocusRegion region = FocusRegion::Page;
    std::vector<FocusStop> stops;       // this frame's, in drawing order
    std::vector<FocusStop> last_stops;  // the last frame's
    int move = 0;                       // +1 Tab, -1 Shift+Tab
    int last_top = 0;                   // the top layer of the last frame
    std::vector<FocusStop> saved;       // the focus under each open layer, to go back to
    // The keyboard put the focus where it is, so it shows. Dear ImGui hides its own focus at
    // the next frame while its keyboard navigation is off (everywhere but the modal layers and
    // the pop-ups); a click hides ours.
    bool shown = false;
    bool popup_at_end = false;
    int screen = -1;  // a menu or drop-down list was open when the last frame ended
};

FocusPath& path() {
    static FocusPath p;
    return p;
}

bool pressed(ImGuiKey key, bool repeat = false) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), repeat); }

int top_layer(const std::vector<FocusStop>& stops) {
    int top = 0;
    for (const FocusStop& s : stops) top = std::max(top, s.layer);
    return top;
}

const FocusStop* find_stop(const std::vector<FocusStop>& stops, ImGuiID id) {
    for (const FocusStop& s : stops)
        if (s.id == id) return &s;
    return nullptr;
}

void put_focus(const FocusStop& stop) {
    ImGuiContext& g = *GImGui;
    // Leaving a field being typed into keeps what was typed (it applies as it is typed).
    if (g.ActiveId != 0 && g.ActiveId != stop.id) ImGui::ClearActiveID();
    // A modal layer's window comes first anyway; the page's panels keep their stacking (an
    // overlay must stay above the chart it floats over).
    if (stop.layer > 0) ImGui::FocusWindow(stop.window);
    ImGui::SetFocusID(stop.id, stop.window);
    // A window that just took the focus would otherwise put it on its first item.
    g.NavInitRequest = false;
    g.NavInitResultId = 0;
    g.NavDisableHighlight = false;
    g.NavDisableMouseHover = true;
    path().shown = true;
    g.NavMousePosDirty = false;
    ImGui::ScrollToRect(stop.window, ImRect(stop.min_x, stop.min_y, stop.max_x, stop.max_y),
                        ImGuiScrollFlags_KeepVisibleEdgeY);
}

}  // namespace

void begin_focus_frame(float ppp, Color32 ring) {
    FocusPath& p = path();
    ImGuiContext& g = *GImGui;
    if (p.context != &g || g.FrameCount < p.frame) {
        p = FocusPath();
        p.context = &g;
    }
    p.frame = g.FrameCount;
    const ImGuiIO& io = g.IO;
    p.ppp = ppp;
    p.ring = ring;
    p.layer = 0;
    p.region = FocusRegion::Page;
    p.last_stops = std::move(p.stops);
    p.stops.clear();
    p.move = 0;
    for (const bool clicked : io.MouseClicked) p.shown = p.shown && !clicked;
    const bool popup_open = g.OpenPopupStack.Size > 0;
    // The focused control is gone (its screen was left): the focus rests, and the chart, if
    // there is one, has its keys again.
    if (p.shown && !popup_open && !p.last_stops.empty() && !find_stop(p.last_stops, g.NavId)) {
        p.shown = false;
        g.NavDisableHighlight = true;
    }
    // A menu closed by its own keys leaves Dear ImGui's focus on its window's last item: the
    // focus goes back to the control that opened it when that is one of ours, else it rests.
    if (p.popup_at_end && !popup_open && !find_stop(p.last_stops, g.NavId)) {
        p.shown = false;
        g.NavDisableHighlight = true;
    }
    if (!io.KeyCtrl && !io.KeyAlt && !popup_open && pressed(ImGuiKey_Tab, true)) {
        p.move = io.KeyShift ? -1 : 1;
        // Dear ImGui would focus and open the next text field: ours is the one order.
        if (g.NavMoveFlags & ImGuiNavMoveFlags_Tabbing) ImGui::NavMoveRequestCancel();
    }
    // Space and Enter act on the visibly focused control.
    const bool enter = pressed(ImGuiKey_Enter) || pressed(ImGuiKey_KeyPadEnter);
    const bool space = pressed(ImGuiKey_Space);
    const bool plain = !io.KeyCtrl && !io.KeyAlt && !io.KeyShift && !io.KeySuper;
    const bool on_stop = !popup_open && focus_shown() && find_stop(p.last_stops, g.NavId);
    // In an open menu or drop-down list Enter picks the row the arrows are on.
    const bool in_popup = popup_open && enter && g.NavId != 0 && g.NavWindow &&
                          (g.NavWindow->Flags & ImGuiWindowFlags_Popup) != 0;
    if ((enter || space) && plain && g.ActiveId == 0 && (on_stop || in_popup))
        g.NavActivateId = g.NavActivateDownId = g.NavActivatePressedId = g.NavId;
}

void end_focus_frame() {
    FocusPath& p = path();
    ImGuiContext& g = *GImGui;
    p.popup_at_end = g.OpenPopupStack.Size > 0;
    const int top = top_layer(p.stops);
    if (top > p.last_top) {
        // A layer appeared: what had the focus waits under it, and the focus starts on the
        // layer's start stop (the dialog's Cancel), so Enter alone never confirms anything.
        const FocusStop* below = find_stop(p.last_stops, g.NavId);
        p.saved.push_back(below ? *below : FocusStop{});
        for (const FocusStop& s : p.stops)
            if (s.layer == top && s.start) put_focus(s);
    } else if (top < p.last_top && !p.saved.empty()) {
        const FocusStop was = p.saved.back();
        p.saved.pop_back();
        const FocusStop* again = find_stop(p.stops, was.id);
        if (again && again->layer == top) {
            put_focus(*again);
            p.shown = was.id != 0;
        }
    }
    p.last_top = top;
    if (p.move == 0) return;
    const std::vector<FocusStop> order = focus_order();
    if (order.empty()) return;
    const auto n = static_cast<std::ptrdiff_t>(order.size());
    auto at = std::find_if(order.begin(), order.end(), [&](const FocusStop& s) { return s.id == g.NavId; });
    // A focus nobody sees (a window's own first item, or after a click) starts the round; with
    // nothing focused the round goes on from the start stop (the chart), if there is one.
    if (!focus_shown()) at = order.end();
    if (at == order.end()) at = std::find_if(order.begin(), order.end(), [](const FocusStop& s) { return s.start; });
    std::ptrdiff_t next = 0;
    if (at == order.end()) next = p.move > 0 ? 0 : n - 1;
    else next = ((at - order.begin()) + p.move + n) % n;
    put_focus(order[static_cast<std::size_t>(next)]);
}

void set_focus_region(FocusRegion region) { path().region = region; }

void set_focus_layer(int layer) { path().layer = layer; }

void focus_stop(std::string_view name, bool start) {
    const ImGuiContext& g = *GImGui;
    const ImGuiWindow* window = g.CurrentWindow;
    if (g.LastItemData.ID == 0 || !window) return;
    if (window->Flags & (ImGuiWindowFlags_Popup | ImGuiWindowFlags_Tooltip)) return;
    FocusPath& p = path();
    const ImRect& r = g.LastItemData.Rect;
    p.stops.push_back({g.LastItemData.ID, g.CurrentWindow, r.Min.x, r.Min.y, r.Max.x, r.Max.y, p.layer, p.region, start,
                       std::string(name)});
    if (has_focus(g.LastItemData.ID)) draw_focus_ring(r.Min.x, r.Min.y, r.Max.x, r.Max.y, 6.0f * p.ppp);
}

bool has_focus(ImGuiID id) { return id != 0 && GImGui->NavId == id && focus_shown(); }

bool focus_shown() {
    const ImGuiContext& g = *GImGui;
    return g.NavId != 0 && (path().shown || !g.NavDisableHighlight);
}

void focus_on(ImGuiID id) {
    FocusPath& p = path();
    const FocusStop* stop = find_stop(p.stops, id);
    if (!stop) stop = find_stop(p.last_stops, id);
    if (stop) {
        put_focus(*stop);
        return;
    }
    GImGui->NavDisableHighlight = true;
    p.shown = false;
}

bool popup_was_open() { return path().popup_at_end; }

bool modal_layer_open() { return path().last_top > 0; }

void focus_screen(int screen) {
    FocusPath& p = path();
    if (p.screen != screen && p.screen != -1) {
        p.shown = false;
        GImGui->NavDisableHighlight = true;
    }
    p.screen = screen;
}

ImGuiID start_stop() {
    for (const FocusStop& s : path().last_stops)
        if (s.layer == 0 && s.start) return s.id;
    return 0;
}

std::vector<FocusStop> focus_order() {
    const FocusPath& p = path();
    const int top = top_layer(p.stops);
    std::vector<FocusStop> order;
    for (const FocusStop& s : p.stops)
        if (s.layer == top) order.push_back(s);
    std::stable_sort(order.begin(), order.end(),
                     [](const FocusStop& a, const FocusStop& b) { return a.region < b.region; });
    return order;
}

void draw_focus_ring(float min_x, float min_y, float max_x, float max_y, float rounding) {
    const FocusPath& p = path();
    const float pad = 2.0f * p.ppp;
    const ImVec2 a(min_x - pad, min_y - pad), b(max_x + pad, max_y + pad);
    // The ring lies outside the control: a window that fits the control exactly (a round
    // navigation button) must not cut it off.
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->PushClipRect(ImVec2(a.x - 1, a.y - 1), ImVec2(b.x + 1, b.y + 1), false);
    draw->AddRect(a, b, to_imgui(p.ring), rounding + pad, 0, 2.0f * p.ppp);
    draw->PopClipRect();
}

}  // namespace qf
