// The "pixbuf" still-image consumer: one frame written as JPEG or HEIC with its EXIF, TIFF and
// GPS metadata read back with libjpeg and libheif; a stop before the write; and the metadata
// conversions (ISO 6709 locations, creation times).
#include "consumers/MltPhotoMetadata.h"
#include "consumers/consumer_image.h"
#include "mlt_consumer.h"
#include "mlt_events.h"
#include "mlt_frame.h"
#include "mlt_producer.h"
#include "mlt_profile.h"
#include "mlt_properties.h"
#include "mlt_service.h"
#include "producers/producer_marker.h"

extern "C" {
#include <jpeglib.h>
}
#include <dlfcn.h>
#include <libheif/heif.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

// --- reading EXIF back (big- or little-endian TIFF) ---

struct TiffEntry
{
    uint16_t type = 0;
    uint32_t count = 0;
    std::vector<uint8_t> value;
};

class TiffReader
{
public:
    explicit TiffReader(std::vector<uint8_t> tiff) : tiff_(std::move(tiff)) { big_ = tiff_.size() > 1 && tiff_[0] == 'M'; }
    bool valid() const { return tiff_.size() >= 8 && u16(2) == 42; }
    std::map<uint16_t, TiffEntry> directory(uint32_t offset) const
    {
        std::map<uint16_t, TiffEntry> entries;
        if (offset + 2 > tiff_.size())
            return entries;
        const uint16_t count = u16(offset);
        for (uint16_t i = 0; i < count; ++i) {
            const uint32_t at = offset + 2 + 12u * i;
            TiffEntry entry;
            entry.type = u16(at + 2);
            entry.count = u32(at + 4);
            const size_t unit = entry.type == 3 ? 2 : entry.type == 4 ? 4 : entry.type == 5 ? 8 : 1;
            const size_t size = unit * entry.count;
            const uint32_t start = size <= 4 ? at + 8 : u32(at + 8);
            if (start + size <= tiff_.size())
                entry.value.assign(tiff_.begin() + start, tiff_.begin() + start + size);
            entries[u16(at)] = entry;
        }
        return entries;
    }
    uint32_t first() const { return u32(4); }
    uint32_t u32(size_t at) const
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(tiff_[at + i]) << (big_ ? 24 - 8 * i : 8 * i);
        return v;
    }
    uint16_t u16(size_t at) const
    {
        return big_ ? uint16_t(tiff_[at] << 8 | tiff_[at + 1]) : uint16_t(tiff_[at + 1] << 8 | tiff_[at]);
    }
    uint32_t valueU32(const TiffEntry &entry, size_t index) const
    {
        const uint8_t *p = entry.value.data() + 4 * index;
        return big_ ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                    : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }

private:
    std::vector<uint8_t> tiff_;
    bool big_ = true;
};

std::string text(const std::map<uint16_t, TiffEntry> &directory, uint16_t tag)
{
    const auto found = directory.find(tag);
    if (found == directory.end() || found->second.value.empty())
        return {};
    return std::string(found->second.value.begin(), found->second.value.end() - 1);
}

double degrees(const TiffReader &tiff, const TiffEntry &entry)
{
    double value = 0;
    double scale = 1;
    for (size_t i = 0; i < 3; ++i, scale *= 60)
        value += double(tiff.valueU32(entry, 2 * i)) / tiff.valueU32(entry, 2 * i + 1) / scale;
    return value;
}

struct PhotoFacts
{
    bool opened = false;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> tiff;
};

PhotoFacts readJpeg(const std::string &path)
{
    PhotoFacts facts;
    FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return facts;
    jpeg_decompress_struct info = {};
    jpeg_error_mgr errors = {};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK) {
        facts.opened = true;
        facts.width = int(info.image_width);
        facts.height = int(info.image_height);
        for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next)
            if (marker->data_length > 6 && std::memcmp(marker->data, "Exif\0\0", 6) == 0)
                facts.tiff.assign(marker->data + 6, marker->data + marker->data_length);
    }
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return facts;
}

