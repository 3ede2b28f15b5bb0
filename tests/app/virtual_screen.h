// A private virtual X server for tests of the real program, and screenshots of its screen.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/fixture_tree.h"

namespace qf::test {

struct Rgb {
    int r, g, b;
};

struct Screen {
    std::string display;
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;  // width x height x 3
    Rgb at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    static bool near(Rgb a, Rgb b, int tolerance) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
    }
    int count(Rgb c, int tolerance) const {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) n += near(at(x, y), c, tolerance);
        return n;
    }
};

// A rectangle of screen pixels, ends exclusive; empty when x0 > x1.
struct Area {
    int x0, y0, x1, y1;
    bool empty() const { return x0 > x1; }
    int cx() const { return (x0 + x1) / 2; }
    int cy() const { return (y0 + y1) / 2; }
};

inline int count_in(const Screen& s, Area a, Rgb c, int tolerance) {
    int n = 0;
    for (int y = a.y0; y < a.y1; ++y)
        for (int x = a.x0; x < a.x1; ++x) n += Screen::near(s.at(x, y), c, tolerance);
    return n;
}

// The bounding box of the pixels of colour `c` in `a`; empty (x0 > x1) when there are none.
inline Area box_of(const Screen& s, Area a, Rgb c, int tolerance) {
    Area box{a.x1, a.y1, a.x0, a.y0};
    for (int y = a.y0; y < a.y1; ++y)
        for (int x = a.x0; x < a.x1; ++x)
            if (Screen::near(s.at(x, y), c, tolerance))
                box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x), std::max(box.y1, y)};
    return box;
}

// The runs of colour `c` at least `min_width` pixels long on row `y` of `a`, left to right.
inline std::vector<Area> runs_on_row(const Screen& s, Area a, int y, Rgb c, int min_width) {
    std::vector<Area> runs;
    int start = -1;
    for (int x = a.x0; x <= a.x1; ++x) {
        const bool in = x < a.x1 && Screen::near(s.at(x, y), c, 0);
        if (in && start < 0) start = x;
        if (!in && start >= 0) {
            if (x - start >= min_width) runs.push_back({start, y, x - 1, y});
            start = -1;
        }
    }
    return runs;
}

// The box of the rows of `a` that hold a run of `c` at least `min_width` long: a button of
// that colour, without the smaller marks of the same colour beside it.
inline Area wide_box(const Screen& s, Area a, Rgb c, int min_width) {
    Area box{a.x1, a.y1, a.x0, a.y0};
    for (int y = a.y0; y < a.y1; ++y)
        for (const Area& run : runs_on_row(s, a, y, c, min_width))
            box = {std::min(box.x0, run.x0), std::min(box.y0, y), std::max(box.x1, run.x1), std::max(box.y1, y)};
    return box;
}

// A real click of the first button at (x, y) on `display`: the pointer moves there, rests,
// presses, holds for a moment and lets go.
inline void press_and_release(const std::string& display, int x, int y) {
    const std::string xdo = "DISPLAY=" + display + " xdotool ";
    run_command(xdo + "mousemove " + std::to_string(x) + " " + std::to_string(y) + " 2>/dev/null");
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    run_command(xdo + "mousedown 1 2>/dev/null");
    std::this_thread::sleep_for(std::chrono::milliseconds(90));
    run_command(xdo + "mouseup 1 2>/dev/null");
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

// A real key press on `display`: `name` held for a moment, with `modifier` (if any) held around it.
inline void hold_key(const std::string& display, const std::string& name, const std::string& modifier = "") {
    const std::string xdo = "DISPLAY=" + display + " xdotool ";
    const auto rest = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    if (!modifier.empty()) run_command(xdo + "keydown " + modifier + " 2>/dev/null"), rest(40);
    run_command(xdo + "keydown " + name + " 2>/dev/null");
    rest(60);
    run_command(xdo + "keyup " + name + " 2>/dev/null");
    rest(40);
    if (!modifier.empty()) run_command(xdo + "keyup " + modifier + " 2>/dev/null");
    rest(80);
}

// The exit status that the shell waiting for the program wrote to `status_file`, once it is
// there; empty when none came within 10 s.
inline std::string wait_status(const std::filesystem::path& status_file) {
    std::string status;
    for (int i = 0; i < 100 && status.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::ifstream in(status_file);
        std::getline(in, status);
    }
    return status;
}

// Ends the program that the shell `subshell` waits for (SIGTERM, as the window system closes
// it) and returns its exit status.
inline std::string close_and_status(const std::string& subshell, const std::filesystem::path& status_file) {
    run_command("pkill -TERM -P " + subshell + " 2>/dev/null; true");
    return wait_status(status_file);
}

// Reads the whole screen into `screen`; false when the grab failed.
inline bool grab(Screen& screen, const std::filesystem::path& raw) {
    run_command("import -display " + screen.display + " -window root -depth 8 rgb:" + shell_quote(raw.string()) +
                " 2>/dev/null");
    std::ifstream in(raw, std::ios::binary);
    screen.pixels.assign(std::istreambuf_iterator<char>(in), {});
    return screen.pixels.size() == static_cast<std::size_t>(screen.width) * screen.height * 3;
}

// Grabs until two pictures a moment apart are the same (an animation, such as the chart's
// grow-in, has ended), leaving the last in `screen`; false when the screen does not stand
// still within 30 s.
inline bool grab_when_still(Screen& screen, const std::filesystem::path& raw) {
    std::vector<unsigned char> last;
    for (int i = 0; i < 150; ++i) {
        if (grab(screen, raw)) {
            if (screen.pixels == last) return true;
            last = screen.pixels;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

// A virtual X server on a free display, stopped when the test ends. -noreset keeps resources
// set before the program connects.
struct VirtualDisplay {
    std::string pid;
    std::string display;
    int width, height;
    VirtualDisplay(const std::filesystem::path& dir, int w = 1600, int h = 1000) : width(w), height(h) {
        const std::string number_file = (dir / "display").string();
        std::filesystem::remove(number_file);
        pid = run_command("(Xvfb -displayfd 3 -screen 0 " + std::to_string(w) + "x" + std::to_string(h) +
                          "x24 -noreset -ac 3>" + shell_quote(number_file) + " >/dev/null 2>&1 & echo $!)");
        while (!pid.empty() && pid.back() == '\n') pid.pop_back();
        for (int i = 0; i < 200 && display.empty(); ++i) {
            std::ifstream in(number_file);
            std::string n;
            if (std::getline(in, n) && !n.empty()) display = ":" + n;
            else std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~VirtualDisplay() {
        if (!pid.empty()) run_command("kill " + pid + " 2>/dev/null; true");
    }
    Screen screen() const { return Screen{display, width, height, {}}; }
};

}  // namespace qf::test
