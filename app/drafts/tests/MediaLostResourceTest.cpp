// The placeholder files of lost media, read back with the FFmpeg libraries.

#include "Finder.h"
#include "MediaLostResource.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

constexpr int kSampleRate = 48000;
constexpr double kSeconds = 600.0;

// What FFmpeg finds in an audio file.
struct AudioContent
{
    std::string error;
    AVCodecID codec = AV_CODEC_ID_NONE;
    int sampleRate = 0;
    int channels = 0;
    double containerSeconds = 0;
    int64_t samples = 0; // per channel, after decoding
    bool allZero = true;
};

// Only planar float is checked sample by sample: the format FFmpeg's AAC decoder gives.
bool frameIsSilent(const AVFrame *frame)
{
    if (frame->format != AV_SAMPLE_FMT_FLTP) {
        return false;
    }
    for (int channel = 0; channel < frame->ch_layout.nb_channels; ++channel) {
        const auto *samples = reinterpret_cast<const float *>(frame->extended_data[channel]);
        for (int i = 0; i < frame->nb_samples; ++i) {
            if (samples[i] != 0.0f) {
                return false;
            }
        }
    }
    return true;
}

AudioContent decodeAudio(const QString &path)
{
    AudioContent content;
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) != 0) {
        content.error = "cannot open";
        return content;
    }
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext *)> formatGuard(format, [](AVFormatContext *f) {
        avformat_close_input(&f);
    });
    const AVCodec *decoder = nullptr;
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (stream < 0 || decoder == nullptr) {
        content.error = "no audio stream";
        return content;
    }
    const AVCodecParameters *parameters = format->streams[stream]->codecpar;
    content.codec = parameters->codec_id;
    content.sampleRate = parameters->sample_rate;
    content.channels = parameters->ch_layout.nb_channels;
    content.containerSeconds = double(format->duration) / AV_TIME_BASE;

    std::unique_ptr<AVCodecContext, void (*)(AVCodecContext *)> codec(avcodec_alloc_context3(decoder),
                                                                       [](AVCodecContext *c) { avcodec_free_context(&c); });
    std::unique_ptr<AVPacket, void (*)(AVPacket *)> packet(av_packet_alloc(), [](AVPacket *p) { av_packet_free(&p); });
    std::unique_ptr<AVFrame, void (*)(AVFrame *)> frame(av_frame_alloc(), [](AVFrame *f) { av_frame_free(&f); });
    if (avcodec_parameters_to_context(codec.get(), parameters) < 0 || avcodec_open2(codec.get(), decoder, nullptr) < 0) {
        content.error = "cannot open the decoder";
        return content;
    }
    auto drain = [&] {
        while (avcodec_receive_frame(codec.get(), frame.get()) == 0) {
            content.samples += frame->nb_samples;
            content.allZero = content.allZero && frameIsSilent(frame.get());
        }
    };
    while (av_read_frame(format, packet.get()) == 0) {
        if (packet->stream_index == stream && avcodec_send_packet(codec.get(), packet.get()) == 0) {
            drain();
        }
        av_packet_unref(packet.get());
    }
    avcodec_send_packet(codec.get(), nullptr);
    drain();
    return content;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString copyPath()
{
    return Finder::path(Finder::Resources, true) + QStringLiteral("/silent_audio.m4a");
}

TEST(MediaLostResourceTest, ALostAudioClipPlaysTenMinutesOfSilentAac)
{
    const QString path = MediaLostResource::getFragmentLostTipFile(MediaLostResource::SilentAudio);
    ASSERT_EQ(path, copyPath());
    const AudioContent content = decodeAudio(path);
    ASSERT_EQ(content.error, "");
    EXPECT_EQ(content.codec, AV_CODEC_ID_AAC);
    EXPECT_EQ(content.sampleRate, kSampleRate);
    EXPECT_EQ(content.channels, 2);
    EXPECT_NEAR(content.containerSeconds, kSeconds, 0.05);
    // The encoder's priming and padding may add up to a frame of 1024 samples at either end.
    EXPECT_NEAR(double(content.samples), kSeconds * kSampleRate, 2048.0);
    EXPECT_TRUE(content.allZero);
}

TEST(MediaLostResourceTest, TheCopyIsWrittenOnceAndRewrittenWhenItDiffers)
{
    const QString path = MediaLostResource::getFragmentLostTipFile(MediaLostResource::SilentAudio);
    ASSERT_FALSE(path.isEmpty());
    const QByteArray bytes = readFile(path);
    ASSERT_FALSE(bytes.isEmpty());

    // A copy with the same bytes is used as it is: its time stays in the past.
    const QDateTime past = QDateTime::currentDateTime().addDays(-2);
    {
        QFile copy(path);
        ASSERT_TRUE(copy.open(QIODevice::ReadWrite));
        ASSERT_TRUE(copy.setFileTime(past, QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(MediaLostResource::getFragmentLostTipFile(MediaLostResource::SilentAudio), path);
    EXPECT_LT(QFileInfo(path).lastModified(), past.addSecs(1));

    // A cut copy is written again whole.
    ASSERT_TRUE(QFile::resize(path, bytes.size() / 2));
    EXPECT_EQ(MediaLostResource::getFragmentLostTipFile(MediaLostResource::SilentAudio), path);
    EXPECT_EQ(readFile(path), bytes);
}

TEST(MediaLostResourceTest, WithoutAFileToProvideThePathIsEmpty)
{
    // Kinds whose picture is not bundled, and values outside the table.
    for (int kind : {0, 1, 3, 4, 5, 6, -1}) {
        EXPECT_EQ(MediaLostResource::getFragmentLostTipFile(MediaLostResource::LostTipType(kind)), QString()) << kind;
    }
    // A folder where the copy belongs cannot be replaced by it.
    QFile::remove(copyPath());
    ASSERT_TRUE(QDir().mkpath(copyPath() + QStringLiteral("/inside")));
    EXPECT_EQ(MediaLostResource::getFragmentLostTipFile(MediaLostResource::SilentAudio), QString());
    ASSERT_TRUE(QDir(copyPath()).removeRecursively());
}

} // namespace
