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

// A rectangle of the screen, ends excluded; empty when x0 > x1.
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

// The bounding box of the pixels of colour `c` in `a`; empty when there are none.
inline Area box_of(const Screen& s, Area a, Rgb c, int tolerance) {
    Area box{a.x1, a.y1, a.x0, a.y0};
    for (int y = a.y0; y < a.y1; ++y)
        for (int x = a.x0; x < a.x1; ++x)
            if (Screen::near(s.at(x, y), c, tolerance))
                box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x), std::max(box.y1, y)};
    return box;
}

// Ends the program started by the shell `pid` (which writes its exit status to `status`) and
// returns that status as text; empty when none came within 10 s.
inline std::string stop_program(const std::string& pid, const std::filesystem::path& status) {
    run_command("pkill -TERM -P " + pid + " 2>/dev/null; true");
    std::string code;
    for (int i = 0; i < 100 && code.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::ifstream in(status);
        std::getline(in, code);
    }
    return code;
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
