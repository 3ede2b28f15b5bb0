// Headless frames of the home screen and the scan progress screen: the buttons they list, and
// real pointer presses and releases on them (found by their label's glyphs in the frame's
// draw lists).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "app/app_frame.h"
#include "platform/channel.h"
#include "settings/text_lookup.h"
#include "support/recording_program.h"
#include "support/temp_dir.h"
#include "ui/widget_info.h"

namespace qf {
namespace {

using test::app_frame;
using test::frames_until;
using test::headless_app;
using test::HeadlessFrame;
using test::TempDir;

// Returns a copy of the first match, so the result outlives the next frame's widget list. An empty
// result means the last frame listed no such button, which the tests use to check for absence.
std::optional<WidgetInfo> button(const std::string& label) {
    for (const WidgetInfo& w : frame_widget_info())
        if (w.role == WidgetRole::Button && w.label == label) return w;
    return std::nullopt;
}

// The centre of the first place where `text` was drawn in this frame, glyph after glyph, in
// any of the atlas's fonts.
std::optional<ImVec2> label_centre(const std::string& text) {
    // These are the lists of the last rendered frame, so a step must have drawn the text before it
    // can be found.
    const ImDrawData* data = ImGui::GetDrawData();
    std::vector<unsigned int> chars;
    for (const char* p = text.c_str(); *p;) {
        unsigned int c = 0;
        p += ImTextCharFromUtf8(&c, p, nullptr);
        // ImGui emits no vertices for a space, so spaces are left out to keep the glyphs in step
        // with the quads.
        if (c != ' ') chars.push_back(c);
    }
    for (ImFont* font : ImGui::GetIO().Fonts->Fonts) {
        std::vector<const ImFontGlyph*> glyphs;
        for (unsigned int c : chars) glyphs.push_back(font->FindGlyphNoFallback(static_cast<ImWchar>(c)));
        // A font lacking one of the characters cannot have drawn the text. The empty check matters
        // too: with no glyphs to compare, the first vertex would count as a match.
        if (glyphs.empty() || std::find(glyphs.begin(), glyphs.end(), nullptr) != glyphs.end()) continue;
        for (int l = 0; l < data->CmdListsCount; ++l) {
            const ImVector<ImDrawVert>& v = data->CmdLists[l]->VtxBuffer;
            // Each glyph is a quad of four vertices, so three glyphs need 12, and in a buffer of
            // 20 the last start tried is 8. The start moves by one vertex, not four, because
            // shapes drawn before the text can have other vertex counts.
            for (int i = 0; i + 4 * static_cast<int>(glyphs.size()) <= v.Size; ++i) {
                bool match = true;
                for (std::size_t g = 0; g < glyphs.size() && match; ++g) {
                    const ImDrawVert& corner = v[i + 4 * static_cast<int>(g)];
                    // Exact comparison works because ImGui copies the glyph's texture coordinates
                    // into the quad's first corner. The text may also be found inside a longer
                    // one, so a label should be unique in its frame.
                    match = corner.uv.x == glyphs[g]->U0 && corner.uv.y == glyphs[g]->V0;
                }
                if (!match) continue;
                const ImVec2 first = v[i].pos;
                // A quad runs top left, top right, bottom right, bottom left. For three glyphs the
                // index is i + 10, the third vertex of the last quad.
                const ImVec2 last = v[i + 4 * static_cast<int>(glyphs.size()) - 2].pos;  // the last glyph's far corner
                return ImVec2((first.x + last.x) / 2, (first.y + last.y) / 2);
            }
        }
    }
    return std::nullopt;
}

// Member order matters: bin exists before zenity is written into it, and both environment guards
// are set before app is created. Destruction runs the other way, so app goes while they still
// hold.
struct HomeFrames : ::testing::Test {
    HeadlessFrame frame;
    TempDir dir;
    TempDir bin;
    test::RecordingProgram zenity = test::write_recording_program(bin.path, "zenity", 1);
    test::EnvGuard path{"PATH", (bin.path.string() + ":" + std::getenv("PATH")).c_str()};
    test::EnvGuard no_bus{"DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (bin.path / "no-bus").string()).c_str()};
    std::unique_ptr<App> app = headless_app();
    double now = 1.0;

    void SetUp() override {
        // The first disk listing has arrived; the next is 4 s away.
        ASSERT_TRUE(frames_until(*app, [&] { return !app->home.disk_list_job && !app->home.disks.empty(); }));
        // frames_until is not given `now`, so the listing time is set to the fixture's own clock.
        // At 0.05 s a step, 4 s is about 80 steps.
        app->home.last_disk_listing = now;
        step();
    }
    void step() { app_frame(*app, now += 0.05); }
    // A real click on the centre of `label`: press, a frame held, release.
    void click(const std::string& label) {
        const auto at = label_centre(label);
        // A failed assertion here leaves only click(), and the calling test goes on.
        ASSERT_TRUE(at) << label;
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = *at;
        // One frame with the pointer in place and the button still up, so the press lands on
        // something already hovered.
        step();
        io.MouseDown[0] = true;
        step();
        step();
        io.MouseDown[0] = false;
        step();
        // The pointer is parked outside the window so that later frames hover nothing.
        io.MousePos = ImVec2(-1, -1);
        step();
    }
};

TEST_F(HomeFrames, AddFolderStaysDisabledWhileThePickerIsOpenAndFramesGoOn) {
    const std::string add = tr_current("home.add_folder");
    ASSERT_TRUE(button(add));
    EXPECT_TRUE(button(add)->enabled);
    ASSERT_TRUE(button(tr_current("home.refresh")));
    EXPECT_FALSE(button(tr_current("home.scan"))->enabled) << "nothing ticked";

    // An open picker that answers only when the test says so.
    auto [sender, receiver] = make_channel<std::expected<std::vector<std::filesystem::path>, std::string>>();
    // The test keeps the sending end, so the picker stays open for as long as the test needs
    // without any process running.
    app->home.folder_picker = std::move(receiver);
    step();
    EXPECT_FALSE(button(add)->enabled);
    click(add);
    // Extra frames give a wrongly accepted click time to show up as a replaced picker or a
    // recorded zenity call.
    for (int i = 0; i < 10; ++i) step();
    EXPECT_TRUE(app->home.folder_picker) << "the open picker is still the one";
    EXPECT_FALSE(test::recorded_arguments(zenity)) << "a disabled button opens nothing";

    const auto chosen = dir.make_dir("chosen");
    ASSERT_TRUE(sender.send(std::vector<std::filesystem::path>{chosen}));
    step();
    EXPECT_FALSE(app->home.folder_picker);
    ASSERT_FALSE(app->recent_folders.empty());
    EXPECT_EQ(app->recent_folders.front(), chosen);
    // The frame before took the answer; another is drawn so that the buttons looked up next
    // reflect it.
    step();
    EXPECT_TRUE(button(add)->enabled);
    EXPECT_TRUE(button(tr_plural("home.scan_folders", 1))->enabled) << "the new card is ticked";

    // Enabled again: a click opens the picker (here the stand-in zenity, no portal on the bus).
    click(add);
    // zenity runs as its own process, so its arguments are waited for rather than read at once.
    const auto args = test::wait_for_recorded_arguments(zenity);
    ASSERT_TRUE(args);
    EXPECT_EQ(args->at(0), "--file-selection");
    ASSERT_TRUE(frames_until(*app, [&] { return !app->home.folder_picker; }));
}

TEST_F(HomeFrames, ACardsCancelStopsItsBackgroundScan) {
    const auto folder = dir.make_dir("slow");
    app->recent_folders = {folder};
    // The sender stays in scope and silent, so the scan cannot end by itself and whatever changes
    // comes from the click.
    auto [sender, receiver] = make_channel<ScanOutcome>();
    BackgroundScan job;
    job.target.root = folder;
    job.receiver = std::move(receiver);
    job.started = mono_now();
    job.progress = std::make_shared<ScanProgress>();
    job.progress->bytes = 3000000;
    job.progress->files = 12;
    app->home.background_scans.push_back(std::move(job));
    step();
    const std::string cancel = tr_current("common.cancel");
    ASSERT_TRUE(button(cancel));
    EXPECT_TRUE(button(cancel)->enabled);
    EXPECT_FALSE(button(tr_current("home.view_scan")));
    click(cancel);
    // Cancelling only raises the flag and notes the time. The job is still at index 0, since its
    // worker has not answered.
    EXPECT_TRUE(app->home.background_scans.at(0).progress->cancel.load());
    EXPECT_TRUE(app->home.background_scans.at(0).cancelled_at);
}

TEST_F(HomeFrames, TheProgressScreenShowsItsFiguresAndItsCancelStopsTheScan) {
    auto [sender, receiver] = make_channel<ScanOutcome>();
    auto progress = std::make_shared<ScanProgress>();
    progress->bytes = 5 * 1000 * 1000;
    progress->files = 1234;
    progress->folders = 56;
    // The progress pointer is copied, not moved, so the test and the job share one object and the
    // test can read the cancel flag afterwards.
    app->home.scan_job = ScanJob{std::move(receiver), mono_now(), progress, std::nullopt};
    app->home.scan_label = "Fixture";
    app->home.target_rows = {{"Fixture", std::nullopt}};
    step();
    step();
    const std::string cancel = tr_current("scan.cancel");
    ASSERT_TRUE(button(cancel));
    EXPECT_FALSE(button(tr_current("home.add_folder"))) << "the home screen gives way to the progress screen";
    // The heading is not a button, so it is looked for among the drawn glyphs instead.
    EXPECT_TRUE(label_centre(tr_args_current("scan.scanning", {"label", "Fixture"})));
    EXPECT_FALSE(progress->cancel.load());
    click(cancel);
    EXPECT_TRUE(progress->cancel.load());
    // The job must outlast the click: it has been asked to stop, but nothing has come through its
    // channel yet.
    ASSERT_TRUE(app->home.scan_job);
    EXPECT_TRUE(app->home.scan_job->cancelled_at);
}

}  // namespace
}  // namespace qf
