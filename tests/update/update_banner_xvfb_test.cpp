// The update banner in the real program under a virtual X server, driven by real pointer and
// key events (each a press, a pause and a release), against the local HTTPS server offering a
// newer release signed with a throwaway key. The program is the tests' copy of it, whose update
// source comes from the environment: the manifest on 127.0.0.1, the server's self-signed
// certificate (handed to curl as the only trusted one) and the key. The screenshots are kept
// beside the build.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <thread>

#include "app/virtual_screen.h"
#include "platform/storage_file.h"
#include "settings/persisted_reader.h"
#include "settings/persisted_writer.h"
#include "support/recording_program.h"
#include "support/temp_dir.h"
#include "update/checksum_list.h"
#include "update/release_fixture.h"

// Its own namespace: test files are compiled in batches (tests/CMakeLists.txt), and its helpers'
// names are also used by other files' helpers.
namespace qf::update_banner_xvfb_test {
namespace {

namespace fs = std::filesystem;
using test::grab;
using test::Rgb;
using test::run_command;
using test::Screen;
using test::shell_quote;
using test::TempDir;
using test::VirtualDisplay;

constexpr int SCREEN_W = 1600, SCREEN_H = 1000, WIN_W = 1360, WIN_H = 860;
constexpr int WIN_X = (SCREEN_W - WIN_W) / 2, WIN_Y = (SCREEN_H - WIN_H) / 2;
constexpr float PPP = 1.15f;  // the automatic interface size on a 96 dpi screen
constexpr Rgb ACCENT_RGB{255, 77, 90};
constexpr uid_t NOBODY = 65534;
const std::string OFFERED = "0.6.0";

std::string read_all(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Where the screenshots go: the build folder.
fs::path out_dir() { return fs::path(QUENFARL_UPDATE_TEST_EXE).parent_path().parent_path(); }

// The release on the server: the program with a line of its own added at the end.
struct Suite {
    test::ReleaseServer release;
    fs::path key_file = release.dir.path / "release_key.asc";
    std::string package;
    std::string package_url;

    Suite() {
        std::ofstream(key_file) << release.key.public_key;
        // Bytes after its end do not change what an ELF program does; they make the new file
        // tell itself apart from the old one.
        package = read_all(QUENFARL_UPDATE_TEST_EXE) + "\nQuenfarl test release " + OFFERED + "\n";
        const std::string name = expected_package_name(OFFERED);
        const fs::path folder = release.www / "releases" / OFFERED;
        fs::create_directories(folder);
        std::ofstream(folder / name, std::ios::binary) << package;
        const std::string sum = test::run_ok({"sha256sum", (folder / name).string()}).substr(0, 64);
        std::ofstream(folder / "SHA256SUMS") << sum << "  " << name << "\n";
        release.gpg.sign(release.key, folder / "SHA256SUMS");
        package_url = release.server->url("releases/" + OFFERED + "/" + name);
        fs::create_directories(release.www / "updates");
        std::ofstream(release.www / "updates" / "latest.json")
            << "{\"version\": \"" << OFFERED << "\", \"released\": \"2026-12-17\",\n"
            << " \"notes\": \"Faster scans of large folders.\\nSecond line.\",\n"
            << " \"downloads\": {\"linux\": \"" << package_url << "\"},\n"
            << " \"sha256\": {\"linux\": \"" << sum << "\"}}\n";
    }

    int requests_of(const std::string& path) const {
        int n = 0;
        for (const auto& p : release.server->requested_paths()) n += p == path;
        return n;
    }
};

// The settings file of a private config folder: the automatic check is on and due.
fs::path storage_path(const fs::path& config) { return config / "Quenfarl" / "storage"; }

void store(const fs::path& config, const Persisted& record) {
    StorageFile storage = empty_storage(storage_path(config));
    std::string text;
    serialize_persisted(record, text);
    storage_set(storage, STORAGE_KEY, std::move(text));
    ASSERT_TRUE(flush_storage(storage).has_value());
}

std::optional<Persisted> stored(const fs::path& config) {
    const auto storage = load_storage(storage_path(config));
    if (!storage) return std::nullopt;
    const std::string* text = storage_get(*storage, STORAGE_KEY);
    if (!text) return std::nullopt;
    auto record = deserialize_persisted(*text);
    if (!record) return std::nullopt;
    return *record;
}

Persisted checking_updates() {
    Persisted record;
    record.settings.check_updates = true;
    return record;
}

// A filled button of the accent colour in the banner's row: the top band's right half, where
// nothing else is drawn in it.
struct Box {
    int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1, pixels = 0;
    bool found() const { return pixels > 600; }
    int cx() const { return (x0 + x1) / 2; }
    int cy() const { return (y0 + y1) / 2; }
};

Box accent_button(const Screen& s) {
    Box b;
    for (int y = WIN_Y; y < WIN_Y + 170; ++y)
        for (int x = WIN_X + WIN_W / 2; x < WIN_X + WIN_W; ++x) {
            if (!Screen::near(s.at(x, y), ACCENT_RGB, 3)) continue;
            b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y), b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
            ++b.pixels;
        }
    return b;
}

bool reddish(Rgb c) { return c.r > c.g + 12 && c.r > c.b + 8; }

// Pixels unlike the banner's fill in the stretch left of the filled button: the frameless
// "Download" that stands beside "Update & restart".
int text_left_of(const Screen& s, const Box& b) {
    const Rgb fill = s.at(b.x0 - 3, b.y0 + 2);
    int n = 0;
    for (int y = b.y0 + 3; y < b.y1 - 3; ++y)
        for (int x = b.x0 - static_cast<int>(90 * PPP); x < b.x0 - 5; ++x) n += !Screen::near(s.at(x, y), fill, 40);
    return n;
}

// The processes whose program file is `exe` (the same file, not merely the same name), leaving
// out those a process of it started: the window's short-lived helper that draws the toolbar
// icons runs the same file (and between its start and its exec is a copy of its parent), but it
// is not another copy of the program.
std::vector<pid_t> processes_running(const fs::path& exe) {
    struct stat want {};
    if (::stat(exe.c_str(), &want) != 0) return {};
    std::vector<std::pair<pid_t, pid_t>> matching;  // process, its parent
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        struct stat got {};
        if (::stat((entry.path() / "exe").c_str(), &got) != 0 || got.st_ino != want.st_ino || got.st_dev != want.st_dev)
            continue;
        // "pid (name) state ppid ...": the name may hold spaces and parentheses, the last ")" ends it.
        const std::string stat_line = read_all(entry.path() / "stat");
        const std::size_t close = stat_line.rfind(')');
        pid_t parent = 0;
        if (close != std::string::npos) std::sscanf(stat_line.c_str() + close + 1, " %*c %d", &parent);
        matching.emplace_back(std::stoi(name), parent);
    }
    std::vector<pid_t> found;
    for (const auto& [pid, parent] : matching)
        if (std::ranges::none_of(matching, [parent](const auto& other) { return other.first == parent; }))
            found.push_back(pid);
    return found;
}

bool poll(const std::function<bool()>& done, int seconds = 60) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return done();
}

