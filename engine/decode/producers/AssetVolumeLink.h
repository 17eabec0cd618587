// Clips on removable or external volumes that the reader cannot open under their own path are
// retried through a symbolic link in the temporary folder. The link lives as long as this
// object: the producer that opened it removes it when it closes.
//
// Volume flags come from /proc/self/mountinfo (the mount a path lies on, its device and file
// system) and /sys/block/<disk>/removable.
#ifndef ENGINE_DECODE_PRODUCERS_ASSET_VOLUME_LINK_H
#define ENGINE_DECODE_PRODUCERS_ASSET_VOLUME_LINK_H

#include <optional>
#include <string>

struct AssetVolumeFlags
{
    bool removable = false;
    bool internal = false;
    bool local = false;

    // Whether a clip on such a volume is worth retrying through a link.
    bool wantsLink() const { return removable || (local && !internal); }
};

class AssetVolumeLink
{
public:
    AssetVolumeLink() = default;
    ~AssetVolumeLink();
    AssetVolumeLink(const AssetVolumeLink&) = delete;
    AssetVolumeLink& operator=(const AssetVolumeLink&) = delete;

    // Nothing when the mount of path cannot be found.
    static std::optional<AssetVolumeFlags> flagsFor(const std::string& path);
    enum class DiskKind
    {
        Internal,
        External,  // attached through USB or similar, not marked removable
        Removable, // the kernel's "removable" attribute is set
    };
    // The flags of the mount a path lies on, from mountinfo text and a lookup of a block device
    // by kernel name ("sdb1").
    static std::optional<AssetVolumeFlags> flagsFrom(const std::string& path, const std::string& mountinfo,
                                                     DiskKind (*diskKind)(const std::string& device));
    // The kernel's view of a block device, from /sys/class/block.
    static DiskKind diskKindOf(const std::string& device);

    // Makes a link to target named by a fresh unique name plus target's extension in the
    // temporary folder; true when made. A link made before is removed first.
    bool create(const std::string& target);
    // Empty until create succeeded.
    const std::string& path() const { return path_; }

private:
    void remove();

    std::string path_;
};

#endif