// libheif is the engine's own dependency and not linked into the tests: it is opened here.
class Libheif
{
public:
    Libheif() : library_(dlopen("libheif.so.1", RTLD_NOW)) {}
    ~Libheif()
    {
        if (library_)
            dlclose(library_);
    }
    template <typename F> F *get(const char *name) const
    {
        return library_ ? reinterpret_cast<F *>(dlsym(library_, name)) : nullptr;
    }
    bool loaded() const { return library_ != nullptr; }

private:
    void *library_;
};

PhotoFacts readHeic(const std::string &path)
{
    PhotoFacts facts;
    Libheif heif;
    if (!heif.loaded())
        return facts;
    auto alloc = heif.get<decltype(heif_context_alloc)>("heif_context_alloc");
    auto read = heif.get<decltype(heif_context_read_from_file)>("heif_context_read_from_file");
    auto primary = heif.get<decltype(heif_context_get_primary_image_handle)>("heif_context_get_primary_image_handle");
    auto width = heif.get<decltype(heif_image_handle_get_width)>("heif_image_handle_get_width");
    auto height = heif.get<decltype(heif_image_handle_get_height)>("heif_image_handle_get_height");
    auto ids = heif.get<decltype(heif_image_handle_get_list_of_metadata_block_IDs)>(
        "heif_image_handle_get_list_of_metadata_block_IDs");
    auto size = heif.get<decltype(heif_image_handle_get_metadata_size)>("heif_image_handle_get_metadata_size");
    auto metadata = heif.get<decltype(heif_image_handle_get_metadata)>("heif_image_handle_get_metadata");
    auto release = heif.get<decltype(heif_image_handle_release)>("heif_image_handle_release");
    auto free = heif.get<decltype(heif_context_free)>("heif_context_free");
    if (!alloc || !read || !primary || !width || !height || !ids || !size || !metadata || !release || !free)
        return facts;
    heif_context *context = alloc();
    heif_image_handle *handle = nullptr;
    if (read(context, path.c_str(), nullptr).code == heif_error_Ok &&
        primary(context, &handle).code == heif_error_Ok) {
        facts.opened = true;
        facts.width = width(handle);
        facts.height = height(handle);
        heif_item_id id = 0;
        if (ids(handle, "Exif", &id, 1) == 1) {
            std::vector<uint8_t> block(size(handle, id));
            if (metadata(handle, id, block.data()).code == heif_error_Ok && block.size() > 4) {
                // The Exif item starts with the offset of the TIFF header after its own 4 bytes.
                const uint32_t skip = uint32_t(block[0]) << 24 | block[1] << 16 | block[2] << 8 | block[3];
                if (4 + skip < block.size())
                    facts.tiff.assign(block.begin() + 4 + skip, block.end());
            }
        }
        release(handle);
    }
    free(context);
    return facts;
}

std::string fileStart(const std::string &path, size_t count)
{
    std::ifstream file(path, std::ios::binary);
    std::string bytes(count, '\0');
    file.read(bytes.data(), std::streamsize(count));
    return bytes.substr(0, size_t(file.gcount()));
}

// --- the consumer ---

struct StillRun
{
    std::mutex mutex;
    std::condition_variable signal;
    bool stopped = false;
    int result = -1;
    std::string error;
    int shows = 0;
    bool stopDuringRender = false;
};

void on_render(mlt_properties owner, StillRun *run, mlt_frame frame)
{
    mlt_properties properties = mlt_frame_properties(frame);
    mlt_properties_set(properties, "meta.media.make", "Qelt");
    mlt_properties_set(properties, "meta.media.model", "X5 Pro");
    mlt_properties_set(properties, "meta.media.creationTime", "2024-03-05 07:08:09 +0000");
    mlt_properties_set(properties, "meta.media.location", "+22.5430+114.0579+12.3/");
    // What a stop does first, while the frame is still being rendered.
    if (run->stopDuringRender)
        mlt_properties_set_int(owner, "running", 0);
}

void on_show(mlt_properties, StillRun *run, mlt_frame)
{
    std::lock_guard<std::mutex> lock(run->mutex);
    run->shows += 1;
}

void on_stopped(mlt_properties owner, StillRun *run)
{
    std::lock_guard<std::mutex> lock(run->mutex);
    run->result = mlt_properties_get_int(owner, "_result");
    const char *error = static_cast<const char *>(mlt_properties_get_data(owner, "error", nullptr));
    run->error = error ? error : "";
    run->stopped = true;
    run->signal.notify_all();
}

class PixbufConsumerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("TZ", "UTC", 1);
        tzset();
        std::string pattern = (std::filesystem::temp_directory_path() / "qelt-still-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        profile_ = mlt_profile_new();
        profile_->width = 320;
        profile_->height = 160;
        mlt_profile_set_fps(profile_, 30);
        producer_ = static_cast<mlt_producer>(
            producer_marker_init(profile_, mlt_service_producer_type, "marker", "still.marker"));
        ASSERT_NE(producer_, nullptr);
    }
    void TearDown() override
    {
        mlt_producer_close(producer_);
        mlt_profile_close(profile_);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // Runs the consumer to its end; false when it did not stop within a minute.
    bool runStill(const std::string &target, StillRun &run, const char *livePhoto = nullptr)
    {
        auto consumer = static_cast<mlt_consumer>(
            consumer_image_init(profile_, mlt_service_consumer_type, "pixbuf", target.c_str()));
        if (!consumer)
            return false;
        mlt_properties properties = mlt_consumer_properties(consumer);
        EXPECT_EQ(mlt_properties_get_int(properties, "real_time"), -1);
        EXPECT_STREQ(mlt_properties_get(properties, "mlt_image_format"), "glsl");
        if (livePhoto)
            mlt_properties_set(properties, "livephoto_identifier", livePhoto);
        mlt_events_listen(properties, &run, "consumer-frame-render", reinterpret_cast<mlt_listener>(on_render));
        mlt_events_listen(properties, &run, "consumer-frame-show", reinterpret_cast<mlt_listener>(on_show));
        mlt_events_listen(properties, &run, "consumer-stopped", reinterpret_cast<mlt_listener>(on_stopped));
        mlt_consumer_connect(consumer, mlt_producer_service(producer_));
        mlt_output_file = 0;
        mlt_consumer_start(consumer);
        EXPECT_EQ(mlt_output_file, 1);
        bool stopped = false;
        {
            std::unique_lock<std::mutex> lock(run.mutex);
            stopped = run.signal.wait_for(lock, std::chrono::seconds(60), [&] { return run.stopped; });
        }
        mlt_consumer_close(consumer);
        return stopped;
    }

    std::string folder_;
    mlt_profile profile_ = nullptr;
    mlt_producer producer_ = nullptr;
};

