/*
 * Checks which items a cleanup must refuse to move to the Trash, and how that refusal is worded.
 * Most tests build a ProtectionContext by hand and ask the rules about plain path strings, so none
 * of those folders has to exist on the machine. The others lay out real folders and links, point
 * HOME at them, and judge scanned items by the text that comes back. There the environment has to
 * be set before the context is read. Environment and working directory belong to the whole
 * process, so a test that alters one uses a guard or puts it back by hand.
 */
#include "cleanup/protection.h"
#include "cleanup/scanned_item.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "settings/current_language_guard.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

namespace fs = std::filesystem;
using R = ProtectionReason;

// Both lists end up in one mount table. Entries from `mount_points` become local ext4 mounts, for
// tests where only the place matters; `typed_mounts` gives each its file system type, which helps
// decide what counts as cloud storage. Leaving both out gives an empty table, so no path is
// refused for being a mount point.
ProtectionContext context_with(std::optional<fs::path> home, std::vector<std::string> mount_points = {},
                               std::vector<std::pair<std::string, std::string>> typed_mounts = {}) {
    ProtectionContext context;
    context.home = std::move(home);
    // The cloud test relies on this number: it expects a file below /run/user/1000/gvfs to count
    // and lists a 1001 folder beside it.
    context.uid = 1000;
    for (auto& point : mount_points) context.mounts.push_back(MountEntry{point, "ext4", 8, 1, "/dev/sda1", "/", false});
    for (auto& [point, type] : typed_mounts) context.mounts.push_back(MountEntry{point, type, 0, 50, "remote", "/", false});
    return context;
}

// The item at `path` as a scan of the folder holding it (spelt as in `path`) saw it.
ScannedItem scanned_in_parent(const fs::path& path) {
    // The error_code overload does not throw, so a missing path is simply recorded as no folder.
    // is_directory follows links, so a link to a folder is recorded as a folder.
    std::error_code ec;
    return ScannedItem{path, path.parent_path(), std::nullopt, path.filename(), fs::is_directory(path, ec)};
}

// Asks the rules about the path exactly as spelt. No link is resolved here, so callers pass
// canonical paths. An empty result means that no rule refuses the item.
std::optional<R> rule(const fs::path& path, const ProtectionContext& context) {
    return protection_of(ItemFacts{path, std::nullopt, false}, context);
}

