// Input as a person gives it, through xdotool on a virtual X server: each press, a pause,
// then its release, and drags in small steps with the button held.
#pragma once

#include <chrono>
#include <string>
#include <thread>

#include "support/fixture_tree.h"
#include "virtual_screen.h"

namespace qf::test {

struct RealInput {
    std::string display;

    void xdo(const std::string& args) const { run_command("DISPLAY=" + display + " xdotool " + args + " 2>/dev/null"); }
    static void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    void move(int px, int py) const { xdo("mousemove " + std::to_string(px) + " " + std::to_string(py)); }
    void click(int px, int py) const { press_and_release(display, px, py); }
    // `name` pressed while `modifier` is held ("z" with "ctrl").
    void key(const std::string& name, const std::string& modifier) const { hold_key(display, name, modifier); }
    // Press on (fx, fy), move there in small steps with the button held, rest, release.
    void drag(int fx, int fy, int tx, int ty) const {
        move(fx, fy);
        pause(150);
        xdo("mousedown 1");
        pause(120);
        for (int i = 1; i <= 16; ++i) {
            move(fx + (tx - fx) * i / 16, fy + (ty - fy) * i / 16);
            pause(40);
        }
        pause(300);
        xdo("mouseup 1");
        pause(200);
    }
};

}  // namespace qf::test
