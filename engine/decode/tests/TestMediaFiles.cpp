#include "TestMediaFiles.h"

#include "FFmpegDeleters.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <cmath>
#include <cstdio>
#include <fstream>

using ffmpeg::FormatContextPtr;
using ffmpeg::PacketPtr;

namespace {

void putLittleEndian(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

std::string describe(const std::string& what, int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return what + ": " + text;
}

std::string writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file.good() ? std::string() : "cannot write " + path;
}

void applyOptions(AVStream* stream, const TestCopyOptions& options, AVFormatContext* out)
{
    AVCodecParameters* par = stream->codecpar;
    if (par->codec_type == AVMEDIA_TYPE_DATA && par->codec_tag != 0) {
        // The MOV muxer writes a sample entry of its own tag only for subtitle tracks.
        par->codec_type = AVMEDIA_TYPE_SUBTITLE;
        par->codec_id = AV_CODEC_ID_MOV_TEXT;
        out->strict_std_compliance = FF_COMPLIANCE_UNOFFICIAL;
        return;
    }
    par->codec_tag = 0;
    if (par->codec_type != AVMEDIA_TYPE_VIDEO)
        return;
    if (options.colorPrimaries >= 0)
        par->color_primaries = static_cast<AVColorPrimaries>(options.colorPrimaries);
    if (options.colorTransfer >= 0)
        par->color_trc = static_cast<AVColorTransferCharacteristic>(options.colorTransfer);
    if (options.colorSpace >= 0)
        par->color_space = static_cast<AVColorSpace>(options.colorSpace);
}

} // namespace

std::string TestMediaFiles::writeToneWav(const std::string& path, int sampleRate, int channels,
                                         const std::vector<ToneSegment>& segments)
{
    std::string samples;
    int64_t index = 0;
    for (const ToneSegment& segment : segments) {
        const auto count = static_cast<int64_t>(std::lround(segment.seconds * sampleRate));
        for (int64_t i = 0; i < count; ++i, ++index) {
            const double phase = 2 * M_PI * 440.0 * static_cast<double>(index) / sampleRate;
            const auto value = static_cast<int16_t>(std::lround(segment.amplitude * std::sin(phase)));
            for (int c = 0; c < channels; ++c)
                putLittleEndian(samples, static_cast<uint16_t>(value), 2);
        }
    }
    std::string bytes = "RIFF";
    putLittleEndian(bytes, static_cast<uint32_t>(36 + samples.size()), 4);
    bytes += "WAVEfmt ";
    putLittleEndian(bytes, 16, 4);
    putLittleEndian(bytes, 1, 2); // PCM
    putLittleEndian(bytes, static_cast<uint32_t>(channels), 2);
    putLittleEndian(bytes, static_cast<uint32_t>(sampleRate), 4);
    putLittleEndian(bytes, static_cast<uint32_t>(sampleRate * channels * 2), 4);
    putLittleEndian(bytes, static_cast<uint32_t>(channels * 2), 2);
    putLittleEndian(bytes, 16, 2);
    bytes += "data";
    putLittleEndian(bytes, static_cast<uint32_t>(samples.size()), 4);
    return writeFile(path, bytes + samples);
}

std::string TestMediaFiles::writeFlatY4m(const std::string& path, int width, int height, int frameRate,
                                         const std::vector<YuvColour>& frames)
{
    std::string bytes = "YUV4MPEG2 W" + std::to_string(width) + " H" + std::to_string(height) + " F" +
                        std::to_string(frameRate) + ":1 Ip A1:1 C420mpeg2\n";
    const size_t luma = static_cast<size_t>(width) * height;
    for (const YuvColour& colour : frames) {
        bytes += "FRAME\n";
        bytes.append(luma, static_cast<char>(colour.y));
        bytes.append(luma / 4, static_cast<char>(colour.u));
        bytes.append(luma / 4, static_cast<char>(colour.v));
    }
    return writeFile(path, bytes);
}

std::string TestMediaFiles::copyClip(const std::string& src, const std::string& dst, const TestCopyOptions& options)
{
    AVFormatContext* rawIn = nullptr;
    int ret = avformat_open_input(&rawIn, src.c_str(), nullptr, nullptr);
    if (ret < 0)
        return describe("avformat_open_input", ret);
    FormatContextPtr in(rawIn);
    if ((ret = avformat_find_stream_info(in.get(), nullptr)) < 0)
        return describe("avformat_find_stream_info", ret);
    AVFormatContext* rawOut = nullptr;
    if ((ret = avformat_alloc_output_context2(&rawOut, nullptr, nullptr, dst.c_str())) < 0)
        return describe("avformat_alloc_output_context2", ret);
    FormatContextPtr out(rawOut);
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        AVStream* stream = avformat_new_stream(out.get(), nullptr);
        if (!stream || avcodec_parameters_copy(stream->codecpar, in->streams[i]->codecpar) < 0)
            return "cannot add a stream";
        stream->time_base = in->streams[i]->time_base;
        applyOptions(stream, options, out.get());
    }
    for (const auto& [key, value] : options.tags)
        av_dict_set(&out->metadata, key.c_str(), value.c_str(), 0);
    // Only the MP4 family has the flag; elsewhere tags keep their names anyway.
    av_opt_set(out.get(), "movflags", "use_metadata_tags", AV_OPT_SEARCH_CHILDREN);
    if ((ret = avio_open(&out->pb, dst.c_str(), AVIO_FLAG_WRITE)) < 0)
        return describe("avio_open", ret);
    if ((ret = avformat_write_header(out.get(), nullptr)) < 0)
        return describe("avformat_write_header", ret);
    PacketPtr packet(av_packet_alloc());
    while (av_read_frame(in.get(), packet.get()) == 0) {
        const int idx = packet->stream_index;
        av_packet_rescale_ts(packet.get(), in->streams[idx]->time_base, out->streams[idx]->time_base);
        packet->pos = -1;
        if ((ret = av_interleaved_write_frame(out.get(), packet.get())) < 0)
            return describe("av_interleaved_write_frame", ret);
    }
    if ((ret = av_write_trailer(out.get())) < 0)
        return describe("av_write_trailer", ret);
    return {};
}
