// Reads back what an export wrote, with libavformat and libavcodec: tracks, codec, size,
// colour tags, every picture's time and key flag, the sound's layout, the duration, and how
// many pictures decode, the colour of a point of the first pictures. Also a scratch folder for
// the movies of one test.
#ifndef PLATFORM_TESTS_MOVIE_PROBE_H
#define PLATFORM_TESTS_MOVIE_PROBE_H

#include "MP4BoxFile.h"
#include "MP4BoxFileStream.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

struct ProbedPicture
{
    double time = 0; // seconds
    bool key = false;
};

struct ProbedMovie
{
    bool opened = false;
    std::string formatName;
    double duration = 0; // seconds
    bool hasVideo = false;
    AVCodecID videoCodec = AV_CODEC_ID_NONE;
    uint32_t videoTag = 0;
    int width = 0;
    int height = 0;
    AVPixelFormat pixelFormat = AV_PIX_FMT_NONE;
    AVColorPrimaries primaries = AVCOL_PRI_UNSPECIFIED;
    AVColorTransferCharacteristic transfer = AVCOL_TRC_UNSPECIFIED;
    AVColorSpace matrix = AVCOL_SPC_UNSPECIFIED;
    // The video track's display matrix as FFmpeg reads it: the counter-clockwise rotation in
    // degrees it asks of players.
    bool hasDisplayMatrix = false;
    double displayRotation = 0;
    std::vector<ProbedPicture> pictures; // presentation order
    int decodedPictures = 0;
    bool hasAudio = false;
    AVCodecID audioCodec = AV_CODEC_ID_NONE;
    int sampleRate = 0;
    int channels = 0;
};

inline int decodeAll(AVFormatContext *input, int streamIndex)
{
    const AVStream *stream = input->streams[streamIndex];
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext *decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!decoder || avcodec_parameters_to_context(decoder, stream->codecpar) < 0 ||
        avcodec_open2(decoder, codec, nullptr) < 0) {
        avcodec_free_context(&decoder);
        return -1;
    }
    int decoded = 0;
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    av_seek_frame(input, streamIndex, 0, AVSEEK_FLAG_BACKWARD);
    auto drain = [&] {
        while (avcodec_receive_frame(decoder, frame) >= 0) {
            ++decoded;
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(input, packet) >= 0) {
        if (packet->stream_index == streamIndex && avcodec_send_packet(decoder, packet) >= 0)
            drain();
        av_packet_unref(packet);
    }
    avcodec_send_packet(decoder, nullptr);
    drain();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    return decoded;
}

