// The install from end to end: a release signed with a throwaway key, served over HTTPS from
// 127.0.0.1 with a self-signed certificate that curl is told to trust, installed over a copy
// of a stand-in program in a temporary folder.
#include "update/update_install.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "platform/process.h"
#include "settings/text_lookup.h"
#include "support/temp_dir.h"
#include "update/checksum_list.h"
#include "update/release_fixture.h"
#include "update/update_install_job.h"

// Its own namespace: test files are compiled in batches (tests/CMakeLists.txt), and its helpers'
// names are also used by other files' helpers.
namespace qf::update_install_test {
namespace {

namespace fs = std::filesystem;
using test::EnvGuard;
using test::TempDir;

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string rather
// than an error, so a comparison with non-empty contents also catches a missing file.
std::string read_all(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lists names directly inside the folder, without descending. Directory iteration has no defined
// order, so the names are sorted to be comparable with a fixed vector.
std::vector<std::string> entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// What publish() has put on the server, together with the offer that leads to it. Tests use dir to
// alter the served files after signing, and offer to alter what the install is told.
struct Release {
    fs::path dir;     // on the server
    std::string url;  // of the folder, with a final '/'
    std::string name;
    UpdateInfo offer;
};

// Each test gets a fresh fixture object and so its own folders, while the server and keys live in
// the static suite. Members are initialized in declaration order: test_dir must come before the
// paths made in it, and those before the guards that use them.
class UpdateInstall : public ::testing::Test {
public:
    // Keys, certificate and server are made once per test program and shared by its tests.
    static inline std::unique_ptr<test::ReleaseServer> suite;
    // Numbers the release folders r1, r2 and so on. It is never reset, because the tests share one
    // server and some search its request log by folder name. Being static, it can also be raised
    // by the const publish().
    static inline int releases = 0;
    // The server must exist before the first fixture is constructed, since the initializer of ca
    // reads suite->cert_dir. GoogleTest runs this function ahead of that.
    static void SetUpTestSuite() { suite = std::make_unique<test::ReleaseServer>(); }
    static void TearDownTestSuite() { suite.reset(); }

    TempDir test_dir;
    fs::path app = test_dir.make_dir("app");
    fs::path exe = app / "quenfarl";
    fs::path tmp = test_dir.make_dir("tmp");
    // Written by the new program once it runs, so its presence proves the start and its text shows
    // what the settings file held then.
    fs::path ran = test_dir.path / "ran";
    fs::path settings_file = test_dir.path / "settings";
    // Gives the install a temporary folder that starts empty, so anything left in it afterwards
    // can be seen by listing tmp.
    EnvGuard tmpdir{"TMPDIR", tmp.c_str()};
    EnvGuard ca{"CURL_CA_BUNDLE", (suite->cert_dir / "cert.pem").c_str()};
    EnvGuard no_proxy{"NO_PROXY", "127.0.0.1"};
    EnvGuard no_https_proxy{"https_proxy", nullptr};
    UpdateConfig config;
    // Must match byte for byte the file that SetUp() writes for "echo old", because the checks
    // compare the whole program.
    const std::string old_program = "#!/bin/sh\necho old\n";

    void SetUp() override {
        CURRENT_LANGUAGE = Language::En;
        test::write_stand_in_program(app, "quenfarl", "echo old");
        // A mode other than the common 0755 makes a lost mode visible: a replacement created with
        // default permissions would fail the later comparison with 0750.
        fs::permissions(exe, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);  // 0750
        config = built_in_update_config();
        // Key and fingerprint are replaced as a pair. With one of them left from the built-in
        // configuration, releases signed by the suite's key would not match it.
        config.release_public_key = suite->key.public_key;
        config.release_key_fingerprint = suite->key.fingerprint;
        config.exe = exe;
        // 1 << 20 is 1,048,576 bytes, far above the few kilobytes of the largest package here, so
        // the limit matters just where a case lowers it.
        config.max_package_bytes = 1 << 20;
    }

    // The new program: records the settings file as it finds it when it starts.
    std::string new_program() const {
        // The script writes to a ".part" file and then renames it, so a waiting test cannot see a
        // half-written result. If the settings file does not exist yet, cat fails and "none" is
        // recorded instead. The paths stand in single quotes and so must not contain one.
        return "#!/bin/sh\ncat '" + settings_file.string() + "' > '" + ran.string() + ".part' 2>/dev/null || echo "
               "none > '" + ran.string() + ".part'\nmv '" + ran.string() + ".part' '" + ran.string() + "'\n";
    }

    // A release folder holding the package, SHA256SUMS and its signature by `signer`.
    Release publish(const std::string& version, const std::string& package, const test::TestKey& signer,
                    const std::string& folder = {}) const {
        Release release;
        // Without a given name the folder gets the next number. A given name is used as it stands,
        // which lets a test put special characters into the URL.
        const std::string name = folder.empty() ? "r" + std::to_string(++releases) : folder;
        release.dir = suite->www / name;
        fs::create_directories(release.dir);
        release.url = suite->server->url(name + "/");
        release.name = expected_package_name(version);
        const auto package_file = release.dir / release.name;
        std::ofstream(package_file, std::ios::binary) << package;
        // sha256sum prints 64 hex digits, then the file name; the first 64 characters are the
        // digest alone. It is taken from the file on disk, so it covers exactly the bytes served.
        const std::string sum = test::run_ok({"sha256sum", package_file.string()}).substr(0, 64);
        // The first row names a different file, so the right checksum has to be found by file name
        // and not by position.
        std::ofstream(release.dir / "SHA256SUMS", std::ios::binary)
            << std::string(64, '0') << "  Quenfarl-0.1-linux-x86_64\n"
            << sum << "  " << release.name << "\n";
        // Signing comes last because the signature covers the exact bytes of the finished list.
        // Any later change to the list makes it invalid.
        suite->gpg.sign(signer, release.dir / "SHA256SUMS");
        release.offer.version = version;
        release.offer.package_url = release.url + release.name;
        release.offer.download_url = *release.offer.package_url;
        // The offer carries the same digest as the signed list. A test for a mismatch between the
        // two changes this copy and leaves the list as signed.
        release.offer.checksum = sum;
        return release;
    }

    // Nothing changed: the old program in place with its mode, no copy, nothing left behind.
    void expect_untouched() const {
        // The exact folder listings matter as much as the contents: a remaining "quenfarl.old" or
        // a partial download in app, or a work folder in tmp, fails here.
        EXPECT_EQ(read_all(exe), old_program);
        EXPECT_EQ(fs::status(exe).permissions(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
        EXPECT_EQ(entries(app), std::vector<std::string>{"quenfarl"});
        EXPECT_EQ(entries(tmp), std::vector<std::string>{});
    }

    // Calls install_update directly, without the job or the shell callbacks. The EXPECT does not
    // stop the test, so the caller can still compare the returned text and check the folders.
    std::string install_fails(const UpdateInfo& offer) const {
        const auto outcome = install_update(offer, config);
        EXPECT_EQ(outcome.kind, UpdateInstallOutcome::Kind::Failed);
        return outcome.text;
    }
};

// Records which shell callbacks poll_update_install has called, so a test can tell a finished
// install from one that reported a problem.
struct ShellLog {
    bool saved = false;
    bool closed = false;
    std::vector<std::string> notices;
};

// The callbacks are, in order, save settings, close the window and show a notice. They hold log by
// reference, so it must outlive the returned shell; the path is copied.
InstallShell shell_for(ShellLog& log, const fs::path& settings_file) {
    return {[&log, settings_file] {
                // The temporary stream is closed at the end of this statement, so the text has
                // been handed to the system before the callback returns and a program started
                // afterwards can read it.
                std::ofstream(settings_file) << "saved";
                log.saved = true;
            },
            [&log] { log.closed = true; }, [&log](const std::string& text) { log.notices.push_back(text); }};
}

// Polls as the frame loop would until the install has reported.
void poll_until_done(UpdateState& state, const InstallShell& shell) {
    // The limit turns a stuck install into a failed check instead of an endless loop. The function
    // returns in both cases, so callers must test update_install_job themselves.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (state.update_install_job && std::chrono::steady_clock::now() < deadline) {
        poll_update_install(state, shell);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The new program is a separate process and may write its file after polling has ended. The last
// line looks once more, so a file that appears right at the deadline still counts.
bool wait_for_file(const fs::path& file) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!fs::exists(file) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return fs::exists(file);
}

// Follows the full path: the job downloads, checks and swaps the program, then polling saves the
// settings, starts the new program and asks the window to close.
TEST_F(UpdateInstall, AGoodReleaseReplacesTheProgramSavesThenStartsItAndCloses) {
    const auto release = publish("v1.0.0", new_program(), suite->key);
    // A link planted where a predictable work folder name would be is never followed.
    const fs::path victim = test_dir.make_dir("victim");
    // This file would be overwritten, joined by others or deleted if the install worked or cleaned
    // up through the link.
    test_dir.write_file("victim/keep", "mine");
    // The name uses this process's id, for example "quenfarl-update-4242" for process 4242.
    const fs::path planted = tmp / ("quenfarl-update-" + std::to_string(::getpid()));
    fs::create_directory_symlink(victim, planted);

    UpdateState state;
    state.available_update = release.offer;
    ShellLog log;
    spawn_update_install(state, RepaintHandle{}, config);
    // The status puts its own "v" before the version text as given, so the offer's "v1.0.0" shows
    // as "vv1.0.0".
    EXPECT_EQ(state.update_status, "Downloading & installing vv1.0.0…");
    spawn_update_install(state, RepaintHandle{}, config);  // one install at a time
    poll_until_done(state, shell_for(log, settings_file));

    ASSERT_FALSE(state.update_install_job);
    EXPECT_TRUE(log.saved);
    EXPECT_TRUE(log.closed);
    EXPECT_EQ(log.notices, std::vector<std::string>{});
    ASSERT_TRUE(wait_for_file(ran));
    EXPECT_EQ(read_all(ran), "saved");  // the settings were on disk before the new program started
    EXPECT_EQ(read_all(exe), new_program());
    EXPECT_EQ(fs::status(exe).permissions(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_EQ(read_all(app / "quenfarl.old"), old_program);
    // Exactly two entries: the kept old program is expected, a leftover download beside it is not.
    EXPECT_EQ(entries(app), (std::vector<std::string>{"quenfarl", "quenfarl.old"}));
    EXPECT_EQ(entries(tmp), std::vector<std::string>{planted.filename().string()});  // the work folder is gone
    EXPECT_TRUE(fs::is_symlink(planted));
    EXPECT_EQ(read_all(victim / "keep"), "mine");
    EXPECT_EQ(entries(victim), std::vector<std::string>{"keep"});
}

// By default curl expands braces and ranges in a URL: "g{a,b}[1-2]" would become ga1, ga2, gb1 and
// gb2, none of which exists on the server. The install succeeds only if the name is requested
// unchanged.
TEST_F(UpdateInstall, GlobCharactersInTheUrlAreTakenLiterally) {
    const auto release = publish("1.0.0", new_program(), suite->key, "g{a,b}[1-2]");
    const auto outcome = install_update(release.offer, config);
    ASSERT_EQ(outcome.kind, UpdateInstallOutcome::Kind::Installed) << outcome.text;
    // These two paths are what the polling step later needs to start the new program, or to put
    // the old one back.
    EXPECT_EQ(outcome.exe, exe);
    EXPECT_EQ(outcome.old_exe, app / "quenfarl.old");
    EXPECT_EQ(read_all(exe), new_program());
}

// Each case spoils one thing about an otherwise good release, or offers no package, and names the
// exact refusal. Matching the text shows that the intended check stopped the install and not an
// earlier one.
TEST_F(UpdateInstall, EveryRefusedReleaseLeavesTheProgramAsItWas) {
    struct Case {
        const char* what;
        // Runs inside the loop on the live fixture, so it may also change the configuration or the
        // program folder before the install begins.
        std::function<UpdateInfo(UpdateInstall&)> prepare;
        std::string expected;  // the whole text, or its beginning when it ends in "…"
    };
    const Case cases[] = {
        {"tampered package",
         [](UpdateInstall& t) {
             // The bytes are appended after publish() has hashed and signed, so the list and its
             // signature still hold and just the package's own digest differs.
             auto r = t.publish("1.0.0", t.new_program(), suite->key);
             std::ofstream(r.dir / r.name, std::ios::app) << "# appended\n";
             return r.offer;
         },
         "Downloaded update failed SHA-256 verification (file may be corrupted)."},
        {"list changed after signing",
         [](UpdateInstall& t) {
             auto r = t.publish("1.0.0", t.new_program(), suite->key);
             // One extra newline leaves every checksum row as it was. The refusal therefore comes
             // from the signature over the list's bytes, not from a row that cannot be read.
             std::ofstream(r.dir / "SHA256SUMS", std::ios::app) << "\n";
             return r.offer;
         },
         "Release checksums failed GPG signature verification. The update was not installed."},
        {"signed by another key",
         [](UpdateInstall& t) {
             // The configuration still holds the suite's key, so this signature is well made but
             // by a key the install does not accept.
             static const auto other = suite->gpg.make_key("Someone else <other@invalid>");
             return t.publish("1.0.0", t.new_program(), other).offer;
         },
         "Release checksums failed GPG signature verification. The update was not installed."},
        {"manifest checksum not the signed one",
         [](UpdateInstall& t) {
             auto offer = t.publish("1.0.0", t.new_program(), suite->key).offer;
             // 64 hex digits have the form of a SHA-256 digest, so the value is refused for
             // differing from the signed one and not for its shape.
             offer.checksum = std::string(64, 'c');
             return offer;
         },
         "Update manifest checksum does not match the signed SHA256SUMS."},
        {"truncated download",
         [](UpdateInstall& t) {
             auto r = t.publish("1.0.0", t.new_program() + std::string(4000, '#'), suite->key);
             // An empty marker file beside the package tells the test server how to answer. curl's
             // exit code 18 means the transfer ended before the announced length had arrived.
             std::ofstream(r.dir / (r.name + ".truncate"));
             return r.offer;
         },
         "Download failed: curl: (18)…"},
        {"oversized package",
         [](UpdateInstall& t) {
             // The package is over 4000 bytes against a limit of 100. curl's exit code 63 reports
             // that the maximum file size was exceeded.
             t.config.max_package_bytes = 100;
             return t.publish("1.0.0", t.new_program() + std::string(4000, '#'), suite->key).offer;
         },
         "Download failed: curl: (63)…"},
        {"oversized package sent without a length",
         [](UpdateInstall& t) {
             t.config.max_package_bytes = 100;
             auto r = t.publish("1.0.0", t.new_program() + std::string(4000, '#'), suite->key);
             // With no announced length, the size cannot be known before the transfer starts, so
             // the limit has to take effect while data arrives or when the file is read.
             std::ofstream(r.dir / (r.name + ".nolength"));
             return r.offer;
         },
         "…"},  // curl or our own reading stops it; both texts are checked below
        {"hostile version text",
         [](UpdateInstall& t) {
             auto offer = t.publish("1.0.0", t.new_program(), suite->key).offer;
             // Just the version changes. The package URL still ends in the name for 1.0.0, while
             // the expected name is built from this text, so the two no longer match.
             offer.version = "1.0.0/../../../tmp/x";
             return offer;
         },
         "Update download is not the expected file Quenfarl-1.0.0/../../../tmp/x-linux-x86_64."},
        {"plain http package",
         [](UpdateInstall& t) {
             auto r = t.publish("1.0.0", t.new_program(), suite->key);
             // The same valid file is reachable at this address, so nothing but the check of the
             // scheme can refuse it.
             r.offer.package_url = suite->server->plain_url(r.dir.filename().string() + "/" + r.name);
             return r.offer;
         },
         "Update URL must use HTTPS."},
        {"redirect to http",
         [](UpdateInstall& t) {
             auto r = t.publish("1.0.0", t.new_program(), suite->key);
             // The plain listener would answer: only the refusal to follow stops the download.
             std::ofstream(r.dir / (r.name + ".redirect"))
                 << suite->server->plain_url(r.dir.filename().string() + "/" + r.name);
             return r.offer;
         },
         "Download failed: curl: (1)…"},
        {"the old copy's name is taken by a folder",
         [](UpdateInstall& t) {
             // The inner folder keeps "quenfarl.old" from being empty, so a plain remove cannot
             // clear the name for the old program's copy.
             fs::create_directories(t.app / "quenfarl.old" / "inside");
             return t.publish("1.0.0", t.new_program(), suite->key).offer;
         },
         "Could not replace current binary (try downloading manually): File exists"},
        {"no package", [](UpdateInstall&) { return UpdateInfo{"1.0.0", {}, {}, "https://d", {}, std::string(64, 'a')}; },
         "No in-app update package available for this OS; use Download instead."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Two cases lower the limit to 100; without this reset every case after them would fail on
        // size instead of its own fault.
        config.max_package_bytes = 1 << 20;
        const UpdateInfo offer = c.prepare(*this);
        const std::string text = install_fails(offer);
        if (std::string_view(c.what) == "oversized package sent without a length") {
            EXPECT_TRUE(text.starts_with("Download failed: curl: (63)") ||
                        text == "Could not read downloaded update: File too large")
                << text;
        } else if (c.expected.ends_with("…")) {
            // "…" takes three bytes in UTF-8, so dropping three leaves the prefix: "Download
            // failed: curl: (18)…" becomes "Download failed: curl: (18)". A lone "…" would leave
            // an empty prefix that matches anything, which is why that case has its own branch
            // above.
            EXPECT_TRUE(text.starts_with(c.expected.substr(0, c.expected.size() - 3))) << text;
        } else {
            EXPECT_EQ(text, c.expected);
        }
        // The case made this folder itself, so it is removed before the check that app holds
        // nothing but the program.
        if (std::string_view(c.what) == "the old copy's name is taken by a folder") {
            fs::remove_all(app / "quenfarl.old");
        }
        expect_untouched();
    }
}

TEST_F(UpdateInstall, AMissingChecksumListStopsBeforeTheSignatureIsAskedFor) {
    auto release = publish("1.0.0", new_program(), suite->key);
    fs::remove(release.dir / "SHA256SUMS");
    const std::string text = install_fails(release.offer);
    // Code 22 is curl's exit for an HTTP error status when told to fail on one, here for the
    // deleted list.
    EXPECT_TRUE(text.starts_with("Download failed: curl: (22)")) << text;
    // The log also holds requests from other tests on the shared server, so the path compared
    // includes this release's own folder.
    for (const auto& path : suite->server->requested_paths())
        EXPECT_NE(path, "/" + release.dir.filename().string() + "/SHA256SUMS.asc");
    expect_untouched();
}

TEST_F(UpdateInstall, ASubkeySignatureIsRefusedEvenWhenTheSubkeyBelongsToTheBuiltInKey) {
    static const auto with_subkey = suite->gpg.make_key("Subkey signer <sub@invalid>", true);
    // The configuration trusts this very key, so the signature cannot be refused as coming from a
    // stranger, as in the other-key case. What remains is that a subkey made it.
    config.release_public_key = with_subkey.public_key;
    config.release_key_fingerprint = with_subkey.fingerprint;
    const auto release = publish("1.0.0", new_program(), with_subkey);
    EXPECT_EQ(install_fails(release.offer),
              "Release checksums failed GPG signature verification. The update was not installed.");
    expect_untouched();
}

TEST_F(UpdateInstall, ACurlrcAskingForInsecureTransfersIsNotRead) {
    const auto release = publish("1.0.0", new_program(), suite->key);
    const fs::path home = test_dir.make_dir("home");
    test_dir.write_file("home/.curlrc", "insecure\n");
    // curl looks for its configuration file through several variables, so all three point to the
    // folder with the insecure file.
    const EnvGuard home_guard("HOME", home.c_str());
    const EnvGuard curl_home("CURL_HOME", home.c_str());
    const EnvGuard xdg("XDG_CONFIG_HOME", home.c_str());
    // Takes away the trust the fixture set up, leaving the server's self-signed certificate
    // unknown to curl.
    const EnvGuard no_ca("CURL_CA_BUNDLE", nullptr);
    // The premise: curl itself would read the file and accept the untrusted certificate.
    const auto plain = run_captured({"curl", "-fsS", "-o", "/dev/null", *release.offer.package_url});
    ASSERT_TRUE(plain);
    // Stops the test if the file has no effect on plain curl, since the refusal below would then
    // prove nothing about it being ignored. Code 60 there means the certificate could not be
    // verified.
    ASSERT_EQ(plain->exit_status, 0) << plain->err;
    const std::string text = install_fails(release.offer);
    EXPECT_TRUE(text.starts_with("Download failed: curl: (60)")) << text;
    expect_untouched();
}

TEST_F(UpdateInstall, ANewProgramThatCannotStartIsSwappedBackOut) {
    // The release is correctly signed, so it passes the checks and is swapped in. The failure
    // comes at the start, when the system cannot find the script's interpreter and reports "No
    // such file or directory".
    const auto release = publish("1.0.0", "#!/nonexistent/interpreter\n", suite->key);
    UpdateState state;
    state.available_update = release.offer;
    ShellLog log;
    spawn_update_install(state, RepaintHandle{}, config);
    poll_until_done(state, shell_for(log, settings_file));
    EXPECT_FALSE(log.closed);
    ASSERT_EQ(log.notices.size(), 1u);
    EXPECT_EQ(log.notices[0], "Could not start the new version, so the previous one was put back: No such file or directory");
    EXPECT_EQ(state.update_status, log.notices[0]);
    EXPECT_EQ(state.available_update, release.offer);  // the offer stays for another try
    expect_untouched();
}

TEST_F(UpdateInstall, AFailedRollbackSaysWhereTheOldProgramIsKept) {
    const auto release = publish("1.0.0", new_program(), suite->key);
    // Installs without polling, so the new program is in place but not started, and the test can
    // disturb the folder in between.
    auto outcome = install_update(release.offer, config);
    ASSERT_EQ(outcome.kind, UpdateInstallOutcome::Kind::Installed) << outcome.text;
    // Something took the program's path meanwhile: the new program cannot start there and the
    // old one cannot be renamed back over it.
    fs::remove(exe);
    // A file cannot be renamed over a folder, which gives the "Is a directory" in the expected
    // notice.
    fs::create_directories(exe / "in-the-way");
    // Hands over the outcome through a channel as a finished job would. It is sent before the
    // poll, so a single call is enough.
    auto [sender, receiver] = make_channel<UpdateInstallOutcome>();
    sender.send(outcome);
    UpdateState state;
    state.update_install_job = std::move(receiver);
    ShellLog log;
    poll_update_install(state, shell_for(log, settings_file));
    EXPECT_FALSE(log.closed);
    ASSERT_EQ(log.notices.size(), 1u);
    EXPECT_EQ(log.notices[0], "Could not start the new version, and could not put the previous one back (Is a "
                              "directory); it is kept as " + (app / "quenfarl.old").string());
    EXPECT_EQ(read_all(app / "quenfarl.old"), old_program);
}

// Run in a child that is not root, so the folder's permissions apply.
int install_into_read_only_folder(void* arg) {
    // The child can hand back just a number, and a failed EXPECT in it would not reach the
    // parent's results. So the text is compared here and 0 stands for the expected refusal.
    auto* t = static_cast<std::pair<UpdateInfo, UpdateConfig>*>(arg);
    const auto outcome = install_update(t->first, t->second);
    const std::string expected = "Cannot write to the program folder " + t->second.exe.parent_path().string() +
                                 ": Permission denied";
    return outcome.kind == UpdateInstallOutcome::Kind::Failed && outcome.text == expected ? 0 : 1;
}

TEST_F(UpdateInstall, AProgramFolderThatIsNotWritableFailsClearlyBeforeAnyDownload) {
    const auto release = publish("1.0.0", new_program(), suite->key);
    // The unprivileged child must reach the program and have a temporary folder of its own.
    fs::permissions(test_dir.path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
    // Others may list and enter the folder but not create files in it, which is what the install
    // needs to do.
    fs::permissions(app, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(tmp, fs::perms::all | fs::perms::sticky_bit);
    std::pair<UpdateInfo, UpdateConfig> arg{release.offer, config};
    EXPECT_EQ(test::run_as_unprivileged_child(install_into_read_only_folder, &arg), 0);
    for (const auto& path : suite->server->requested_paths())
        EXPECT_EQ(path.find("/" + release.dir.filename().string() + "/"), std::string::npos) << path;
    expect_untouched();
}

// Reports through its return value like the read-only case; 0 means the swap failed with exactly
// this text.
int install_over_a_program_of_another_user(void* arg) {
    auto* t = static_cast<std::pair<UpdateInfo, UpdateConfig>*>(arg);
    const auto outcome = install_update(t->first, t->second);
    return outcome.kind == UpdateInstallOutcome::Kind::Failed &&
                   outcome.text == "Could not install new binary (rolled back): Operation not permitted"
               ? 0
               : 1;
}

TEST_F(UpdateInstall, ARenameThatFailsAfterTheOldCopyIsLinkedLeavesTheProgramInPlace) {
    const auto release = publish("1.0.0", new_program(), suite->key);
    // In a sticky folder another user may add files and link to a program they can read and
    // write, but not rename over it: the link to ".old" succeeds and the swap itself fails.
    const auto everyone = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                          fs::perms::others_read | fs::perms::others_exec;
    // The child also needs to enter the server's folders, because CURL_CA_BUNDLE points to the
    // certificate in there.
    for (const fs::path& dir : {test_dir.path, suite->dir.path, suite->cert_dir}) fs::permissions(dir, everyone);
    // With the sticky bit, a file can be renamed or replaced only by its owner, the folder's owner
    // or a privileged process; the child is none of these.
    fs::permissions(app, fs::perms::all | fs::perms::sticky_bit);
    fs::permissions(tmp, fs::perms::all | fs::perms::sticky_bit);
    // Linux can be set to refuse hard links to another user's file unless the caller may read and
    // write it. Without this the link itself could fail and the rename would not be reached.
    fs::permissions(exe, fs::perms::all);
    std::pair<UpdateInfo, UpdateConfig> arg{release.offer, config};
    EXPECT_EQ(test::run_as_unprivileged_child(install_over_a_program_of_another_user, &arg), 0);
    // expect_untouched() does not fit here: the test has changed the program's mode, and the extra
    // link may remain in app.
    EXPECT_EQ(read_all(exe), old_program);
    EXPECT_EQ(entries(tmp), std::vector<std::string>{});
    // What the other user could not remove is the extra link to the same program, which the
    // next start deletes; the downloaded file is gone.
    for (const auto& name : entries(app)) EXPECT_TRUE(name == "quenfarl" || name == "quenfarl.old") << name;
}

}  // namespace
}  // namespace qf::update_install_test
