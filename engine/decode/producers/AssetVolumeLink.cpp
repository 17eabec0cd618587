#include "AssetVolumeLink.h"

#include "base/PlatformUtils.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace {

constexpr std::array<const char*, 11> kNetworkFileSystems = {"nfs",  "nfs4", "cifs", "smb3",      "smbfs", "fuse.sshfs",
                                                             "9p",   "ceph", "afs",  "glusterfs", "davfs"};

// mountinfo writes blanks, tabs, newlines and backslashes of mount points as octal escapes.
std::string unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size()) {
            const std::string digits = text.substr(i + 1, 3);
            if (digits.size() == 3 && digits.find_first_not_of("01234567") == std::string::npos) {
                out += char(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

bool isUnder(const std::string& path, const std::string& mountPoint)
{
    if (mountPoint == "/")
        return !path.empty() && path[0] == '/';
    return path.compare(0, mountPoint.size(), mountPoint) == 0 &&
           (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

struct MountEntry
{
    std::string mountPoint;
    std::string fileSystem;
    std::string source;
};

std::optional<MountEntry> parseLine(const std::string& line)
{
    std::istringstream fields(line);
    std::vector<std::string> words;
    for (std::string word; fields >> word;)
        words.push_back(word);
    size_t separator = 6;
    while (separator < words.size() && words[separator] != "-")
        ++separator;
    if (words.size() < 5 || separator + 2 >= words.size())
        return std::nullopt;
    return MountEntry{unescape(words[4]), words[separator + 1], words[separator + 2]};
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

AssetVolumeLink::~AssetVolumeLink()
{
    remove();
}

std::optional<AssetVolumeFlags> AssetVolumeLink::flagsFrom(const std::string& path, const std::string& mountinfo,
                                                           DiskKind (*diskKind)(const std::string& device))
{
    std::optional<MountEntry> best;
    std::istringstream lines(mountinfo);
    for (std::string line; std::getline(lines, line);) {
        std::optional<MountEntry> entry = parseLine(line);
        // The last of equal mount points is the one on top.
        if (entry && isUnder(path, entry->mountPoint) &&
            (!best || entry->mountPoint.size() >= best->mountPoint.size()))
            best = entry;
    }
    if (!best)
        return std::nullopt;
    AssetVolumeFlags flags;
    flags.local = true;
    for (const char* network : kNetworkFileSystems)
        flags.local = flags.local && best->fileSystem != network;
    const std::string devicePrefix = "/dev/";
    if (!flags.local || best->source.compare(0, devicePrefix.size(), devicePrefix) != 0) {
        // Memory, overlay and network file systems are not disks one can unplug.
        flags.internal = flags.local;
        return flags;
    }
    const DiskKind kind = diskKind(best->source.substr(devicePrefix.size()));
    flags.removable = kind == DiskKind::Removable;
    flags.internal = kind == DiskKind::Internal;
    return flags;
}

AssetVolumeLink::DiskKind AssetVolumeLink::diskKindOf(const std::string& device)
{
    std::error_code error;
    const std::filesystem::path node = std::filesystem::canonical("/sys/class/block/" + device, error);
    if (error)
        return DiskKind::Internal;
    // A partition's attributes are its disk's.
    std::filesystem::path disk = node;
    if (std::filesystem::exists(node / "partition", error))
        disk = node.parent_path();
    if (readFile((disk / "removable").string()).compare(0, 1, "1") == 0)
        return DiskKind::Removable;
    return disk.string().find("/usb") != std::string::npos ? DiskKind::External : DiskKind::Internal;
}

std::optional<AssetVolumeFlags> AssetVolumeLink::flagsFor(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::weakly_canonical(path, error);
    if (error)
        return std::nullopt;
    return flagsFrom(absolute.string(), readFile("/proc/self/mountinfo"), &AssetVolumeLink::diskKindOf);
}

bool AssetVolumeLink::create(const std::string& target)
{
    remove();
    std::error_code error;
    std::filesystem::path link = std::filesystem::temp_directory_path(error);
    if (error)
        return false;
    link /= tarvo::GenUUID() + std::filesystem::path(target).extension().string();
    std::filesystem::remove(link, error);
    std::filesystem::create_symlink(target, link, error);
    if (error)
        return false;
    path_ = link.string();
    return true;
}

void AssetVolumeLink::remove()
{
    if (path_.empty())
        return;
    ::unlink(path_.c_str());
    path_.clear();
}