inline ProbedMovie probeMovie(const std::string &path)
{
    ProbedMovie movie;
    AVFormatContext *input = nullptr;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0)
        return movie;
    if (avformat_find_stream_info(input, nullptr) < 0) {
        avformat_close_input(&input);
        return movie;
    }
    movie.opened = true;
    movie.formatName = input->iformat->name;
    movie.duration = input->duration > 0 ? double(input->duration) / AV_TIME_BASE : 0;
    const int video = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int audio = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (video >= 0) {
        const AVCodecParameters *parameters = input->streams[video]->codecpar;
        movie.hasVideo = true;
        movie.videoCodec = parameters->codec_id;
        movie.videoTag = parameters->codec_tag;
        movie.width = parameters->width;
        movie.height = parameters->height;
        movie.pixelFormat = AVPixelFormat(parameters->format);
        movie.primaries = parameters->color_primaries;
        movie.transfer = parameters->color_trc;
        movie.matrix = parameters->color_space;
        size_t size = 0;
        const uint8_t *matrix = av_stream_get_side_data(input->streams[video], AV_PKT_DATA_DISPLAYMATRIX, &size);
        if (matrix && size >= 9 * sizeof(int32_t)) {
            movie.hasDisplayMatrix = true;
            movie.displayRotation = av_display_rotation_get(reinterpret_cast<const int32_t *>(matrix));
        }
    }
    if (audio >= 0) {
        const AVCodecParameters *parameters = input->streams[audio]->codecpar;
        movie.hasAudio = true;
        movie.audioCodec = parameters->codec_id;
        movie.sampleRate = parameters->sample_rate;
        movie.channels = parameters->ch_layout.nb_channels;
    }
    AVPacket *packet = av_packet_alloc();
    while (video >= 0 && av_read_frame(input, packet) >= 0) {
        if (packet->stream_index == video) {
            const AVRational timeBase = input->streams[video]->time_base;
            movie.pictures.push_back({double(packet->pts) * av_q2d(timeBase), (packet->flags & AV_PKT_FLAG_KEY) != 0});
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    std::sort(movie.pictures.begin(), movie.pictures.end(),
              [](const ProbedPicture &a, const ProbedPicture &b) { return a.time < b.time; });
    if (video >= 0)
        movie.decodedPictures = decodeAll(input, video);
    avformat_close_input(&input);
    return movie;
}

inline std::string readFileBytes(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline void writeFileBytes(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The top-level box types of a movie, read with the engine's box reader.
inline std::vector<std::string> topLevelBoxes(const std::string &path)
{
    auto stream = std::make_shared<Mlt::MP4BoxFileStream>(path, Mlt::MP4BoxFileStream::kReadMode);
    Mlt::MP4BoxFile root;
    root.Parse(stream);
    std::vector<std::string> types;
    for (const auto &box : root.GetSubBoxes())
        types.push_back(box->GetType());
    return types;
}

// Box types found anywhere in the file (a byte search, enough for the few boxes asked about).
inline bool containsBytes(const std::string &haystack, const std::string &needle)
{
    return haystack.find(needle) != std::string::npos;
}

class ScratchFolder
{
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qelt-export-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            root_ = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        if (!root_.empty())
            std::filesystem::remove_all(root_, ignored);
    }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    std::string path(const std::string &name) const { return root_ + "/" + name; }
    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        for (const auto &entry : std::filesystem::directory_iterator(root_))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }

private:
    std::string root_;
};

struct YuvSample
{
    int y = -1, u = -1, v = -1;
};

struct ProbeFrameFree
{
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
using ProbedFrame = std::unique_ptr<AVFrame, ProbeFrameFree>;

// Every picture of the movie's video, decoded by FFmpeg, in presentation order.
inline std::vector<ProbedFrame> decodePictures(const std::string &path)
{
    std::vector<ProbedFrame> pictures;
    AVFormatContext *input = nullptr;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0)
        return pictures;
    avformat_find_stream_info(input, nullptr);
    const int video = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec *codec = video >= 0 ? avcodec_find_decoder(input->streams[video]->codecpar->codec_id) : nullptr;
    AVCodecContext *decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (decoder && avcodec_parameters_to_context(decoder, input->streams[video]->codecpar) >= 0 &&
        avcodec_open2(decoder, codec, nullptr) >= 0) {
        AVPacket *packet = av_packet_alloc();
        auto take = [&] {
            for (ProbedFrame frame(av_frame_alloc()); avcodec_receive_frame(decoder, frame.get()) == 0;
                 frame.reset(av_frame_alloc()))
                pictures.push_back(std::move(frame));
        };
        while (av_read_frame(input, packet) >= 0) {
            if (packet->stream_index == video && avcodec_send_packet(decoder, packet) >= 0)
                take();
            av_packet_unref(packet);
        }
        avcodec_send_packet(decoder, nullptr);
        take();
        av_packet_free(&packet);
    }
    avcodec_free_context(&decoder);
    avformat_close_input(&input);
    return pictures;
}

// The Y'CbCr values at (x, y) of the first count pictures of an 8-bit 4:2:0 movie.
inline std::vector<YuvSample> samplePictures(const std::string &path, int count, int x, int y)
{
    std::vector<YuvSample> samples;
    for (const ProbedFrame &frame : decodePictures(path)) {
        if (int(samples.size()) == count)
            break;
        samples.push_back({frame->data[0][y * frame->linesize[0] + x],
                           frame->data[1][(y / 2) * frame->linesize[1] + x / 2],
                           frame->data[2][(y / 2) * frame->linesize[2] + x / 2]});
    }
    return samples;
}

#endif
