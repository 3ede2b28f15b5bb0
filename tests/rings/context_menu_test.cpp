/*
 * Checks the chart's context menu from the facts about a node, through the list of entries, to the
 * slots that a choice fills, and then the payload of a dragged node. The entry tests build their
 * facts by hand, so they need no thread. The MenuFacts tests let a worker ask replaceable judges
 * and count or block the calls. Drawing tests run in a headless ImGui context, which has to exist
 * before the first ImGui call.
 */
#include "rings/context_menu.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>

#include "chart_fixture.h"
#include "headless_imgui.h"
#include "platform/thread.h"
#include "core/drag_payload.h"
#include "support/failing_spawns.h"

namespace qf {

// GoogleTest finds this printer through the namespace of MenuEntry, so it has to stay outside the
// unnamed namespace below.
void PrintTo(const MenuEntry& e, std::ostream* os) {
    *os << static_cast<int>(e.kind) << ":" << e.text << (e.enabled ? "" : " (disabled)");
}

namespace {

using test::file;
using test::node_named;
using K = MenuEntryKind;

// One tree with a folder, a file, a lump and two space entries, together with its unfiltered
// sizes. The sizes are computed in the constructor body because they need the finished tree.
struct MenuTree {
    ScanRecord rec;
    std::vector<std::uint64_t> sizes;
    MenuTree()
        : rec(test::record_of(make_folder_entry(
              "/fixture/root", {make_folder_entry("docs", {file("a.txt", 400)}), file("run.sh", 100), test::lump(3, 30),
                                test::space("Purgeable space", 20), test::space("System & hidden space", 10)}))) {
        sizes = test::plain_sizes(*rec.tree);
    }
    std::uint32_t n(std::initializer_list<std::string_view> names) const { return node_named(*rec.tree, names); }
    // Keeps the kinds in menu order and drops texts and the enabled state, so a disabled entry
    // looks the same here as an enabled one.
    std::vector<K> kinds(MenuFacts facts, std::uint32_t focus = 0, bool rescan_running = false) const {
        std::vector<K> out;
        for (const MenuEntry& e : context_menu_entries(*rec.tree, sizes, focus, facts, rescan_running)) out.push_back(e.kind);
        return out;
    }
};

// Builds facts as if the worker had already answered: protection counts as known, and no reason
// means that the node may be queued.
MenuFacts facts_of(const MenuTree& t, std::uint32_t node, Launch launch = Launch::NotLaunchable,
                   std::optional<std::string> reason = std::nullopt) {
    MenuFacts f;
    f.node = node;
    f.path = node_path(t.rec.tree->nodes, node);
    f.launch = launch;
    f.protection_known = true;
    f.protected_reason = std::move(reason);
    return f;
}

TEST(ContextMenu, EntriesFollowTheNodeAndWhatIsKnownAboutIt) {
    const MenuTree t;
    const std::uint32_t docs = t.n({"docs"}), run = t.n({"run.sh"}), lump = t.n({"smaller files"}),
                        purgeable = t.n({"Purgeable space"}), hidden = t.n({"System & hidden space"});
    struct Case {
        const char* what;
        MenuFacts facts;
        std::uint32_t focus;
        std::vector<K> expected;
    };
    // Open needs a definite NotLaunchable; both Launchable and Unknown leave it out. Zoom is
    // missing when the node is the focus itself, a protection reason puts Protected in place of
    // AddCleanup, and the lump has no actions at all.
    const Case cases[] = {
        {"folder", facts_of(t, docs), 0,
         {K::Title, K::Size, K::Separator, K::ZoomIn, K::Reveal, K::Open, K::CopyPath, K::Rescan, K::Separator,
          K::AddCleanup}},
        {"the focus has no zoom", facts_of(t, docs), docs,
         {K::Title, K::Size, K::Separator, K::Reveal, K::Open, K::CopyPath, K::Rescan, K::Separator, K::AddCleanup}},
        {"file", facts_of(t, run), 0,
         {K::Title, K::Size, K::Separator, K::Reveal, K::Open, K::CopyPath, K::Separator, K::AddCleanup}},
        {"launchable file", facts_of(t, run, Launch::Launchable), 0,
         {K::Title, K::Size, K::Separator, K::Reveal, K::CopyPath, K::Separator, K::AddCleanup}},
        {"undecided file", facts_of(t, run, Launch::Unknown), 0,
         {K::Title, K::Size, K::Separator, K::Reveal, K::CopyPath, K::Separator, K::AddCleanup}},
        {"protected root", facts_of(t, 0, Launch::NotLaunchable, "the root of the drive"), docs,
         {K::Title, K::Size, K::Separator, K::ZoomIn, K::Reveal, K::Open, K::CopyPath, K::Rescan, K::Separator,
          K::Protected}},
        {"lump", facts_of(t, lump), 0, {K::Title, K::Size, K::Separator}},
        {"purgeable", facts_of(t, purgeable), 0, {K::Title, K::Size, K::Separator, K::NotReal}},
        {"hidden space", facts_of(t, hidden), 0, {K::Title, K::Size, K::Separator, K::NotReal}},
    };
    for (const Case& c : cases) EXPECT_EQ(t.kinds(c.facts, c.focus), c.expected) << c.what;
}

TEST(ContextMenu, TextsAndTheDisabledRescan) {
    const MenuTree t;
    const std::uint32_t docs = t.n({"docs"});
    // The last argument says that a rescan is running: Rescan keeps its place in the menu but is
    // disabled. The size is that of a.txt, the one file in docs.
    const auto entries = context_menu_entries(*t.rec.tree, t.sizes, 0, facts_of(t, docs), true);
    const std::vector<MenuEntry> expected = {
        {K::Title, "docs"},         {K::Size, "400 B"},
        {K::Separator, ""},         {K::ZoomIn, "Zoom in"},
        {K::Reveal, "Show in file manager"}, {K::Open, "Open"},
        {K::CopyPath, "Copy path"}, {K::Rescan, "Rescan folder", false},
        {K::Separator, ""},         {K::AddCleanup, "Add to cleanup  Ctrl+Del"},
    };
    EXPECT_EQ(entries, expected);
    const auto root = context_menu_entries(*t.rec.tree, t.sizes, docs, facts_of(t, 0, Launch::NotLaunchable, "x"), false);
    EXPECT_EQ(root.back(), (MenuEntry{K::Protected, "Protected (x)"}));
}

TEST(ContextMenu, ChoicesFillTheSlots) {
    MenuSlots slots;
    // A title is not an action, so choosing it leaves the slots empty.
    choose_menu_entry(K::Title, 7, slots);
    EXPECT_FALSE(slots.zoom_target || slots.rescan_target || slots.queue_target);
    // Three different node numbers show that a choice fills its own slot and leaves the earlier
    // ones as they were.
    choose_menu_entry(K::ZoomIn, 7, slots);
    choose_menu_entry(K::Rescan, 8, slots);
    choose_menu_entry(K::AddCleanup, 9, slots);
    EXPECT_EQ(slots.zoom_target, 7u);
    EXPECT_EQ(slots.rescan_target, 8u);
    EXPECT_EQ(slots.queue_target, 9u);
    EXPECT_EQ(slots.shell, ShellRequest::None);
    for (auto [kind, request] : {std::pair{K::Reveal, ShellRequest::Reveal}, std::pair{K::Open, ShellRequest::Open},
                                 std::pair{K::CopyPath, ShellRequest::CopyPath}}) {
        MenuSlots s;
        choose_menu_entry(kind, 1, s);
        EXPECT_EQ(s.shell, request);
    }
}

TEST(ContextMenu, DrawsAFileNameAsTextOnly) {
    const MenuTree t;
    test::HeadlessImGui imgui;
    ImGui::Begin("menu");
    MenuSlots slots;
    MenuFacts f = facts_of(t, t.n({"run.sh"}));
    rings_context_menu(*t.rec.tree, t.sizes, 0, f, false, slots);
    ImGui::End();
    // Nothing was clicked, so drawing the entries must not count as choosing one.
    EXPECT_FALSE(slots.zoom_target || slots.queue_target);
    EXPECT_EQ(slots.shell, ShellRequest::None);
}

// A long note (why an item cannot be queued) wraps at a width in points, wider on a denser
// display, and never runs on as one line.
TEST(ContextMenu, ANoteWrapsAtItsWidthInPoints) {
    const MenuTree t;
    test::HeadlessImGui imgui;
    std::string reason;
    // 80 words of five characters make 400 characters, which have to wrap to stay within the
    // limit.
    for (int i = 0; i < 80; ++i) reason += "word ";
    const MenuFacts f = facts_of(t, t.n({"run.sh"}), Launch::NotLaunchable, reason);
    for (const float ppp : {1.0f, 2.0f}) {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        // The window is made wide so that its own edge is not what breaks the lines.
        ImGui::SetNextWindowSize(ImVec2(2000, 2000));
        ImGui::Begin("menu");
        MenuSlots slots;
        MenuLook look;
        look.ppp = ppp;
        rings_context_menu(*t.rec.tree, t.sizes, 0, f, false, slots, look);
        // Has to be read before End, while the menu is still the current window.
        const ImGuiWindow* window = ImGui::GetCurrentWindow();
        const float widest = window->DC.CursorMaxPos.x - window->DC.CursorStartPos.x;
        ImGui::End();
        EXPECT_LE(widest, MENU_NOTE_WIDTH_POINTS * ppp + 1) << ppp;
        // The lower bound proves that the width is really used and grows with the scale: at 2.0
        // the text must pass 1.6 times the width in points, more than the upper bound at 1.0
        // allows.
        EXPECT_GT(widest, MENU_NOTE_WIDTH_POINTS * ppp * 0.8f) << ppp;
    }
}

// The answers come from one worker, asked once when the menu opens.
TEST(MenuFacts, DecidedOnceOnAWorker) {
    const MenuTree t;
    // The judges run on a worker while the test reads the count, hence the atomic; shared
    // ownership keeps it alive for as long as a judge holds it.
    auto calls = std::make_shared<std::atomic<int>>(0);
    MenuJudges judges;
    judges.launchable = [calls](const std::filesystem::path& p) {
        ++*calls;
        return p.extension() == ".sh";
    };
    judges.protection = [calls](const std::filesystem::path& p) -> std::optional<std::string> {
        ++*calls;
        if (p == "/fixture/root") return "the root of the drive";
        return std::nullopt;
    };
    // Long enough that a slow machine does not turn an answer into Unknown.
    judges.limit = std::chrono::seconds(30);
    const MenuFacts run = open_menu_facts(*t.rec.tree, t.n({"run.sh"}), judges);
    // One call for each of the two judges.
    EXPECT_EQ(*calls, 2);
    EXPECT_EQ(run.path, std::filesystem::path("/fixture/root/run.sh"));
    EXPECT_EQ(run.launch, Launch::Launchable);
    EXPECT_TRUE(run.protection_known);
    EXPECT_FALSE(run.protected_reason);
    const MenuFacts root = open_menu_facts(*t.rec.tree, 0, judges);
    // "/fixture/root" has no extension, so the judge says no, and the second pair of calls brings
    // the count to 4.
    EXPECT_EQ(root.launch, Launch::NotLaunchable);
    EXPECT_EQ(root.protected_reason, "the root of the drive");
    EXPECT_EQ(*calls, 4);
    // Drawing the menu for many frames asks nothing more.
    test::HeadlessImGui imgui;
    ImGui::Begin("menu");
    MenuSlots slots;
    // The facts are passed in ready-made, so a frame has no reason to ask the judges again.
    for (int frame = 0; frame < 5; ++frame) rings_context_menu(*t.rec.tree, t.sizes, 0, run, false, slots);
    ImGui::End();
    EXPECT_EQ(*calls, 4);
    // Nodes without a path ask nothing.
    const MenuFacts lump = open_menu_facts(*t.rec.tree, t.n({"smaller files"}), judges);
    EXPECT_FALSE(lump.path);
    EXPECT_EQ(*calls, 4);
}

// A file system that does not answer (a dead network mount) leaves "Open" out instead of
// freezing the window.
TEST(MenuFacts, AnAnswerNotGivenInTimeStaysUnknown) {
    const MenuTree t;
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    MenuJudges judges;
    // Captures the future by value, since the worker can still be waiting in here after
    // open_menu_facts has returned.
    judges.launchable = [released](const std::filesystem::path&) {
        released.wait();
        return false;
    };
    judges.protection = [](const std::filesystem::path&) -> std::optional<std::string> { return std::nullopt; };
    judges.limit = std::chrono::milliseconds(20);
    const MenuFacts f = open_menu_facts(*t.rec.tree, t.n({"run.sh"}), judges);
    // Frees the worker before the checks. It also means that the judge no longer blocks in the
    // second half, so Unknown there comes from the failed thread start and not from the time
    // limit.
    release->set_value();
    EXPECT_EQ(f.launch, Launch::Unknown);
    // The protection judge would answer at once, yet its result stays unknown too while the other
    // judge blocks.
    EXPECT_FALSE(f.protection_known);
    // With protection undecided the menu still offers AddCleanup, not Protected.
    EXPECT_EQ(t.kinds(f), (std::vector<K>{K::Title, K::Size, K::Separator, K::Reveal, K::CopyPath, K::Separator,
                                          K::AddCleanup}));

    // No worker at all: nothing is decided, nothing blocks.
    test::fail_thread_spawns(true);
    const MenuFacts none = open_menu_facts(*t.rec.tree, t.n({"run.sh"}), judges);
    // Switched off right after the call, so that the forced failure does not reach later thread
    // starts.
    test::fail_thread_spawns(false);
    EXPECT_EQ(none.launch, Launch::Unknown);
}

TEST(NodeDragPayload, ADropMatchesOnlyTheSameScanInTheSameState) {
    ScanRecord rec = test::record_of(make_folder_entry("/r", {file("a", 1)}), 7);
    rec.generation = 3;
    // The payload carries scan id 7, generation 3 and node 1, which is the file "a" under the
    // root.
    const NodeDragPayload p = node_drag_payload(rec, 1);
    const auto back = read_node_payload(&p, sizeof p);
    ASSERT_TRUE(back);
    EXPECT_EQ(dropped_node(*back, &rec), 1u);
    // The size has to match exactly, so even one byte less is refused, as is a null pointer.
    EXPECT_FALSE(read_node_payload(&p, sizeof p - 1));
    EXPECT_FALSE(read_node_payload(nullptr, sizeof p));
    EXPECT_FALSE(dropped_node(p, nullptr));
    // The copy keeps the id and the tree, so the generation alone makes the drop fail.
    ScanRecord rescanned = rec;
    rescanned.generation = 4;  // the tree was replaced while the drag ran
    EXPECT_FALSE(dropped_node(p, &rescanned));
    // Here the tree looks the same and the generation is 3 again, so the id 8 is what differs.
    ScanRecord other = test::record_of(make_folder_entry("/r", {file("a", 1)}), 8);
    other.generation = 3;
    EXPECT_FALSE(dropped_node(p, &other));
    // Id and generation match, but the tree has just nodes 0 and 1, so index 99 must be refused
    // before it is used.
    EXPECT_FALSE(dropped_node({7, 3, 99}, &rec));  // outside the tree
}

}  // namespace
}  // namespace qf
