// The update banner: its notes line from an untrusted manifest, when it shows, its buttons
// where the offer can or cannot be installed in place, and the dismissal.
#include "update/update_banner.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include "settings/text_lookup.h"
#include "support/headless_frame.h"
#include "ui/theme.h"
#include "ui/ui_state.h"
#include "ui/widget_info.h"

namespace qf {
namespace {

// Control characters vanish without a space in their place, so "tab", a tab and "here" become
// "tabhere". The bytes C2 85 are one control character, U+0085, and go together. Bytes that are
// not valid UTF-8 are dropped without a replacement sign: overlong forms, surrogates and a
// character cut off at the end. Exactly 200 characters stay whole, without an ellipsis.
TEST(UpdateBanner, TheNotesLineIsTheFirstLineWithoutControlsCutAt200Characters) {
    struct Case {
        std::string notes, shown;
    } cases[] = {
        {"Faster scans\r\nSecond line", "Faster scans"},
        {"\nbegins with a feed", ""},
        {"one line only", "one line only"},
        {"tab\there\x07 bell\x7f del \xC2\x85 next-line", "tabhere bell del  next-line"},
        {"broken \xFF byte", "broken  byte"},
        {"overlong \xE0\x80\xAF surrogate \xED\xA0\x80 cut \xE6\x97", "overlong  surrogate  cut "},
        {"caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC", "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC"},
        {std::string(200, 'a'), std::string(200, 'a')},
    };
    for (const Case& c : cases) EXPECT_EQ(banner_notes_line(c.notes), c.shown) << c.notes;
    // A megabyte on one line: 200 characters and an ellipsis.
    std::string huge;
    // 1048576 / 3 gives 349525 marks. The limit counts characters and not bytes, so the line keeps
    // 200 × 3 = 600 bytes and the ellipsis adds three more, 603 in all.
    for (int i = 0; i < (1 << 20) / 3; ++i) huge += "\xE2\x9C\x93";  // ✓, three bytes each
    const std::string line = banner_notes_line(huge);
    EXPECT_EQ(line.size(), 200 * 3 + 3);
    EXPECT_TRUE(line.ends_with("\u2026"));
}

// A dismissal holds for one version only: 0.6.0 stays hidden, while 0.6.1 differs from the stored
// text and shows.
TEST(UpdateBanner, ShowsForAnOfferThatWasNotDismissed) {
    UpdateState update;
    EXPECT_FALSE(banner_shown(update));
    update.available_update = UpdateInfo{"0.6.0", "", "", "https://example.invalid/", {}, {}};
    EXPECT_TRUE(banner_shown(update));
    update.dismissed_update_version = "0.6.0";
    EXPECT_FALSE(banner_shown(update));
    update.available_update->version = "0.6.1";
    EXPECT_TRUE(banner_shown(update)) << "a newer offer shows again";
}

struct BannerFrame {
    test::HeadlessFrame base{true, 1200, 200};
    UiState ui;
    BannerFrame() {
        make_style(ImGui::GetStyle(), ui.theme, 1.0f);
        CURRENT_LANGUAGE.store(Language::En);
    }
    // Draws one whole frame. The mouse state is set before NewFrame, which is where ImGui takes it
    // in, and the widget list is cleared first so that buttons() tells of this frame alone. The
    // window sits at the origin without padding, and the click positions below rely on that. The
    // padding is popped right after Begin, which has already used it, so the banner's own drawing
    // is not affected.
    BannerRequest frame(UpdateState& update, bool installable, bool press = false, ImVec2 at = {}) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = at;
        io.MouseDown[0] = press;
        clear_widget_info();
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(io.DisplaySize);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::Begin("bar", nullptr, ImGuiWindowFlags_NoDecoration);
        ImGui::PopStyleVar();
        const BannerRequest request = update_banner(update, installable, ui, io.DisplaySize.x, 1.0);
        ImGui::End();
        ImGui::Render();
        return request;
    }
    static std::vector<std::string> buttons() {
        std::vector<std::string> out;
        for (const WidgetInfo& i : frame_widget_info())
            if (i.role == WidgetRole::Button) out.push_back(i.label);
        return out;
    }
};

UpdateState offered() {
    UpdateState update;
    update.available_update = UpdateInfo{"0.6.0", "", "Notes\nmore", "https://example.invalid/pkg",
                                         "https://example.invalid/pkg", std::string(64, 'a')};
    return update;
}

TEST(UpdateBanner, OffersTheInstallOnlyWhereItCanReplaceTheProgram) {
    BannerFrame f;
    UpdateState update = offered();
    f.frame(update, true);
    // The labels come in the order in which the banner recorded them, which runs from the right
    // edge to the left.
    EXPECT_EQ(BannerFrame::buttons(), (std::vector<std::string>{"\u00D7", "Update & restart", "Download"}));
    f.frame(update, false);
    EXPECT_EQ(BannerFrame::buttons(), (std::vector<std::string>{"\u00D7", "Download"}));
    // Holding one end of a channel is enough to look like a running install; no worker is started.
    // The offer counts as installable in this frame, so only the job can be what hides the
    // buttons.
    update.update_install_job = make_channel<UpdateInstallOutcome>().second;
    const BannerRequest installing = f.frame(update, true);
    EXPECT_TRUE(BannerFrame::buttons().empty()) << "no buttons, not even dismiss, while installing";
    EXPECT_TRUE(installing.animating);
}

TEST(UpdateBanner, TheButtonsAskForTheInstallTheDownloadOrHideTheVersion) {
    BannerFrame f;
    UpdateState update = offered();
    // The buttons from the right: ×, Update & restart, Download.
    const float right = 1200 - 12;
    // The buttons' middle line: 6 pixels above them and half a button's height.
    const float y = 6 + ImGui::GetFrameHeight() / 2;
    // A click takes three frames: the pointer arrives, the button goes down, the button comes up.
    // ImGui's buttons answer on the release, and only if the press began on them, so the last
    // frame's request is the one that counts.
    const auto click = [&](float x) {
        BannerRequest r;
        f.frame(update, true, false, ImVec2(x, y));
        f.frame(update, true, true, ImVec2(x, y));
        r = f.frame(update, true, false, ImVec2(x, y));
        return r;
    };
    // Measure the buttons as the banner does.
    f.frame(update, true);
    const ImGuiStyle& style = ImGui::GetStyle();
    const float dismiss_w = ImGui::CalcTextSize("\u00D7").x + style.FramePadding.x * 2;
    const float install_w = ImGui::CalcTextSize("Update & restart").x + style.FramePadding.x * 2;
    const float install_x = right - dismiss_w - style.ItemSpacing.x - install_w / 2;
    // Aims 10 pixels inside the right edge of "Download", so its own width is not needed. The two
    // gaps are the ones on either side of the install button.
    const float download_x = right - dismiss_w - install_w - 2 * style.ItemSpacing.x - 10;
    EXPECT_TRUE(click(install_x).install);
    EXPECT_TRUE(click(download_x).open_download);
    // The returned request is ignored here because the dismissal is written straight into the
    // update state.
    click(right - dismiss_w / 2);
    EXPECT_EQ(update.dismissed_update_version, std::optional<std::string>("0.6.0"));
    f.frame(update, true);
    EXPECT_TRUE(BannerFrame::buttons().empty()) << "a dismissed version is hidden";
}

}  // namespace
}  // namespace qf