// One run of a copy of the program on the virtual screen, with a private HOME and config
// folder, optionally as nobody.
struct Program {
    const Suite& suite;
    const VirtualDisplay& x;
    fs::path work, config, status_file;
    Program(const Suite& s, const VirtualDisplay& display, const fs::path& exe, const fs::path& home,
            const fs::path& path_first = {}, const std::string& wrapper = {})
        : suite(s), x(display), work(home), config(home / "config"), status_file(home / "status") {
        fs::remove(status_file);
        const std::string path = path_first.empty() ? "$PATH" : shell_quote(path_first.string()) + ":$PATH";
        // Neither curl's own certificate variables nor a proxy: the program's certificate file
        // is the one way curl can trust the server.
        run_command("(env -u CURL_CA_BUNDLE -u SSL_CERT_FILE -u SSL_CERT_DIR -u https_proxy -u HTTPS_PROXY"
                    " -u all_proxy -u ALL_PROXY DISPLAY=" + x.display + " HOME=" + shell_quote(home.string()) +
                    " XDG_CONFIG_HOME=" + shell_quote(config.string()) + " LANGUAGE=en LC_ALL=C.UTF-8 PATH=" + path +
                    " QUENFARL_TEST_MANIFEST_URL=" + shell_quote(s.release.server->url("updates/latest.json")) +
                    " QUENFARL_TEST_CA_FILE=" + shell_quote((s.release.cert_dir / "cert.pem").string()) +
                    " QUENFARL_TEST_RELEASE_KEY=\"$(cat " + shell_quote(s.key_file.string()) + ")\"" +
                    " QUENFARL_TEST_KEY_FINGERPRINT=" + s.release.key.fingerprint + " " + wrapper + shell_quote(exe.string()) +
                    " >" + shell_quote((home / "log").string()) + " 2>&1; echo $? >" +
                    shell_quote(status_file.string()) + ") >/dev/null 2>&1 &");
    }
    // Real input: a press, a pause and a release, timed by xdotool itself.
    void xdo(const std::string& args) const { run_command("DISPLAY=" + x.display + " xdotool " + args + " 2>/dev/null"); }
    void ctrl_q() const { xdo("keydown ctrl q sleep 0.08 keyup q ctrl"); }
    void click(int sx, int sy) const {
        xdo("mousemove " + std::to_string(sx) + " " + std::to_string(sy) + " sleep 0.15 mousedown 1 sleep 0.1 mouseup 1");
    }
    Screen shot(const std::string& png = {}) const {
        Screen s = x.screen();
        test::grab_when_still(s, work / "screen.rgb");
        if (!png.empty())
            run_command("import -display " + x.display + " -window root " + shell_quote((out_dir() / png).string()) +
                        " 2>/dev/null");
        return s;
    }
    bool wait_for(const std::function<bool(const Screen&)>& ready) const {
        return poll([&] {
            Screen s = x.screen();
            return grab(s, work / "screen.rgb") && ready(s);
        });
    }
    std::string wait_exit() const {
        std::string status;
        poll([&] {
            std::ifstream in(status_file);
            return static_cast<bool>(std::getline(in, status));
        });
        return status;
    }
    std::string log() const { return read_all(work / "log"); }
};

