// A pointer left where a closed menu was. When Escape closes a menu or drop-down, the page under
// it shows again below a pointer that did not move: it would light the button there and show its
// hover text as if the pointer had come to it, so Escape would seem to act on the page too. The
// pointer counts as away from the page until it moves or a button is pressed.
#pragma once

#include <optional>

namespace qf {

struct PointerRest {
    struct At {
        float x, y;
    };
    std::optional<At> hidden_at;  // where the pointer was when its menu closed
};

// The menu under the pointer was closed by a key: the pointer is away from now on.
void hide_pointer_until_moved(PointerRest& rest);

// At the start of every frame, after ImGui's: keeps the pointer away while it rests.
void keep_resting_pointer_away(PointerRest& rest);

}  // namespace qf
