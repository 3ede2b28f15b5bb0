#include "platform/volumes.h"
#include "platform/ascii.h"
#include "platform/read_file.h"

#include <algorithm>
#include <set>

namespace qf {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> read_first_line(const fs::path& file) {
    auto text = read_whole_file(file);
    if (!text || text->empty()) return std::nullopt;
    return text->substr(0, text->find('\n'));
}

// udev writes unsafe bytes of a label as \xHH in the link's name.
std::string decode_udev_name(std::string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' && hex_digit_value(name[i + 2]) >= 0 &&
            hex_digit_value(name[i + 3]) >= 0) {
            out += static_cast<char>(hex_digit_value(name[i + 2]) * 16 + hex_digit_value(name[i + 3]));
            i += 3;
        } else {
            out += name[i];
        }
    }
    return out;
}

// The kernel's name of the mounted block device ("sda1", "dm-0"), from sysfs, else from the source.
std::string block_name(const fs::path& sys_device, const MountEntry& mount) {
    std::error_code ec;
    const fs::path target = fs::read_symlink(sys_device, ec);
    if (!ec) return target.filename().native();
    if (mount.source.starts_with("/dev/")) return fs::path(mount.source).filename().native();
    return {};
}

// The decoded name of the link in `folder` (by-uuid, by-label) that points at `device`.
std::optional<std::string> link_for_device(const fs::path& folder, const std::string& device) {
    if (device.empty()) return std::nullopt;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code link_ec;
        const fs::path target = fs::read_symlink(it->path(), link_ec);
        if (!link_ec && target.filename() == device) return decode_udev_name(it->path().filename().native());
    }
    return std::nullopt;
}

// A block attribute; a partition has none of its own, so its disk's (the parent folder) counts.
std::optional<std::string> device_attribute(const fs::path& sys_device, const fs::path& relative) {
    if (auto own = read_first_line(sys_device / relative)) return own;
    return read_first_line(sys_device / ".." / relative);
}

bool on_external_bus(const fs::path& sys_device) {
    std::error_code ec;
    const fs::path target = fs::read_symlink(sys_device, ec);
    if (ec) return false;
    return std::any_of(target.begin(), target.end(), [](const fs::path& part) {
        const std::string& name = part.native();
        return name.starts_with("usb") || name.starts_with("mmc");
    });
}

std::optional<VolumeUsage> statvfs_usage(const fs::path& mount, bool network, std::chrono::milliseconds limit) {
    auto usage = network ? volume_usage_within(mount, limit) : volume_usage(mount);
    if (!usage) return std::nullopt;
    return *usage;
}

VolumeEntry describe(const MountEntry& mount, const VolumeSources& sources) {
    const std::string device_key = std::to_string(mount.major) + ":" + std::to_string(mount.minor);
    const fs::path sys_device = sources.system_root / "sys/dev/block" / device_key;
    const bool network = is_network_fs_name(mount.fs_type);

    VolumeEntry entry;
    entry.fs_name = mount.fs_type;
    entry.mount_path = mount.mount_point;
    entry.read_only = mount.read_only;
    const auto usage = sources.space ? sources.space(mount.mount_point, network)
                                     : statvfs_usage(mount.mount_point, network, sources.network_limit);
    if (usage) {
        // Every free byte counts, reserved ones too, so that total minus free is the used space.
        entry.total_bytes = usage->total;
        entry.free_bytes = usage->total - std::min(usage->used, usage->total);
    }
    const std::string device = network ? std::string() : block_name(sys_device, mount);
    const fs::path by = sources.system_root / "dev/disk";
    if (auto label = link_for_device(by / "by-label", device)) {
        entry.label = std::move(*label);
    } else {
        entry.label = fs::path(mount.mount_point).filename().native();
        if (entry.label.empty()) entry.label = "/";
    }
    entry.volume_id = link_for_device(by / "by-uuid", device).value_or("dev:" + device_key);
    if (!network) {
        entry.removable = device_attribute(sys_device, "removable") == "1";
        const auto rotational = device_attribute(sys_device, "queue/rotational");
        if (rotational == "1") entry.media = MediaKind::Hdd;
        if (rotational == "0") entry.media = MediaKind::Ssd;
        entry.external_bus = on_external_bus(sys_device);
    }
    return entry;
}

}  // namespace

bool is_system_mount(std::string_view mount, std::string_view fs_name) {
    if (mount == "/run" || (mount.starts_with("/run/") && !mount.starts_with("/run/media/"))) return true;
    for (std::string_view prefix : SYSTEM_MOUNT_PREFIXES)
        if (mount.starts_with(prefix)) return true;
    return std::find(std::begin(SYSTEM_FS_NAMES), std::end(SYSTEM_FS_NAMES), fs_name) != std::end(SYSTEM_FS_NAMES);
}

bool listed_as_disk(const MountEntry& mount) {
    if (mount.mount_point == "/") return true;
    const bool network = is_network_fs_name(mount.fs_type);
    if (!network && !mount.source.starts_with("/dev/")) return false;  // pseudo file systems
    if (is_system_mount(mount.mount_point, mount.fs_type)) return false;
    // A bind mount shows a folder of a file system, not a disk; btrfs subvolumes look the same
    // and are kept here, the device rule in the listing keeps one of them.
    return mount.mount_root == "/" || mount.fs_type == "btrfs";
}

std::vector<VolumeEntry> list_volumes_from(const std::vector<MountEntry>& mounts, const VolumeSources& sources) {
    std::vector<const MountEntry*> order;
    const auto root = std::find_if(mounts.rbegin(), mounts.rend(), [](const MountEntry& m) { return m.mount_point == "/"; });
    if (root != mounts.rend()) order.push_back(&*root);
    for (const MountEntry& m : mounts)
        if (m.mount_point != "/") order.push_back(&m);

    std::vector<VolumeEntry> volumes;
    std::set<std::pair<std::uint32_t, std::uint32_t>> devices;
    for (const MountEntry* mount : order) {
        if (!listed_as_disk(*mount) || !devices.emplace(mount->major, mount->minor).second) continue;
        VolumeEntry volume = describe(*mount, sources);
        // A device without a size (an empty card reader, a server that does not answer) has
        // nothing to scan or to show.
        if (volume.total_bytes != 0) volumes.push_back(std::move(volume));
    }
    return volumes;
}

std::vector<VolumeEntry> list_volumes(std::chrono::milliseconds network_limit) {
    auto mounts = read_mount_table();
    if (!mounts) return {};
    VolumeSources sources;
    sources.network_limit = network_limit;
    return list_volumes_from(*mounts, sources);
}

}  // namespace qf
