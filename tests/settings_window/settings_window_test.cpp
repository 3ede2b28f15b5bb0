// The settings window in headless frames: every section's rows with their widgets and what
// they tell assistive technology, at the default and a large interface size; clicks and keys
// that edit the settings at once; Escape on an open drop-down list; Reset; the update rows.
#include "settings_window/settings_window.h"

#include <gtest/gtest.h>

#include <cmath>

#include "settings/text_lookup.h"
#include "settings_window/palette_preview.h"
#include "settings_window/settings_controls.h"
#include "settings_window/settings_frame.h"

namespace qf {
namespace {

using test::SettingsFrame;
namespace stop = test;

// The old language is read by the member's initialiser, which runs before the constructor body
// stores the new one. The destructor puts it back even when an ASSERT leaves the test early.
// Create the guard before a SettingsFrame, whose constructor already draws three frames.
struct LanguageGuard {
    Language old = CURRENT_LANGUAGE.load();
    explicit LanguageGuard(Language l) { CURRENT_LANGUAGE.store(l); }
    ~LanguageGuard() { CURRENT_LANGUAGE.store(old); }
};

TEST(SettingsSliders, StoredValuesArePulledIntoRangeAndRoundedAsShown) {
    struct Case {
        double value;
        SliderRange range;
        double stored;
        const char* shown;
    } cases[] = {
        {0, {1, 10, 1, 0}, 1, "1"},          // rings 0
        {60, {0, 50, 1, 0}, 50, "50"},       // lump files
        {5, {10, 200, 0, 0}, 10, "10"},      // band width
        {40.4, {10, 200, 0, 0}, 40, "40"},
        {2.0, {0, 1.5, 0, 2}, 1.5, "1.50"},  // animation
        {0.57, {0.1, 5.0, 0, 1}, 0.6, "0.6"},
        {2, {0.1, 5.0, 0, 1}, 2, "2.0"},
        {std::nan(""), {1, 10, 1, 0}, 1, "1"},
        {7.4, {1, 10, 1, 0}, 7, "7"},
    };
    for (const Case& c : cases) {
        const double stored = normalise_slider(c.value, c.range);
        EXPECT_NEAR(stored, c.stored, 1e-9) << c.value;
        EXPECT_EQ(slider_text(stored, c.range.decimals), c.shown) << c.value;
    }
}

TEST(SettingsAbout, TheVersionLineNamesLinuxAndTheBuildsProcessor) {
#if defined(__x86_64__)
    EXPECT_EQ(version_line(), "v0.5.5 \u00B7 linux (x86_64)");
#else
    // On another processor the name in the brackets differs, so the check covers just the part
    // before it.
    EXPECT_TRUE(version_line().starts_with("v0.5.5 \u00B7 linux ("));
#endif
}

TEST(RingColourPicker, SwatchNamesArcPositionsAndWidths) {
    EXPECT_EQ(swatch_name(Palette::SciFi), "Sci-Fi");
    EXPECT_EQ(swatch_name(Palette::Mono), "Monochrome");
    // The six positions start at 0.58 and move on by a sixth of a turn, wrapping at 1: the fourth
    // is 0.58 + 3/6 = 1.08, which becomes 0.08.
    const float positions[] = {0.58f, 0.7467f, 0.9133f, 0.08f, 0.2467f, 0.4133f};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(swatch_arc_position(i), positions[i], 1e-4) << i;
    // An input of 10 gives 64, the least width that the section test below also expects of a
    // swatch; 60.2 needs more and gives a whole 75.
    EXPECT_EQ(swatch_width(10), 64);
    EXPECT_EQ(swatch_width(60.2f), 75);
}

// Every row's widget with its accessibility data, at 1.0 and 1.3 pixels per point.
class SettingsSections : public ::testing::TestWithParam<float> {};

TEST_P(SettingsSections, EveryRowShowsItsWidgetAndDescribesIt) {
    const float ppp = GetParam();
    LanguageGuard english(Language::En);
    SettingsFrame f(ppp);
    // The stop numbers are positions in the focus order, so a control added or removed shifts
    // those after it. The test ends here on a wrong count, before such numbers would measure the
    // wrong widgets.
    ASSERT_EQ(f.stops.size(), static_cast<std::size_t>(stop::STOPS_WITHOUT_OFFER));
    using R = WidgetRole;
    // An empty optional is compared too: it requires that the widget reports no such state. A
    // radio button has `selected` but no `on`, a switch the reverse, and a slider or button
    // neither.
    struct Expected {
        WidgetRole role;
        const char* label;
        std::optional<bool> selected;
        std::optional<bool> on;
    } expected[] = {
        {R::Button, "\u00D7", {}, {}},
        {R::RadioButton, "Light", false, {}},
        {R::RadioButton, "Dark", true, {}},
        {R::RadioButton, "XL", false, {}},
        {R::RadioButton, "Rainbow", true, {}},
        {R::RadioButton, "Sci-Fi", false, {}},
        {R::RadioButton, "Monochrome", false, {}},
        {R::Switch, "Labels", {}, true},
        {R::Slider, "Animation speed, 0.55", {}, {}},
        {R::ComboBox, "Language, System default", {}, {}},
        {R::ComboBox, "Size units, Automatic", {}, {}},
        {R::Slider, "Rings shown, 5", {}, {}},
        {R::Slider, "Lump files, 4", {}, {}},
        {R::Slider, "Smallest segment, 0.5", {}, {}},
        {R::Switch, "Hidden space", {}, true},
        {R::Switch, "Show band", {}, true},
        {R::Slider, "Items, 3", {}, {}},
        {R::RadioButton, "Direct items", true, {}},
        {R::RadioButton, "Files inside", false, {}},
        {R::Slider, "Minimum width, 40", {}, {}},
        {R::Switch, "Check automatically", {}, false},
        {R::Button, "Check now", {}, {}},
        {R::Button, "Support", {}, {}},
        {R::Button, "Website", {}, {}},
        {R::Button, "Done", {}, {}},
        {R::Button, "Reset to defaults", {}, {}},
    };
    for (const Expected& e : expected) {
        bool found = false;
        // The loop does not stop at the first match, so widgets sharing a role and label must each
        // agree with the expected state; `found` catches a label that matches nothing.
        for (const WidgetInfo& i : f.info) {
            if (i.role != e.role || i.label != e.label) continue;
            found = true;
            EXPECT_TRUE(i.enabled) << e.label;
            EXPECT_EQ(i.selected, e.selected) << e.label;
            EXPECT_EQ(i.on, e.on) << e.label;
        }
        EXPECT_TRUE(found) << e.label << " at " << ppp;
    }
    // "Auto" twice: the theme's (not chosen) and the interface size's (chosen).
    std::vector<std::optional<bool>> autos;
    for (const WidgetInfo& i : f.info)
        if (i.role == R::RadioButton && i.label == "Auto") autos.push_back(i.selected);
    EXPECT_EQ(autos, (std::vector<std::optional<bool>>{false, true}));
    // Sizes in points times pixels per point.
    for (int s = 0; s < 9; ++s) {
        EXPECT_FLOAT_EQ(f.height(stop::SWATCH_FIRST + s), 60 * ppp) << s;
        // A swatch may be wider than 64 points when its name needs the room, so the width has a
        // lower bound where the height is exact. The 0.01 absorbs float rounding.
        EXPECT_GE(f.width(stop::SWATCH_FIRST + s), 64 * ppp - 0.01f) << s;
    }
    EXPECT_NEAR(f.width(stop::THEME_AUTO), 54 * ppp, 1.0f);
    EXPECT_NEAR(f.width(stop::RINGS_RAIL), SLIDER_RAIL_POINTS * ppp, 0.5f);
    // The frame helper opens the modal layer with id 2, and the window's name carries that number.
    const ImGuiWindow* window = ImGui::FindWindowByName("##modal_2");
    ASSERT_NE(window, nullptr);
    EXPECT_NEAR(window->Size.x, (SETTINGS_CONTENT_POINTS + 40) * ppp, 2 * ppp) << "470 points between 20-point margins";
    // The rows come in section order down the window.
    EXPECT_LT(f.centre(stop::THEME_DARK).y, f.centre(stop::SWATCH_FIRST).y);
    EXPECT_LT(f.centre(stop::UNITS).y, f.centre(stop::RINGS_RAIL).y);
    EXPECT_LT(f.centre(stop::HIDDEN).y, f.centre(stop::BAND_SHOW).y);
    EXPECT_LT(f.centre(stop::MIN_RAIL).y, f.centre(stop::AUTO_CHECK).y);
}

INSTANTIATE_TEST_SUITE_P(DefaultAndLarge, SettingsSections, ::testing::Values(1.0f, 1.3f));

TEST(SettingsWindow, EveryTextFollowsTheLanguageOfTheFrame) {
    LanguageGuard japanese(Language::Ja);
    SettingsFrame f;
    for (const char* key : {"settings.labels", "settings.hidden", "settings.band_show", "settings.auto_check"}) {
        const std::string text = tr_current(key);
        // A key missing from the Japanese table would fall back to English, and the search below
        // could then succeed on untranslated text. Requiring a different text first rules that
        // out.
        ASSERT_NE(text, tr(Language::En, key));
        EXPECT_NE(f.find(WidgetRole::Switch, text), nullptr) << key;
    }
    EXPECT_NE(f.find(WidgetRole::Button, tr_current("common.done")), nullptr);
    // The palette names and the language names stay as written, and the fonts can draw them.
    EXPECT_NE(f.find(WidgetRole::RadioButton, "Sci-Fi"), nullptr);
    // These are the characters of "日本語" and the ç and ñ of "Français" and "Español". The lookup
    // without fallback returns null for a missing glyph, where the ordinary one would hand back a
    // substitute.
    for (const ImWchar c : {0x65E5, 0x672C, 0x8A9E, 0x00E7, 0x00F1})
        EXPECT_NE(f.ui.fonts.body->FindGlyphNoFallback(c), nullptr) << c;
}

// A hint says what its setting does: it wraps in the label column, never cut with "…" (the
// interface size's was cut in every language), at every interface size and in every language.
TEST(SettingsWindow, HintsWrapInsteadOfBeingCut) {
    for (const Language language : {Language::En, Language::De, Language::Fr}) {
        for (const float ppp : {1.0f, 1.3f}) {
            LanguageGuard guard(language);
            SettingsFrame f(ppp);
            // A cut hint is found in the drawn vertices, as one ellipsis glyph of the small font
            // in the weak text colour. The glyph must exist, or its texture coordinates could not
            // be compared.
            const ImFontGlyph* ellipsis = f.ui.fonts.small->FindGlyphNoFallback(0x2026);
            ASSERT_NE(ellipsis, nullptr);
            const ImU32 weak = to_imgui(f.ui.theme.text_weak);
            int cut = 0;
            // The draw data belongs to the last frame the constructor rendered and stays valid
            // until the next one begins, so no further frame is drawn here.
            const ImDrawData* data = ImGui::GetDrawData();
            for (int i = 0; i < data->CmdListsCount; ++i) {
                const ImVector<ImDrawVert>& v = data->CmdLists[i]->VtxBuffer;
                // A glyph is drawn as four corners starting at the top left, so vertex k carries
                // U0 and V0 and vertex k + 2, the bottom right, carries U1. The step is one
                // vertex, not four, because shapes with other vertex counts share the buffer and
                // glyphs need not start at a multiple of four.
                for (int k = 0; k + 2 < v.Size; ++k)
                    cut += v[k].col == weak && v[k].uv.x == ellipsis->U0 && v[k].uv.y == ellipsis->V0 &&
                           v[k + 2].uv.x == ellipsis->U1;
            }
            EXPECT_EQ(cut, 0) << "a hint cut short in language " << static_cast<int>(language) << " at " << ppp;
        }
    }
}

TEST(SettingsWindow, ClicksEditTheSettingsAtOnce) {
    SettingsFrame f;
    f.click_stop(stop::SWATCH_FIRST + 3);
    EXPECT_EQ(f.settings.palette, Palette::Ocean);
    f.click_stop(stop::THEME_LIGHT);
    EXPECT_EQ(f.settings.theme, Theme::Light);
    f.click_stop(stop::THEME_AUTO);
    EXPECT_EQ(f.settings.theme, Theme::System) << "Auto lets the theme follow the system";
    f.click_stop(stop::SIZE_XL);
    EXPECT_EQ(f.settings.ui_scale, UiScale::Larger);
    f.click_stop(stop::LABELS);
    EXPECT_FALSE(f.settings.show_labels);
    f.click_stop(stop::MODE_DEEP);
    EXPECT_EQ(f.settings.top_mode, TopMode::DeepFiles);
    // Dragging the rings rail to its right end.
    ImGuiIO& io = ImGui::GetIO();
    // Copied, not referenced, because frame() replaces the list of stops.
    const FocusStop rail = f.stops[stop::RINGS_RAIL];
    io.MousePos = f.centre(stop::RINGS_RAIL);
    f.frame();
    io.MouseDown[0] = true;
    f.frame();
    // The pointer goes 50 pixels past the rail while the button is held. The slider must keep
    // following it and stop at its upper end, 10.
    io.MousePos = ImVec2(rail.max_x + 50, io.MousePos.y);
    f.frame();
    f.frame();
    io.MouseDown[0] = false;
    f.frame();
    EXPECT_EQ(f.settings.rings, 10u);
}

TEST(SettingsWindow, TheBandRowsAreFadedAndIgnoreInputWhileTheBandIsOff) {
    SettingsFrame f;
    f.settings.show_top = false;
    // The switch was changed in the settings directly, so a frame has to be drawn before the
    // widget list and the rows reflect it.
    f.frame();
    const WidgetInfo* items = f.find(WidgetRole::Slider, "Items");
    ASSERT_NE(items, nullptr);
    EXPECT_FALSE(items->enabled);
    // The click falls on a faded row and must leave the default, DirectItems. The same click is
    // repeated after the band is switched on and then works, which shows that the fading blocked
    // it and not its position.
    f.click_stop(stop::MODE_DEEP);
    EXPECT_EQ(f.settings.top_mode, TopMode::DirectItems);
    f.click_stop(stop::BAND_SHOW);
    EXPECT_TRUE(f.settings.show_top);
    EXPECT_TRUE(f.find(WidgetRole::Slider, "Items")->enabled);
    f.click_stop(stop::MODE_DEEP);
    EXPECT_EQ(f.settings.top_mode, TopMode::DeepFiles);
}

// Drawing one frame is enough to correct the stored values, with no click or key. The minimum
// width belongs to a band row, faded here, and is still raised from 5 to 10.
TEST(SettingsWindow, OutOfRangeValuesArePulledInWithoutInputEvenWhenFaded) {
    SettingsFrame f;
    f.settings.rings = 0;
    f.settings.lump_files_over_dirs = 60;
    f.settings.show_top = false;
    f.settings.top_min_px = 5;
    f.settings.anim_secs = 2.0f;
    f.settings.min_angle_deg = 0.57f;
    f.frame();
    EXPECT_EQ(f.settings.rings, 1u);
    EXPECT_EQ(f.settings.lump_files_over_dirs, 50u);
    EXPECT_EQ(f.settings.top_min_px, 10.0f);
    EXPECT_EQ(f.settings.anim_secs, 1.5f);
    // 0.6 has no exact float form, so this check allows rounding; the values above are whole or
    // end in a half and compare exactly.
    EXPECT_FLOAT_EQ(f.settings.min_angle_deg, 0.6f);
}

TEST(SettingsWindow, ResetWritesEveryDefaultAndLeavesTheWindowOpen) {
    SettingsFrame f;
    f.settings.rings = 7;
    f.settings.palette = Palette::Sunset;
    f.settings.theme = Theme::Light;
    f.settings.language = Language::Ja;
    f.settings.check_updates = true;
    f.settings.show_hidden = false;
    f.frame();
    // Reset follows Done in the focus order and is the last of the 43 stops, number 42.
    f.click_stop(stop::DONE_WITHOUT_OFFER + 1);
    // The whole struct is compared, but a setting the reset missed would show only if it was
    // changed above, so a new setting needs a line there to be covered.
    EXPECT_EQ(f.settings, Settings{});
    EXPECT_FALSE(f.result.close);
    EXPECT_FALSE(f.closing.has_value());
}

TEST(SettingsWindow, DoneAndTheCloseButtonCloseTheWindow) {
    for (int which : {static_cast<int>(stop::CLOSE), static_cast<int>(stop::DONE_WITHOUT_OFFER)}) {
        SettingsFrame f;
        f.click_stop(which);
        // The result is that of the last frame drawn, which in click_stop is the one where the
        // mouse button is released. Each round uses a new window, so the first close cannot colour
        // the second.
        EXPECT_TRUE(f.result.close) << which;
    }
}

TEST(SettingsWindow, TabAndShiftTabReachEveryControlInOrderAndEnterOrSpaceActivate) {
    SettingsFrame f;
    f.key(ImGuiKey_Tab);
    EXPECT_EQ(f.focused(), f.stop_id(stop::CLOSE));
    std::vector<ImGuiID> reached = {f.focused()};
    // Starts at 1 because the first Tab, from no focus at all, has already reached the close
    // button, stop 0.
    for (int i = 1; i < stop::STOPS_WITHOUT_OFFER; ++i) {
        f.key(ImGuiKey_Tab);
        reached.push_back(f.focused());
        EXPECT_EQ(f.focused(), f.stop_id(i)) << i;
    }
    f.key(ImGuiKey_Tab);
    EXPECT_EQ(f.focused(), f.stop_id(stop::CLOSE)) << "the order wraps round";
    // Going back from stop 0 wraps to stop 42. The walk to the Ocean swatch, stop 12, therefore
    // starts at the end and passes the close button again.
    f.key(ImGuiKey_Tab, true);
    EXPECT_EQ(f.focused(), f.stop_id(stop::STOPS_WITHOUT_OFFER - 1)) << "Shift+Tab goes back";
    // To the Ocean swatch, then Space picks it.
    while (f.focused() != f.stop_id(stop::SWATCH_FIRST + 3)) f.key(ImGuiKey_Tab);
    f.key(ImGuiKey_Space);
    EXPECT_EQ(f.settings.palette, Palette::Ocean);
    // Back to "Light", then Enter picks it.
    while (f.focused() != f.stop_id(stop::THEME_LIGHT)) f.key(ImGuiKey_Tab, true);
    f.key(ImGuiKey_Enter);
    EXPECT_EQ(f.settings.theme, Theme::Light);
    // Enter on the hidden-space switch flips it.
    while (f.focused() != f.stop_id(stop::HIDDEN)) f.key(ImGuiKey_Tab);
    f.key(ImGuiKey_Enter);
    EXPECT_FALSE(f.settings.show_hidden);
}

TEST(SettingsWindow, EscapeClosesAnOpenDropDownFirstThenTheWindow) {
    SettingsFrame f;
    f.click_stop(stop::LANGUAGE);
    ASSERT_EQ(ImGui::GetCurrentContext()->OpenPopupStack.Size, 1) << "the language list is open";
    EXPECT_TRUE(f.result.animating) << "the list is laid out in the frame it opens: one more frame shows it";
    f.frame();
    ImGuiContext& g = *ImGui::GetCurrentContext();
    // ImGui keeps its windows in drawing order from back to front, so a higher index lies on top.
    // A window that is not in the list gives -1.
    const auto order = [&](const ImGuiWindow* w) {
        for (int i = 0; i < g.Windows.Size; ++i)
            if (g.Windows[i] == w) return i;
        return -1;
    };
    EXPECT_GT(order(g.OpenPopupStack.back().Window), order(ImGui::FindWindowByName("##modal_2")))
        << "the list is drawn above the window it belongs to";
    f.key(ImGuiKey_Escape);
    EXPECT_EQ(ImGui::GetCurrentContext()->OpenPopupStack.Size, 0);
    EXPECT_FALSE(f.closing.has_value()) << "the window stays";
    ImGuiIO& io = ImGui::GetIO();
    // Pressed by hand because key() draws a second frame for the release, which would overwrite
    // `closing` before it could be read. The 2 expected below is the id of the modal layer.
    io.KeysDown[io.KeyMap[ImGuiKey_Escape]] = true;
    f.frame();
    EXPECT_EQ(f.closing, 2u) << "a second Escape closes the window";
    io.KeysDown[io.KeyMap[ImGuiKey_Escape]] = false;
}

TEST(SettingsWindow, PickingALanguageFromTheListWithTheKeyboardStoresIt) {
    SettingsFrame f;
    // The default language is "System default", the first entry, so the five steps below are
    // counted from there. Each key() also releases the key, which makes them five separate
    // presses.
    f.click_stop(stop::LANGUAGE);
    ASSERT_EQ(ImGui::GetCurrentContext()->OpenPopupStack.Size, 1);
    // From "System default" down to the sixth entry, "日本語".
    for (int i = 0; i < 5; ++i) f.key(ImGuiKey_DownArrow);
    f.key(ImGuiKey_Space);
    EXPECT_EQ(f.settings.language, Language::Ja);
    EXPECT_EQ(ImGui::GetCurrentContext()->OpenPopupStack.Size, 0) << "picking closes the list";
}

struct UpdateRowCase {
    bool installing, checking, installable, offered;
    std::vector<std::string> buttons;  // of the status row, in drawing order
};

TEST(SettingsUpdates, TheStatusRowOffersWhatTheUpdaterStateAllows) {
    // The rows run from the strongest state to the weakest: installing or checking hides the
    // buttons even when an update is offered. With neither, an offer adds one button, and
    // `installable` decides whether it installs or opens the download.
    const UpdateRowCase cases[] = {
        {true, true, true, true, {}},
        {false, true, true, true, {}},
        {false, false, true, true, {"Check now", "Update & restart"}},
        {false, false, false, true, {"Check now", "Download"}},
        {false, false, false, false, {"Check now"}},
    };
    LanguageGuard english(Language::En);
    for (const UpdateRowCase& c : cases) {
        SettingsFrame f;
        f.update.installing = c.installing;
        f.update.checking = c.checking;
        f.update.installable = c.installable;
        // A set download address is what marks an update as offered; the last case leaves it unset
        // and gets the check button alone.
        if (c.offered) f.update.download_url = "https://example.invalid/get";
        f.frame();
        std::vector<std::string> buttons;
        // The window has other buttons, such as Done and Support, so the labels of the status row
        // are picked out by name. They are compared in English, which is why the guard is set
        // above.
        for (const WidgetInfo& i : f.info)
            if (i.role == WidgetRole::Button &&
                (i.label == "Check now" || i.label == "Update & restart" || i.label == "Download"))
                buttons.push_back(i.label);
        EXPECT_EQ(buttons, c.buttons) << c.installing << c.checking << c.installable << c.offered;
    }
}

// A build without an update address offers no check: its status row only says why.
TEST(SettingsUpdates, ABuildWithoutAnUpdateAddressOffersNoCheck) {
    LanguageGuard english(Language::En);
    SettingsFrame f;
    f.update.has_address = false;
    f.frame();
    for (const WidgetInfo& i : f.info) EXPECT_NE(i.label, "Check now");
    EXPECT_TRUE(std::any_of(f.info.begin(), f.info.end(), [](const WidgetInfo& i) {
        return i.label == "Check automatically";
    })) << "the rest of the section is there";
}

TEST(SettingsUpdates, TheButtonsAskForTheirAction) {
    SettingsFrame f;
    f.update.installable = true;
    f.update.download_url = "https://example.invalid/get";
    f.frame();
    // The action is read straight after the click, from the release frame; the next frame drawn
    // replaces the result.
    const auto clicked_action = [&](int s) {
        f.click_stop(s);
        return f.result.action;
    };
    EXPECT_EQ(clicked_action(stop::CHECK_NOW), SettingsAction::CheckNow);
    // The offer puts a stop of its own after "Check now", at 39, and moves the later ones up by
    // one. Once `installable` is false, the same stop opens the download page instead.
    EXPECT_EQ(clicked_action(stop::CHECK_NOW + 1), SettingsAction::InstallUpdate);
    f.update.installable = false;
    f.frame();
    EXPECT_EQ(clicked_action(stop::CHECK_NOW + 1), SettingsAction::OpenDownloadPage);
    f.frame();
    // With the offer shown, stop 40 is Support, which stands at 39 without it. A link is reported
    // in `open_link` and not as an action, so the action stays None.
    EXPECT_EQ(clicked_action(stop::CHECK_NOW + 2), SettingsAction::None);
    EXPECT_EQ(f.result.open_link, std::optional<std::string>(SUPPORT_LINK));
}

TEST(SettingsWindow, ABodyTallerThanTheWindowScrollsWithinIt) {
    // A 520-point-high main window leaves 330 points for the body.
    SettingsFrame f(1.0f, 520);
    f.frame();
    const ImGuiWindow* body = nullptr;
    // ImGui builds a child window's name from its parent's name, its own label and a hash, so the
    // body is found by a part of the name.
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
        if (std::string_view(w->Name).find("##settings_body") != std::string_view::npos) body = w;
    ASSERT_NE(body, nullptr);
    EXPECT_NEAR(body->Size.y, 330, 1);
    EXPECT_GT(body->ScrollMax.y, 0);
    // Tabbing to a control below the fold scrolls it into view.
    while (f.focused() != f.stop_id(stop::AUTO_CHECK)) f.key(ImGuiKey_Tab);
    // ImGui applies a requested scroll when the window next begins, so one more frame is drawn
    // before the position is read.
    f.frame();
    EXPECT_GT(body->Scroll.y, 0);
}

}  // namespace
}  // namespace qf
