#include "cleanup/protection.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace qf {
namespace {

namespace fs = std::filesystem;
using R = ProtectionReason;

TEST(Protection, RulesOnCanonicalPaths) {
    const std::optional<fs::path> home = fs::path("/home/ann");
    const std::vector<fs::path> mounts = {"/", "/mnt/data", "/home"};
    struct Case {
        const char* path;
        std::optional<R> want;
    };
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
        {"/home/ann/DOCUMENTS", R::UserFolder},
        {"/home/ann/Documents/letter.odt", std::nullopt},
        {"/home/ann/AppData", R::WinAppData},
        {"/bin", R::LinuxSystem},
        {"/boot", R::LinuxSystem},
        {"/boot/grub/grub.cfg", R::LinuxSystem},
        {"/etc/ssh/sshd_config", R::LinuxSystem},
        {"/usr/share/doc", R::LinuxSystem},
        {"/lib64", R::LinuxSystem},
        {"/libx32", R::LinuxSystem},
        {"/var", R::LinuxSystem},
        {"/var/cache/apt", std::nullopt},
        {"/opt", R::LinuxSystem},
        {"/opt/tool", std::nullopt},
        {"/run", R::LinuxSystem},
        {"/srv/www", std::nullopt},
        {"/program files", R::WinSystem},
        {"/users/bob", R::WinProfile},
        {"/mnt/data/films", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(protection_of(c.path, home, mounts), c.want) << c.path;
}

TEST(Protection, EveryFolderHoldingTheHomeIsTheHome) {
    const std::optional<fs::path> home = fs::path("/srv/users/ann");
    EXPECT_EQ(protection_of("/srv/users", home, {}), R::Home);
    EXPECT_EQ(protection_of("/srv", home, {}), R::Home);
    EXPECT_EQ(protection_of("/srv/users/bob", home, {}), std::nullopt);
    EXPECT_EQ(protection_of("/srv/users", std::nullopt, {}), std::nullopt);
}

TEST(Protection, DotDotRelativeSpellingsAndLinkedFoldersDoNotGetPast) {
    test::TempDir dir;
    const fs::path home = dir.make_dir("people/ann");
    dir.make_dir("people/ann/Music");
    test::EnvGuard guard("HOME", home.c_str());
    fs::create_directory_symlink(dir.path / "people", dir.path / "alias");
    const fs::path old_cwd = fs::current_path();
    fs::current_path(dir.path / "people");
    const std::vector<fs::path> spellings = {
        home / "Music" / "..",
        home / "." / ".." / "ann",
        "ann",
        "./ann/Music/../",
        dir.path / "alias" / "ann",
    };
    for (const auto& path : spellings) EXPECT_TRUE(protected_reason(path).has_value()) << path;
    EXPECT_TRUE(protected_reason(dir.path / "alias" / "ann" / "Music").has_value());
    fs::current_path(old_cwd);
    // The link itself is an ordinary item: moving it moves only the link.
    EXPECT_FALSE(protected_reason(dir.path / "alias").has_value());
}

TEST(Protection, SystemPlacesForTheWarnings) {
    const std::optional<fs::path> home = fs::path("/home/ann");
    struct Case {
        const char* path;
        bool want;
    };
    const std::vector<Case> cases = {
        {"/etc/fstab", true},        {"/etc", false},           {"/usr/lib/x", true},
        {"/var/lib/dpkg", true},     {"/var/lib", false},       {"/var/log/syslog", false},
        {"/opt/app/bin", true},      {"/boot/vmlinuz", true},   {"/home/ann/.ssh/id_rsa", true},
        {"/home/ann/.ssh", true},    {"/home/ann/.config", true}, {"/home/ann/.local/share/keyrings/k", true},
        {"/home/ann/.local/share/x", false}, {"/data/Program Files (x86)/x", true},
        {"/data/appdata/x", true},   {"/data/x/appdata", false}, {"/home/ann/notes.txt", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_system_path_with_home(c.path, home), c.want) << c.path;
}

TEST(Protection, CloudNamesAreOneNameOnly) {
    const std::vector<std::string> one = {"Dropbox"};
    const std::vector<std::string> two = {"Dropbox", "OneDrive"};
    const std::vector<std::string> other = {"Dropboxes"};
    EXPECT_TRUE(is_cloud_folder_name(one));
    EXPECT_FALSE(is_cloud_folder_name(two));
    EXPECT_FALSE(is_cloud_folder_name(other));
}

}  // namespace
}  // namespace qf
