// Which volumes get the temporary-link retry, and the link's life.

#include "TestFolder.h"
#include "producers/AssetVolumeLink.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

const char* kMountinfo =
    "22 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw\n"
    "30 22 0:26 / /tmp rw shared:2 - tmpfs tmpfs rw\n"
    "40 22 8:17 / /media/user/CARD rw,nosuid shared:3 - exfat /dev/sdb1 rw\n"
    "41 22 8:33 / /media/user/My\\040Disk rw shared:4 - ext4 /dev/sdc1 rw\n"
    "50 22 0:50 / /mnt/share rw shared:5 - nfs4 server:/export rw\n";

AssetVolumeLink::DiskKind fakeDisk(const std::string& device)
{
    if (device == "sdb1")
        return AssetVolumeLink::DiskKind::Removable;
    if (device == "sdc1")
        return AssetVolumeLink::DiskKind::External;
    return AssetVolumeLink::DiskKind::Internal;
}

TEST(AssetVolumeFlagsTest, RemovableAndExternalLocalVolumesWantALink)
{
    const struct
    {
        const char* path;
        bool removable;
        bool internal;
        bool local;
        bool link;
    } cases[] = {
        {"/home/user/clip.mp4", false, true, true, false},
        {"/tmp/clip.insv", false, true, true, false},
        {"/media/user/CARD/DCIM/clip.insv", true, false, true, true},
        {"/media/user/My Disk/clip.mp4", false, false, true, true},
        {"/media/user/CARDX/clip.mp4", false, true, true, false},
        {"/mnt/share/clip.mp4", false, false, false, false},
    };
    for (const auto& c : cases) {
        std::optional<AssetVolumeFlags> flags = AssetVolumeLink::flagsFrom(c.path, kMountinfo, fakeDisk);
        ASSERT_TRUE(flags.has_value()) << c.path;
        EXPECT_EQ(flags->removable, c.removable) << c.path;
        EXPECT_EQ(flags->internal, c.internal) << c.path;
        EXPECT_EQ(flags->local, c.local) << c.path;
        EXPECT_EQ(flags->wantsLink(), c.link) << c.path;
    }
    EXPECT_FALSE(AssetVolumeLink::flagsFrom("relative/clip.mp4", kMountinfo, fakeDisk).has_value());
}

TEST(AssetVolumeLinkTest, TheLinkPointsAtTheClipAndGoesWithItsOwner)
{
    TestFolder folder;
    const std::string clip = folder.path("clip.LRV");
    std::ofstream(clip) << "x";
    std::string linkPath;
    {
        AssetVolumeLink link;
        ASSERT_TRUE(link.create(clip));
        linkPath = link.path();
        EXPECT_TRUE(std::filesystem::is_symlink(linkPath));
        EXPECT_EQ(std::filesystem::read_symlink(linkPath), clip);
        EXPECT_EQ(std::filesystem::path(linkPath).extension(), ".LRV");
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(linkPath)));
}

} // namespace