class UpdateBannerOnScreen : public ::testing::Test {
public:
    static inline std::unique_ptr<Suite> suite;
    static void SetUpTestSuite() { suite = std::make_unique<Suite>(); }
    static void TearDownTestSuite() { suite.reset(); }

    TempDir work;
    void SetUp() override {
        ASSERT_EQ(run_command("for p in Xvfb import xdotool setpriv gpg openssl; do command -v $p; done | wc -l"), "6\n");
        ::chmod(work.path.c_str(), 0755);
    }
};

TEST_F(UpdateBannerOnScreen, ShowsUnderTheTopBarAndDismissOutlivesARestart) {
    VirtualDisplay x(work.path, SCREEN_W, SCREEN_H);
    ASSERT_FALSE(x.display.empty());
    const fs::path home = work.make_dir("home");
    store(home / "config", checking_updates());
    const fs::path exe = QUENFARL_UPDATE_TEST_EXE;
    const int fetched = suite->requests_of("/updates/latest.json");
    Box button;
    {
        Program app(*suite, x, exe, home);
        ASSERT_TRUE(app.wait_for([&](const Screen& s) { return accent_button(s).found(); }))
            << "the banner shows; the program said:\n" << app.log();
        const Screen offer = app.shot("update_banner_offer.png");
        button = accent_button(offer);
        ASSERT_TRUE(button.found());
        EXPECT_EQ(suite->requests_of("/updates/latest.json"), fetched + 1);
        // Under the top bar: the banner's tinted row holds the button, the bar above is not tinted.
        EXPECT_GT(button.y0, WIN_Y + static_cast<int>(30 * PPP));
        EXPECT_TRUE(reddish(offer.at(WIN_X + 4, button.cy()))) << "the banner spans the window";
        EXPECT_FALSE(reddish(offer.at(WIN_X + 4, WIN_Y + 8))) << "the top bar keeps its colour";
        // This copy may be replaced, so the filled button is "Update & restart" with the
        // frameless "Download" beside it.
        EXPECT_GT(text_left_of(offer, button), 40);

        // The dismiss button: right of the filled one, at the banner's right margin.
        const int right = WIN_X + WIN_W - static_cast<int>(12 * PPP);
        app.click((button.x1 + static_cast<int>(8 * PPP) + right) / 2, button.cy());
        ASSERT_TRUE(app.wait_for([](const Screen& s) { return !accent_button(s).found(); })) << "Dismiss hides it";
        const Screen dismissed = app.shot("update_banner_dismissed.png");
        EXPECT_FALSE(reddish(dismissed.at(WIN_X + 4, button.cy())));
        app.ctrl_q();
        EXPECT_EQ(app.wait_exit(), "0");
    }
    auto record = stored(home / "config");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->dismissed_update_version, OFFERED);
    EXPECT_GT(record->last_update_check, 0u);
    // The next start checks again (the last check made to look a day old) and finds the same
    // version: the banner stays away.
    record->last_update_check = 0;
    store(home / "config", *record);
    {
        Program app(*suite, x, exe, home);
        ASSERT_TRUE(poll([&] { return suite->requests_of("/updates/latest.json") == fetched + 2; })) << app.log();
        // The answer arrives a frame or so after the server sent it; watch a while for a banner.
        bool shown = false;
        for (int i = 0; i < 10 && !shown; ++i) shown = accent_button(app.shot()).found();
        const Screen after = app.shot("update_banner_restart.png");
        EXPECT_FALSE(shown || accent_button(after).found()) << "the dismissed version stays hidden";
        EXPECT_FALSE(reddish(after.at(WIN_X + 4, button.cy())));
        app.ctrl_q();
        EXPECT_EQ(app.wait_exit(), "0");
    }
    record = stored(home / "config");
    ASSERT_TRUE(record);
    EXPECT_GT(record->last_update_check, 0u) << "the second check was answered before the window closed";
    EXPECT_EQ(record->dismissed_update_version, OFFERED);
}

