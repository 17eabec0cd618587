#include "XplatProducerParams.h"

#include "MltContextWrapper.h"
#include "ProductName.h"
#include "base/tarvo_log.h"
#include "demux/MltMediaFileInfo.h"
#include "mlt_profile.h"
#include "mlt_properties.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr int kSubtypeVideo = 0x10000;
constexpr int kSubtypeAudio = 0x100;

template <class Format>
std::shared_ptr<Format> defaultFormat(const std::vector<std::shared_ptr<Format>>& formats, int trackId)
{
    std::shared_ptr<Format> chosen;
    for (const auto& format : formats)
        if (format && format->streamIndex == trackId)
            chosen = format;
    return chosen;
}

const char* codecName(int codecId)
{
    return avcodec_get_name(static_cast<AVCodecID>(codecId));
}

void writeAudio(mlt_properties p, const MltMediaFileInfo& info, const MltAudioStreamFormat& audio)
{
    mlt_properties_set_int(p, "meta.media.audio_count", info.audioStreamCount);
    mlt_properties_set_double(p, "meta.media.audio_duration", audio.durationSeconds);
    mlt_properties_set(p, "meta.media.audio_codec", codecName(audio.codecId));
    mlt_properties_set_double(p, "meta.media.audio_sample_rate", audio.sampleRate);
    mlt_properties_set_int(p, "meta.media.audio_channels", audio.channels);
}

void writeVideo(mlt_properties p, mlt_profile profile, const MltMediaFileInfo& info, const MltVideoStreamFormat& video)
{
    const double rate = tarvo_rational_to_double(video.frameRate);
    const int fps = static_cast<int>(rate);
    if (fps != 0)
        mlt_properties_set_int(p, "meta.media.framerate", fps);
    TARVO_LOGE(TARVO_LOG_MODULE_PRODUCER, "++++ set width %d, height %d, rotation %d, length %f, framerate %d\n",
               video.width, video.height, video.rotation, video.durationSeconds, fps);
    mlt_properties_set_int(p, "meta.media.width", video.width);
    mlt_properties_set_int(p, "meta.media.height", video.height);
    mlt_properties_set_int(p, "meta.media.rotate", video.rotation);
    mlt_properties_set_int(p, "_width", video.width);
    mlt_properties_set_int(p, "_height", video.height);
    const MltContextWrapper::Size fitted =
        MltContextWrapper::sizeThatFitsWithinCodecSizeForSize({double(video.width), double(video.height)});
    const bool quarterTurn = video.rotation == 90 || video.rotation == 270;
    mlt_properties_set_int(p, "width", static_cast<int>(quarterTurn ? fitted.height : fitted.width));
    mlt_properties_set_int(p, "height", static_cast<int>(quarterTurn ? fitted.width : fitted.height));
    mlt_properties_set_int(p, "bitdepth", video.bitDepth);
    mlt_properties_set_int(p, "meta.media.color_depth", video.bitDepth);
    const char* codec = codecName(video.codecId);
    mlt_properties_set(p, "codectype", codec);
    mlt_properties_set(p, "meta.media.codec", codec);
    mlt_properties_set(p, "meta.media.video_codec", codec);
    mlt_properties_set_int(p, "meta.media.video_count", info.videoStreamCount);
    mlt_properties_set_double(p, "meta.media.fps", rate);
    mlt_properties_set_double(p, "meta.media.frame_rate_num", profile != nullptr ? profile->frame_rate_num : 0);
    mlt_properties_set_double(p, "meta.media.frame_rate_den", profile != nullptr ? profile->frame_rate_den : 0);
    mlt_properties_set_int(p, "sidedata.spherical", info.hasSphericalData ? 1 : 0);
    mlt_properties_set(p, "meta.media.scale", video.properties.GetString("meta.media.scale").c_str());
    mlt_properties_set_double(p, "meta.media.video_duration", video.durationSeconds);
}

void writeLength(mlt_properties p, mlt_profile profile, double seconds)
{
    const mlt_position length = mlt_profile_position_for_time(profile, seconds);
    if (mlt_properties_get_int(p, "_length_computed") != 0 || length == 0)
        return;
    mlt_properties_set_position(p, "out", length - 1);
    mlt_properties_set_position(p, "length", length);
    mlt_properties_set_position(p, "_length", length);
    mlt_properties_set_position(p, "segments_length", length);
    mlt_properties_set_position(p, "frame_count", length);
    mlt_properties_set_int(p, "_length_computed", 1);
}

void writeTags(mlt_properties p, const MltMediaFileInfo& info, int inputType)
{
    const int dbpm = XplatProducerParams::tag(info, "dbpm");
    const int dbcm = XplatProducerParams::tag(info, "dbcm");
    const int dbpa = XplatProducerParams::tag(info, "dbpa");
    mlt_properties_set_int(p, "dbpm", dbpm);
    mlt_properties_set_int(p, "dbcm", dbcm);
    mlt_properties_set_int(p, "dbpa", dbpa);
    mlt_properties_set_int(p, "input_type", inputType);
    mlt_properties_set_int(p, "meta.media.media_type", dbpm);
    mlt_properties_set_int(p, "meta.media.color_mode", dbcm);
    mlt_properties_set_int(p, "meta.media.lapse_ratio", dbpa);
    for (const char* key : {"meta.media.model", "meta.media.make", "meta.media.creationTime", "meta.media.location",
                            "meta.media.fsid"})
        mlt_properties_set(p, key, info.properties.GetString(key).c_str());
    mlt_properties_set_int(p, "meta.media.gpid", static_cast<int>(info.properties.GetInt("meta.media.gpid")));
}

} // namespace

int XplatProducerParams::write(mlt_properties p, mlt_profile profile, const MltMediaFileInfo& info, int inputType)
{
    const bool hasVideo = !info.videoFormats.empty();
    const bool hasAudio = !info.audioFormats.empty();
    mlt_properties_set_int(p, "producer_subtype", (hasVideo ? kSubtypeVideo : 0) | (hasAudio ? kSubtypeAudio : 0));
    if (!hasVideo && !hasAudio)
        return kNoStreams;

    std::shared_ptr<MltAudioStreamFormat> audio;
    if (hasAudio) {
        audio = defaultFormat(info.audioFormats, info.defaultAudioTrackId);
        if (!audio)
            return kNoStreams;
        writeAudio(p, info, *audio);
    }
    std::shared_ptr<MltVideoStreamFormat> video;
    if (hasVideo) {
        video = defaultFormat(info.videoFormats, info.defaultVideoTrackId);
        if (!video || video->width <= 0 || video->height <= 0 || !(video->durationSeconds > 0))
            return kNoStreams;
        writeVideo(p, profile, info, *video);
    }
    writeLength(p, profile, video ? video->durationSeconds : audio->durationSeconds);
    writeTags(p, info, inputType);
    return 0;
}

int XplatProducerParams::panoramaInputType(int dbpm, bool twoStreams)
{
    if (dbpm == 0)
        return 0;
    const bool wide = dbpm == 25 || dbpm == 27;
    if (twoStreams)
        return wide ? 4 : 2;
    return wide ? 3 : 1;
}

bool XplatProducerParams::isPanoramaModel(const char* model)
{
    return model != nullptr && model[0] != '\0' && ProductName::isPanoramaProduct(model);
}

int XplatProducerParams::metadataWindow(double fps)
{
    const int window = static_cast<int>(std::ceil(fps / 30.0) * 30 * 4);
    return std::max(window, 120);
}

int XplatProducerParams::tag(const MltMediaFileInfo& info, const char* key)
{
    return static_cast<int>(info.properties.GetInt(key));
}