TEST_F(PixbufConsumerTest, WritesThePhotoInTheTypeOfItsExtensionWithItsMetadata)
{
    const struct
    {
        const char *name;
        bool heic;
    } cases[] = {{"still.jpg", false}, {"still.HEIC", true}, {"still.png", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = folder_ + "/" + c.name;
        StillRun run;
        ASSERT_TRUE(runStill(target, run, "LIVE-ID-1"));
        EXPECT_EQ(run.result, 0);
        EXPECT_EQ(run.error, "");
        EXPECT_EQ(run.shows, 1);

        const std::string start = fileStart(target, 12);
        const PhotoFacts facts = c.heic ? readHeic(target) : readJpeg(target);
        if (c.heic)
            EXPECT_EQ(start.substr(4, 8), std::string("ftypheic"));
        else
            EXPECT_EQ(start.substr(0, 2), std::string("\xFF\xD8"));
        ASSERT_TRUE(facts.opened);
        EXPECT_EQ(facts.width, 320);
        EXPECT_EQ(facts.height, 160);

        TiffReader tiff(facts.tiff);
        ASSERT_TRUE(tiff.valid());
        const auto ifd0 = tiff.directory(tiff.first());
        EXPECT_EQ(text(ifd0, 0x010F), "Qelt");
        EXPECT_EQ(text(ifd0, 0x0110), "X5 Pro");
        EXPECT_EQ(text(ifd0, 0x0132), "2024:03:05 07:08:09");
        ASSERT_TRUE(ifd0.count(0x8769));
        ASSERT_TRUE(ifd0.count(0x8825));
        const auto exif = tiff.directory(tiff.valueU32(ifd0.at(0x8769), 0));
        EXPECT_EQ(text(exif, 0x9003), "2024:03:05 07:08:09");
        EXPECT_EQ(text(exif, 0x9004), "2024:03:05 07:08:09");
        EXPECT_EQ(text(exif, 0xA433), "Qelt");
        EXPECT_EQ(text(exif, 0xA434), "X5 Pro");
        ASSERT_TRUE(exif.count(0x927C));
        const std::vector<uint8_t> &note = exif.at(0x927C).value;
        EXPECT_NE(std::string(note.begin(), note.end()).find("LIVE-ID-1"), std::string::npos);
        const auto gps = tiff.directory(tiff.valueU32(ifd0.at(0x8825), 0));
        EXPECT_EQ(text(gps, 0x0001), "N");
        EXPECT_EQ(text(gps, 0x0003), "E");
        ASSERT_TRUE(gps.count(0x0002) && gps.count(0x0004) && gps.count(0x0006));
        EXPECT_NEAR(degrees(tiff, gps.at(0x0002)), 22.543, 1e-6);
        EXPECT_NEAR(degrees(tiff, gps.at(0x0004)), 114.0579, 1e-6);
        EXPECT_NEAR(double(tiff.valueU32(gps.at(0x0006), 0)) / tiff.valueU32(gps.at(0x0006), 1), 12.3, 1e-6);
    }
}

TEST_F(PixbufConsumerTest, AStopBeforeTheWriteGivesResultOneAndNoFile)
{
    const std::string target = folder_ + "/stopped.jpg";
    StillRun run;
    run.stopDuringRender = true;
    ASSERT_TRUE(runStill(target, run));
    EXPECT_EQ(run.result, 1);
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(PixbufConsumerTest, AnUnwritableTargetGivesResultTwoAndTheCreateError)
{
    const std::string target = folder_ + "/missing-folder/still.jpg";
    StillRun run;
    ASSERT_TRUE(runStill(target, run));
    EXPECT_EQ(run.result, 2);
    EXPECT_EQ(run.error, "kZKConsumerImageError -1: Destination image create failed");
}

TEST(PhotoMetadata, LocationsInIso6709)
{
    const struct
    {
        const char *text;
        bool present;
        double latitude, longitude, altitude;
        char latitudeRef, longitudeRef;
    } cases[] = {
        {"+22.5430+114.0579+12.3/", true, 22.543, 114.0579, 12.3, 'N', 'E'},
        {"-33.8688+151.2093+5/", true, 33.8688, 151.2093, 5, 'S', 'E'},
        {"+40.7128-074.0060-2.5/", true, 40.7128, 74.006, 2.5, 'N', 'W'},
        {"+22.5430+114.0579/", false, 0, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        const std::optional<MltPhotoLocation> location = MltPhotoMetadata::parseLocation(c.text);
        ASSERT_EQ(location.has_value(), c.present) << c.text;
        if (!location)
            continue;
        EXPECT_DOUBLE_EQ(location->latitude, c.latitude) << c.text;
        EXPECT_DOUBLE_EQ(location->longitude, c.longitude) << c.text;
        EXPECT_DOUBLE_EQ(location->altitude, c.altitude) << c.text;
        EXPECT_EQ(location->latitudeRef, c.latitudeRef) << c.text;
        EXPECT_EQ(location->longitudeRef, c.longitudeRef) << c.text;
    }
}

TEST(PhotoMetadata, CreationTimesBecomeLocalExifTimes)
{
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(MltPhotoMetadata::exifDateTime("2023-05-01 12:34:56 +0800"), "2023:05:01 04:34:56");
    EXPECT_EQ(MltPhotoMetadata::exifDateTime("2023-12-31 23:30:00 -0130"), "2024:01:01 01:00:00");
    EXPECT_EQ(MltPhotoMetadata::exifDateTime("2023-05-01T12:34:56Z"), "");
    EXPECT_EQ(MltPhotoMetadata::exifDateTime(""), "");
}

TEST(PhotoMetadata, NoLocationWritesNoGpsDirectory)
{
    MltPhotoMetadata metadata;
    metadata.make = "Qelt";
    TiffReader tiff(metadata.exifBlock());
    ASSERT_TRUE(tiff.valid());
    const auto ifd0 = tiff.directory(tiff.first());
    EXPECT_EQ(text(ifd0, 0x010F), "Qelt");
    EXPECT_FALSE(ifd0.count(0x8825));
    EXPECT_TRUE(ifd0.count(0x8769));
}

} // namespace