TEST_F(UpdateBannerOnScreen, InstallReplacesAWritableCopyAndRelaunchesIt) {
    VirtualDisplay x(work.path, SCREEN_W, SCREEN_H);
    ASSERT_FALSE(x.display.empty());
    Screen blank = x.screen();
    ASSERT_TRUE(grab(blank, work.path / "screen.rgb"));
    const fs::path home = work.make_dir("home");
    store(home / "config", checking_updates());
    const fs::path folder = work.make_dir("programs");
    const fs::path exe = folder / "quenfarl";
    fs::copy_file(QUENFARL_UPDATE_TEST_EXE, exe);
    struct stat old_file {};
    ASSERT_EQ(::stat(exe.c_str(), &old_file), 0);
    const std::string sums = "/releases/" + OFFERED + "/SHA256SUMS";
    const int sums_fetched = suite->requests_of(sums);
    Program app(*suite, x, exe, home);
    ASSERT_TRUE(app.wait_for([&](const Screen& s) { return accent_button(s).found(); })) << app.log();
    const Screen offer = app.shot("update_banner_install_offer.png");
    const Box install = accent_button(offer);
    EXPECT_GT(text_left_of(offer, install), 40) << "\"Download\" beside \"Update & restart\"";
    const auto old_processes = processes_running(exe);
    ASSERT_EQ(old_processes.size(), 1u);

    app.click(install.cx(), install.cy());
    // The old window goes away once the new program has been started.
    EXPECT_EQ(app.wait_exit(), "0") << app.log();
    EXPECT_EQ(read_all(exe), suite->package) << "the program file is the new release";
    struct stat new_file {};
    ASSERT_EQ(::stat(exe.c_str(), &new_file), 0);
    EXPECT_NE(new_file.st_ino, old_file.st_ino);
    EXPECT_EQ(new_file.st_mode & 07777, old_file.st_mode & 07777);
    EXPECT_EQ(suite->requests_of(sums), sums_fetched + 1);
    EXPECT_EQ(suite->requests_of(sums + ".asc"), sums_fetched + 1);

    // The relaunched process runs the new file, and its start removed the copy of the old one.
    std::vector<pid_t> relaunched;
    ASSERT_TRUE(poll([&] { return !(relaunched = processes_running(exe)).empty(); })) << "the new program runs";
    ASSERT_EQ(relaunched.size(), 1u);
    EXPECT_NE(relaunched[0], old_processes[0]);
    EXPECT_TRUE(poll([&] { return !fs::exists(folder / "quenfarl.old"); })) << "the new program removed quenfarl.old";
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"quenfarl"});
    // Its window: the home screen, without a banner (the check is a moment old).
    ASSERT_TRUE(app.wait_for([&](const Screen& s) {
        int changed = 0;
        for (int y = WIN_Y; y < WIN_Y + WIN_H; y += 4)
            for (int xx = WIN_X; xx < WIN_X + WIN_W; xx += 4) changed += !Screen::near(s.at(xx, y), blank.at(xx, y), 8);
        return changed > (WIN_W / 4) * (WIN_H / 4) / 2;
    })) << "the new window shows";
    const Screen again = app.shot("update_banner_relaunched.png");
    EXPECT_FALSE(accent_button(again).found());
    app.ctrl_q();
    if (!poll([&] { return processes_running(exe).empty(); }, 30)) {
        ADD_FAILURE() << "the relaunched program did not close";
        ::kill(relaunched[0], SIGTERM);
    }
}