TEST(Protection, LinuxRulesOnCanonicalPathsCompareExactNames) {
    const auto context = context_with(fs::path("/home/ann"), {"/", "/mnt/data", "/home"});
    struct Case {
        const char* path;
        std::optional<R> want;
    };
    // Neighbouring rows show how far a rule reaches. Places below /boot, /etc and /usr are refused
    // too, as /boot/grub/grub.cfg shows, while /var, /opt and a user folder are refused only
    // themselves, so /var/cache/apt and Documents/letter.odt may go.
    const std::vector<Case> cases = {
        {"/", R::Root},
        {"/mnt/data", R::Root},
        {"/home/ann", R::Home},
        {"/home", R::Root},  // a mount point first
        {"/home/ann/.ssh", R::Ssh},
        {"/home/ann/.ssh/id_rsa", std::nullopt},
        {"/home/ann/Dropbox", R::Cloud},
        {"/home/ann/OneDrive - Example Corp", R::Cloud},
        {"/home/ann/Dropbox/photo.jpg", std::nullopt},
        {"/home/ann/Documents", R::UserFolder},
        {"/home/ann/Documents/letter.odt", std::nullopt},
        // Names are exact bytes: another spelling is another folder.
        {"/home/ann/DOCUMENTS", std::nullopt},
        {"/home/ann/documents", std::nullopt},
        {"/bin", R::LinuxSystem},
        {"/boot", R::LinuxSystem},
        {"/boot/grub/grub.cfg", R::LinuxSystem},
        {"/etc/ssh/sshd_config", R::LinuxSystem},
        {"/usr/share/doc", R::LinuxSystem},
        {"/Usr/share/doc", std::nullopt},
        {"/lib64", R::LinuxSystem},
        {"/libx32", R::LinuxSystem},
        {"/var", R::LinuxSystem},
        {"/var/cache/apt", std::nullopt},
        {"/opt", R::LinuxSystem},
        {"/opt/tool", std::nullopt},
        {"/run", R::LinuxSystem},
        {"/srv/www", std::nullopt},
        {"/mnt/data/films", std::nullopt},
        // No Windows place means anything here.
        {"/home/ann/AppData", std::nullopt},
        {"/program files", std::nullopt},
        {"/windows", std::nullopt},
        {"/windows/system32", std::nullopt},
        {"/users/bob", std::nullopt},
        {"/Users/bob", std::nullopt},
        {"/home/ann/notes/windows/x", std::nullopt},
        {"/mnt/data/C:\\Windows", std::nullopt},
        {"/home/ann\\Documents", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(rule(c.path, context), c.want) << c.path;
}

// The rule looks upwards from the home: /srv/users and /srv are both leading parts of
// /srv/users/ann, so moving either would take the home along. /srv/users/bob shares the parent but
// holds nothing of this home. With no home known, as in the last check, the same /srv/users is
// free.
TEST(Protection, EveryFolderHoldingTheHomeIsTheHome) {
    const auto context = context_with(fs::path("/srv/users/ann"));
    EXPECT_EQ(rule("/srv/users", context), R::Home);
    EXPECT_EQ(rule("/srv", context), R::Home);
    EXPECT_EQ(rule("/srv/users/bob", context), std::nullopt);
    EXPECT_EQ(rule("/srv/users", context_with(std::nullopt)), std::nullopt);
}

TEST(Protection, UserDirsNameTheMainFoldersInAnyLanguage) {
    // Only four of the eight assignments may survive. $HOME/ and $HOME name the home itself, not a
    // folder in it; the VIDEOS value is not an absolute path, and OTHER is no user folder key. The
    // spaces before XDG_DOCUMENTS_DIR must not matter.
    const std::string text =
        "# This file is written by xdg-user-dirs-update\n"
        "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
        "  XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
        "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n"
        "XDG_MUSIC_DIR=\"/data/Musik mit \\\"Zitat\\\"\"\n"
        "XDG_PUBLICSHARE_DIR=\"$HOME/\"\n"
        "XDG_TEMPLATES_DIR=\"$HOME\"\n"
        "XDG_VIDEOS_DIR=relative/ignored\n"
        "OTHER=\"$HOME/not-a-user-dir\"\n";
    const auto folders = parse_user_dirs(text, "/home/ann");
    // In the text the music value has a backslash before each inner quote, and the parser has to
    // drop both. That folder lies outside the home and is kept all the same. The vectors are
    // compared whole, so the folders must also come in the order of the lines.
    const std::vector<fs::path> want = {"/home/ann/Schreibtisch", "/home/ann/Dokumente",
                                        "/home/ann/Téléchargements", "/data/Musik mit \"Zitat\""};
    EXPECT_EQ(folders, want);
}

TEST(Protection, AHomeReachedThroughALinkAndLocalisedFoldersStayProtected) {
    // The wanted texts below are English, so the language is fixed before any reason is worded.
    test::CurrentLanguageGuard language{Language::En};
    test::TempDir dir;
    // /home -> var/home, as image-based systems lay it out.
    const fs::path real_home = dir.make_dir("var/home/ann");
    fs::create_directory_symlink("var/home", dir.path / "home");
    // Documents is made as well, though the user-dirs file names Dokumente: its row expects the
    // English name to stay protected next to the configured one.
    for (const char* name : {"Dokumente", "Bilder", "Téléchargements", "Documents", "Dropbox", ".ssh",
                             "Dokumente/Steuer", "projects"})
        dir.make_dir(fs::path("var/home/ann") / name);
    const fs::path config = dir.make_dir("config");
    dir.write_file("config/user-dirs.dirs",
                   "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n"
                   "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n");
    // HOME is spelt through the link while several rows use the real path, so a plain comparison
    // of the two spellings would let those rows through. Both variables have to be set before
    // read_protection_context, which depends on them for the home and the localised folders.
    test::EnvGuard home_guard("HOME", (dir.path / "home/ann").c_str());
    test::EnvGuard config_guard("XDG_CONFIG_HOME", config.c_str());
    fs::create_directory_symlink(real_home, dir.path / "shortcut");
    const ProtectionContext context = read_protection_context();

    const std::string home = "your home folder";
    const std::string user = "one of your main user folders (you can still clean up what's inside it)";
    struct Case {
        fs::path path;
        std::optional<std::string> want;
    };
    const std::vector<Case> cases = {
        {real_home, home},
        {dir.path / "home/ann", home},
        {dir.path / "var/home", home},
        {real_home / "Dokumente", user},
        {dir.path / "home/ann/Dokumente", user},
        {dir.path / "shortcut/Bilder", user},
        {real_home / "Téléchargements", user},
        {real_home / "Documents", user},
        {real_home / "Dropbox", "a cloud storage folder (deleting it would delete the files on every device)"},
        {dir.path / "home/ann/.ssh", "your SSH keys folder"},
        {real_home / "Dokumente/Steuer", std::nullopt},
        {real_home / "projects", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(protected_reason(scanned_in_parent(c.path), context), c.want) << c.path;
        // The same answer is wanted from the overload that gets no context and has to find it
        // itself. Both environment guards are still in force here, so it sees the same home.
        EXPECT_EQ(protected_reason(scanned_in_parent(c.path)), c.want) << c.path;
    }
}

TEST(Protection, CloudItemsLieInsideCloudFoldersOrOnCloudMounts) {
    const auto context = context_with(fs::path("/home/ann"), {"/"},
                                      {{"/mnt/remote", "fuse.rclone"},
                                       {"/run/user/1000/gvfs", "fuse.gvfsd-fuse"},
                                       {"/run/user/1001/gvfs", "fuse.gvfsd-fuse"},
                                       {"/mnt/server", "fuse.sshfs"}});
    struct Case {
        const char* path;
        bool want;
    };
    // Two ways lead to true. A cloud folder directly in the home covers what is strictly inside
    // it, whatever the case, so dropbox/a/b counts but OneDrive inside Documents does not. A mount
    // covers what is below it if its type is a cloud one: fuse.rclone is, fuse.sshfs is not.
    const std::vector<Case> cases = {
        {"/home/ann/Dropbox/Photos", true},
        {"/home/ann/dropbox/a/b", true},
        {"/home/ann/Dropbox", false},  // the folder itself is protected, not a cloud item
        {"/home/ann/Documents/OneDrive/x", false},
        {"/mnt/remote/file", true},
        {"/mnt/remote", false},
        {"/run/user/1000/gvfs/google-drive:host=x/file", true},
        {"/run/user/1001/gvfs/other/file", false},
        {"/mnt/server/file", false},
        {"/srv/x", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_cloud_item(c.path, context), c.want) << c.path;
}

TEST(Protection, DotDotRelativeSpellingsAndLinkedFoldersDoNotGetPast) {
    test::TempDir dir;
    const fs::path home = dir.make_dir("people/ann");
    dir.make_dir("people/ann/Music");
    test::EnvGuard guard("HOME", home.c_str());
    fs::create_directory_symlink(dir.path / "people", dir.path / "alias");
    const fs::path old_cwd = fs::current_path();
    // The relative spellings ann and ./ann/Music/../ mean the home only from this directory. The
    // old one is saved first, because later tests in the same process would otherwise inherit this
    // one.
    fs::current_path(dir.path / "people");
    const std::vector<fs::path> spellings = {
        home / "Music" / "..",
        home / "." / ".." / "ann",
        "ann",
        "./ann/Music/../",
        dir.path / "alias" / "ann",
    };
    // Each spelling leads to the home, for instance Music/.. back up through a child and alias/ann
    // through a link to the parent. Comparing the strings alone would miss them.
    for (const auto& path : spellings) EXPECT_TRUE(protected_reason(scanned_in_parent(path)).has_value()) << path;
    EXPECT_TRUE(protected_reason(scanned_in_parent(dir.path / "alias" / "ann" / "Music")).has_value());
    fs::current_path(old_cwd);
    // A scan never lists a link as a folder: one standing where the scan saw a folder is a change.
    EXPECT_EQ(protected_reason(ScannedItem{dir.path / "alias", dir.path, std::nullopt, "alias", true}),
              "it changed since the scan; scan again to see it");
}

TEST(Protection, TheTrashAppDataFoldersOtherProfilesAndMountsInsideAreRefused) {
    // Both / and /mnt/data are mount points, so Trash folders at their tops count, whichever user
    // id the name carries. The third mount lies inside the home and is what makes the otherwise
    // ordinary /home/ann/proj refused.
    auto context = context_with(fs::path("/home/ann"), {"/", "/mnt/data", "/home/ann/proj/cache"});
    context.home_trash = {"/home/ann/.local/share/Trash", "/srv/ann-data/Trash"};
    context.other_homes = {KnownFolder{"/home/bob", std::nullopt}, KnownFolder{"/srv/people/carol", std::nullopt}};
    struct Case {
        const char* path;
        std::optional<R> want;
        // Mounts the scan itself recorded below the item. Rows that leave it out get an empty
        // list; the /home/ann/work row fills it to show that the refusal does not need an entry in
        // the mount table.
        std::vector<fs::path> skipped = {};
    };
    const std::vector<Case> cases = {
        // Every Trash folder the Trash plan knows, and anything inside one.
        {"/home/ann/.local/share/Trash", R::Trash},
        {"/home/ann/.local/share/Trash/info", R::Trash},
        {"/home/ann/.local/share/Trash/files/old.txt", R::Trash},
        {"/srv/ann-data/Trash/files", R::Trash},
        {"/mnt/data/.Trash", R::Trash},
        {"/mnt/data/.Trash/1000/files/x", R::Trash},
        {"/mnt/data/.Trash-1000", R::Trash},
        {"/mnt/data/.Trash-1001/info", R::Trash},
        {"/.Trash-1000/files", R::Trash},
        {"/mnt/data/.Trashy", std::nullopt},
        {"/mnt/data/films/.Trash-1000", std::nullopt},  // only at the top of a file system
        // The application data folders themselves; what they hold may go.
        {"/home/ann/.config", R::AppData},
        {"/home/ann/.local", R::AppData},
        {"/home/ann/.local/share", R::AppData},
        {"/home/ann/.config/some-app", std::nullopt},
        {"/home/ann/.local/share/some-app", std::nullopt},
        {"/home/ann/.local/bin", std::nullopt},
        {"/home/ann/projects/.config", std::nullopt},
        // Every other account's home folder, and a folder holding one.
        {"/home/bob", R::Profile},
        {"/home/bob/old.iso", std::nullopt},
        {"/srv/people", R::Profile},
        {"/srv/people/carol", R::Profile},
        {"/srv/people/carol/x", std::nullopt},
        // Another file system mounted inside: from the mount table or from the scan's own record.
        {"/home/ann/proj", R::MountBelow},
        {"/home/ann/proj/cache", R::Root},
        {"/home/ann/proj/cache/blob", std::nullopt},
        {"/home/ann/proj/other", std::nullopt},
        {"/home/ann/work", R::MountBelow, {"/home/ann/work/sub/mnt"}},
    };
    for (const auto& c : cases) {
        ItemFacts facts{c.path, std::nullopt, false, c.skipped, false};
        EXPECT_EQ(protection_of(facts, context), c.want) << c.path;
    }
    // The last flag says that the item is no longer what the scan saw. No rule speaks against this
    // path, just as /home/ann/proj/other is allowed above, so the flag alone must cause the
    // refusal.
    ItemFacts changed{"/home/ann/projects/x", std::nullopt, false, {}, true};
    EXPECT_EQ(protection_of(changed, context), R::Changed);
}

TEST(Protection, TheNewReasonsReadAsTheirOwnClausesInEveryNotice) {
    test::CurrentLanguageGuard language{Language::En};
    auto context = context_with(fs::path("/home/ann"), {"/", "/home/ann/proj/cache"});
    const ItemFacts facts{"/home/ann/proj", std::nullopt, false, {}, false};
    const std::string reason = protection_text(ProtectionReason::MountBelow, facts, context);
    EXPECT_EQ(reason, "it holds another mounted file system: /home/ann/proj/cache");
    // Two sentence patterns are needed. A reason that is a clause of its own, beginning with "it",
    // follows a colon, while a noun phrase such as "a user profile folder" is placed after "is".
    EXPECT_EQ(refusal_notice_text("proj", reason),
              "proj cannot be moved to the Trash: it holds another mounted file system: /home/ann/proj/cache.");
    EXPECT_EQ(refusal_notice_text("info", "it is the Trash"), "info cannot be moved to the Trash: it is the Trash.");
    EXPECT_EQ(refusal_notice_text(".config", "your application data folder"),
              ".config is your application data folder and cannot be moved to the Trash.");
    EXPECT_EQ(refusal_notice_text("bob", "a user profile folder"),
              "bob is a user profile folder and cannot be moved to the Trash.");
}

TEST(Protection, WithoutHomeTheHomeFolderComesFromThePasswordDatabase) {
    // A braced list needs one element type, hence the cast: a bare nullptr next to a string
    // literal would not compile. Null leaves HOME unset and "" sets it to nothing, and both must
    // be treated as no answer.
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        test::EnvGuard guard("HOME", value);
        const auto home = home_dir();
        ASSERT_TRUE(home) << "HOME " << (value ? "empty" : "unset");
        EXPECT_FALSE(home->empty());
        const ProtectionContext context = read_protection_context();
        ASSERT_TRUE(context.home);
        EXPECT_EQ(protection_of(ItemFacts{*context.home, std::nullopt, false}, context), R::Home);
    }
}

TEST(Protection, SystemPlacesForTheWarnings) {
    const std::optional<fs::path> home = fs::path("/home/ann");
    struct Case {
        const char* path;
        bool want;
    };
    // For /etc and /var/lib only what is inside counts: /etc/fstab does and /etc does not. In the
    // home .ssh and .config count themselves, and names are exact, so .SSH is another folder.
    const std::vector<Case> cases = {
        {"/etc/fstab", true},        {"/etc", false},           {"/usr/lib/x", true},
        {"/var/lib/dpkg", true},     {"/var/lib", false},       {"/var/log/syslog", false},
        {"/opt/app/bin", true},      {"/boot/vmlinuz", true},   {"/home/ann/.ssh/id_rsa", true},
        {"/home/ann/.ssh", true},    {"/home/ann/.config", true}, {"/home/ann/.local/share/keyrings/k", true},
        {"/home/ann/.local/share/x", false}, {"/data/Program Files (x86)/x", false},
        {"/data/appdata/x", false},  {"/home/ann/notes/windows/x", false}, {"/home/ann/notes.txt", false},
        {"/home/ann/.SSH/id_rsa", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_system_path_with_home(c.path, home), c.want) << c.path;
}

TEST(Protection, CloudNamesAreOneNameOnly) {
    // Each vector is a path cut into names. Dropbox alone is the cloud folder; a second name makes
    // it something inside, even if that is a cloud name too. Dropboxes must not match by its
    // beginning.
    const std::vector<std::string> one = {"Dropbox"};
    const std::vector<std::string> two = {"Dropbox", "OneDrive"};
    const std::vector<std::string> other = {"Dropboxes"};
    EXPECT_TRUE(is_cloud_folder_name(one));
    EXPECT_FALSE(is_cloud_folder_name(two));
    EXPECT_FALSE(is_cloud_folder_name(other));
}

}  // namespace
}  // namespace qf