// How a copy of the program is made read-only for the user who runs it.
enum class ReadOnlyWay {
    // Folder and file belong to root, not writable by others, and the program runs as nobody
    // (root could write there whatever the bits say). Run by another user, the bits say no.
    UnprivilegedUser,
    // A read-only bind mount over the folder, in a mount namespace of the program's own: not
    // even root may write there.
    ReadOnlyMount,
};

// A copy that may not be replaced gets only the filled "Download", which opens the download
// page and installs nothing.
void offers_only_download(const Suite& suite, const TempDir& work, ReadOnlyWay way, const std::string& png) {
    const fs::path folder = work.make_dir("programs");
    const fs::path exe = folder / "quenfarl";
    fs::copy_file(QUENFARL_UPDATE_TEST_EXE, exe);
    const bool root = ::geteuid() == 0;
    const bool nobody = way == ReadOnlyWay::UnprivilegedUser && root;
    ::chmod(exe.c_str(), 0755);
    ::chmod(folder.c_str(), way == ReadOnlyWay::UnprivilegedUser && !root ? 0555 : 0755);
    std::string wrapper;
    if (nobody) {
        wrapper = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
        EXPECT_NE(test::run_as_unprivileged_child([](void* p) { return ::access(static_cast<const char*>(p), W_OK); },
                                                  const_cast<char*>(folder.c_str())),
                  0)
            << "the folder is read-only for nobody";
    }
    if (way == ReadOnlyWay::ReadOnlyMount) {
        const std::string mount = "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" \"$1\"";
        if (run_command("unshare -m sh -c '" + mount + " && ! touch \"$1/x\" 2>/dev/null' sh " +
                        shell_quote(folder.string()) + " >/dev/null 2>&1 && echo yes") != "yes\n")
            GTEST_SKIP() << "no mount namespace with a read-only bind mount here";
        wrapper = "unshare -m sh -c '" + mount + " && exec \"$2\"' sh " + shell_quote(folder.string()) + " ";
    }
    const std::string before = read_all(exe);
    const std::string sums = "/releases/" + OFFERED + "/SHA256SUMS";
    const int sums_fetched = suite.requests_of(sums);
    const fs::path home = work.make_dir("home");
    store(home / "config", checking_updates());
    const fs::path bin = work.make_dir("bin");
    const auto xdg_open = test::write_recording_program(bin, "xdg-open");
    if (nobody)
        run_command("chown -R " + std::to_string(NOBODY) + ":" + std::to_string(NOBODY) + " " +
                    shell_quote(home.string()) + " " + shell_quote(bin.string()));

    VirtualDisplay x(work.path, SCREEN_W, SCREEN_H);
    ASSERT_FALSE(x.display.empty());
    Program app(suite, x, exe, home, bin, wrapper);
    ASSERT_TRUE(app.wait_for([&](const Screen& s) { return accent_button(s).found(); })) << app.log();
    const Screen offer = app.shot(png);
    const Box download = accent_button(offer);
    EXPECT_LT(text_left_of(offer, download), 10) << "no second button beside the filled one";
    app.click(download.cx(), download.cy());
    const auto opened = test::wait_for_recorded_arguments(xdg_open);
    ASSERT_TRUE(opened);
    EXPECT_EQ(*opened, std::vector<std::string>{suite.package_url});
    EXPECT_EQ(suite.requests_of(sums), sums_fetched) << "no install started";
    EXPECT_EQ(read_all(exe), before);
    EXPECT_EQ(processes_running(exe).size(), 1u) << "the program keeps running";
    app.ctrl_q();
    EXPECT_EQ(app.wait_exit(), "0");
    EXPECT_FALSE(fs::exists(folder / "quenfarl.old"));
}

TEST_F(UpdateBannerOnScreen, ACopyOnlyAnotherUserMayWriteOffersOnlyDownload) {
    offers_only_download(*suite, work, ReadOnlyWay::UnprivilegedUser, "update_banner_read_only.png");
}

TEST_F(UpdateBannerOnScreen, ACopyOnAReadOnlyMountOffersOnlyDownloadEvenToRoot) {
    offers_only_download(*suite, work, ReadOnlyWay::ReadOnlyMount, "update_banner_read_only_mount.png");
}

}  // namespace
}  // namespace qf::update_banner_xvfb_test
