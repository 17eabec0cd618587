// Recording rendered textures and sound into a movie: the file that comes out, the container and
// its fragments chosen by the extension, the frame grid, pictures before the start, the AAC
// trim, finishing a writer that never started and cancelling.
#include "MovieProbe.h"

#include "MltFramebuffer.h"
#include "MltPixelBuffer.h"
#include "writers/MltMovieWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr auto kFinishLimit = std::chrono::seconds(60);

struct Colour
{
    uint8_t b, g, r;
};

// A GL texture of one colour (kept alive by the framebuffer).
std::shared_ptr<MltFramebuffer> colourTexture(int width, int height, Colour colour)
{
    std::shared_ptr<MltPixelBuffer> pixels = MltPixelBuffer::create(kMltPixelFormat_32BGRA, width, height);
    if (!pixels)
        return nullptr;
    pixels->lockBaseAddress(0);
    for (int y = 0; y < height; ++y) {
        uint8_t *row = pixels->baseAddress() + size_t(y) * pixels->bytesPerRow();
        for (int x = 0; x < width; ++x) {
            row[4 * x] = colour.b;
            row[4 * x + 1] = colour.g;
            row[4 * x + 2] = colour.r;
            row[4 * x + 3] = 255;
        }
    }
    pixels->unlockBaseAddress(0);
    return MltFramebuffer::createWithPixelBuffer(pixels);
}

// Interleaved stereo 16-bit sine samples of one frame's worth, continuing the phase.
std::shared_ptr<MltSampleBuffer> toneBuffer(int64_t firstSample, int count, int rate, TarvoRational pts)
{
    std::vector<int16_t> samples(size_t(count) * 2);
    for (int i = 0; i < count; ++i) {
        const double t = double(firstSample + i) / rate;
        const auto value = int16_t(std::lround(8000.0 * std::sin(2.0 * M_PI * 440.0 * t)));
        samples[2 * size_t(i)] = value;
        samples[2 * size_t(i) + 1] = value;
    }
    return MltSampleBuffer::makePCM(samples.data(), count, rate, 2, pts);
}

bool finishAndWait(MltMovieWriter &writer)
{
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    writer.finishRecordingWithCompletionHandler([done] { done->set_value(); });
    return finished.wait_for(kFinishLimit) == std::future_status::ready;
}

std::string majorBrand(const std::string &path)
{
    const std::string bytes = readFileBytes(path);
    return bytes.size() >= 12 && bytes.compare(4, 4, "ftyp") == 0 ? bytes.substr(8, 4) : std::string();
}

TEST(MovieWriterRecording, TexturesAndSoundMakeAPlayableMovie)
{
    ScratchFolder folder;
    const std::string path = folder.path("recording.mov");
    {
        auto writer = MltMovieWriter::initWithMoviePath(path, MltSize{320, 240}, 30, 2000000);
        ASSERT_NE(writer, nullptr);
        writer->setAudioTrackWithSampleRate(48000, 2);
        writer->startRecording();
        ASSERT_TRUE(writer->isRecording());

        const Colour red{0, 0, 255};
        const Colour green{0, 255, 0};
        auto redTexture = colourTexture(320, 240, red);
        auto greenTexture = colourTexture(320, 240, green);
        ASSERT_TRUE(redTexture && greenTexture);
        constexpr int kFrames = 30;
        constexpr int kSamplesPerFrame = 1600;
        for (int i = 0; i < kFrames; ++i) {
            const unsigned texture = (i % 2 ? greenTexture : redTexture)->texture();
            EXPECT_EQ(writer->processTexture(texture), 0) << "frame " << i;
            writer->processAudioBuffer(toneBuffer(int64_t(i) * kSamplesPerFrame, kSamplesPerFrame, 48000,
                                                  TarvoRational{i, 30}));
        }
        EXPECT_TRUE(tarvo_rational_eq(writer->duration(), TarvoRational{29, 30}));
        ASSERT_TRUE(finishAndWait(*writer));
        EXPECT_FALSE(writer->isRecording());
    }

    const ProbedMovie movie = probeMovie(path);
    ASSERT_TRUE(movie.opened);
    EXPECT_EQ(majorBrand(path), "qt  ");
    EXPECT_EQ(movie.videoCodec, AV_CODEC_ID_H264);
    EXPECT_EQ(movie.width, 320);
    EXPECT_EQ(movie.height, 240);
    EXPECT_EQ(movie.decodedPictures, 30);
    ASSERT_EQ(movie.pictures.size(), 30u);
    for (size_t i = 0; i < movie.pictures.size(); ++i)
        EXPECT_NEAR(movie.pictures[i].time, double(i) / 30.0, 1e-3) << "picture " << i;
    EXPECT_TRUE(movie.hasAudio);
    EXPECT_EQ(movie.audioCodec, AV_CODEC_ID_AAC);
    EXPECT_EQ(movie.sampleRate, 48000);
    EXPECT_EQ(movie.channels, 2);

    // The pictures are the textures' colours (BT.709 video-range luma of red and green).
    const std::vector<YuvSample> samples = samplePictures(path, 2, 160, 120);
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_NEAR(samples[0].y, 63, 8);
    EXPECT_NEAR(samples[1].y, 173, 8);
}

struct FileTypeCase
{
    const char *name;
    const char *brand;
    bool fragmented;
};

class MovieWriterFileTypeTest : public ::testing::TestWithParam<FileTypeCase>
{
};

// A QuickTime movie is written in fragments of one second, which the file itself shows: one
// "moof" box per further second of pictures; an MPEG-4 movie is one movie box and its data.
TEST_P(MovieWriterFileTypeTest, ContainerAndFragmentsFollowTheExtension)
{
    const FileTypeCase &c = GetParam();
    constexpr int kRate = 10;
    constexpr int kSeconds = 4;
    ScratchFolder folder;
    const std::string path = folder.path(c.name);
    auto writer = MltMovieWriter::initWithMoviePath(path, MltSize{64, 64}, kRate, 200000);
    ASSERT_NE(writer, nullptr);
    writer->startRecording();
    auto texture = colourTexture(64, 64, Colour{255, 0, 0});
    ASSERT_NE(texture, nullptr);
    for (int i = 0; i < kRate * kSeconds; ++i)
        ASSERT_EQ(writer->processTexture(texture->texture()), 0) << i;
    ASSERT_TRUE(finishAndWait(*writer));

    EXPECT_EQ(majorBrand(path), c.brand);
    const std::vector<std::string> boxes = topLevelBoxes(path);
    const auto fragments = std::count(boxes.begin(), boxes.end(), "moof");
    if (c.fragmented) {
        EXPECT_EQ(writer->movieFragmentInterval(), 1.0);
        // The first second may travel in the movie box itself.
        EXPECT_GE(fragments, kSeconds - 1);
        EXPECT_LE(fragments, kSeconds + 1);
    } else {
        EXPECT_EQ(writer->movieFragmentInterval(), 0.0);
        EXPECT_EQ(fragments, 0);
    }
    const ProbedMovie movie = probeMovie(path);
    EXPECT_EQ(movie.decodedPictures, kRate * kSeconds);
    EXPECT_NEAR(movie.duration, kSeconds, 0.15);
}

INSTANTIATE_TEST_SUITE_P(Extensions, MovieWriterFileTypeTest,
                         ::testing::Values(FileTypeCase{"a.mov", "qt  ", true}, FileTypeCase{"b.MoV", "qt  ", true},
                                           FileTypeCase{"c.mp4", "isom", false},
                                           FileTypeCase{"d.mov.mp4", "isom", false},
                                           FileTypeCase{"mov", "isom", false}),
                         [](const auto &info) { return std::string(1, info.param.name[0]); });

TEST(MovieWriterRecording, FrameDurationSetsTheRateAndAPictureBeforeTheStartStillAdvancesTheGrid)
{
    ScratchFolder folder;
    const TarvoRational ntsc{1001, 30000};
    auto writer = MltMovieWriter::initWithMoviePath(folder.path("grid.mp4"), MltSize{64, 64}, ntsc, 100000);
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(writer->frameRate(), 30);
    EXPECT_TRUE(tarvo_rational_eq(writer->unitFrameTime(), ntsc));

    auto texture = colourTexture(64, 64, Colour{0, 0, 255});
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(writer->processTexture(texture->texture()), MltMovieWriter::kNoRenderTarget);
    EXPECT_TRUE(tarvo_rational_eq(writer->nextFrameTime(), ntsc));
    EXPECT_EQ(writer->processTexture(texture->texture()), MltMovieWriter::kNoRenderTarget);
    EXPECT_TRUE(tarvo_rational_eq(writer->nextFrameTime(), TarvoRational{1001, 15000}));
    EXPECT_TRUE(tarvo_rational_eq(writer->duration(), TarvoRational{0, 1}));
}

TEST(MovieWriterRecording, OnlyTheFirstSoundBufferOfARecordingIsTrimmed)
{
    ScratchFolder folder;
    MltMovieWriterVideoSettings settings;
    settings.encodingLiveVideo = false; // sound appended on this thread, in order
    auto writer = MltMovieWriter::initWithMoviePath(folder.path("trim.mp4"), MltSize{64, 64}, 30, 100000,
                                                    MltMovieFileType::MPEG4, &settings);
    ASSERT_NE(writer, nullptr);
    EXPECT_FALSE(writer->encodingLiveVideo());
    writer->setHasAudioTrack(true);
    writer->startRecording();
    std::vector<std::shared_ptr<MltSampleBuffer>> buffers;
    int64_t seen = 0;
    writer->setAudioProcessingCallback([&seen](const MltSampleBuffer &, int64_t count) { seen += count; });
    for (int i = 0; i < 3; ++i) {
        buffers.push_back(toneBuffer(int64_t(i) * 1600, 1600, 48000, TarvoRational{i, 30}));
        writer->processAudioBuffer(buffers.back());
    }
    ASSERT_TRUE(finishAndWait(*writer));
    EXPECT_EQ(seen, 3 * 1600);
    ASSERT_TRUE(buffers[0]->trimDurationAtStart.has_value());
    EXPECT_TRUE(tarvo_rational_eq(*buffers[0]->trimDurationAtStart, TarvoRational{1024, 44100}));
    EXPECT_FALSE(buffers[1]->trimDurationAtStart.has_value());
    EXPECT_FALSE(buffers[2]->trimDurationAtStart.has_value());
}

// AAC packets of a tone, made by FFmpeg's own encoder: what a camera stream delivers.
struct EncodedSound
{
    AVCodecParameters *parameters = nullptr;
    std::vector<std::vector<uint8_t>> packets;
    std::vector<int64_t> times; // in samples
    std::vector<int64_t> durations;
    ~EncodedSound() { avcodec_parameters_free(&parameters); }
};

void encodeTone(EncodedSound &sound, int rate, int packets)
{
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    ASSERT_NE(codec, nullptr);
    AVCodecContext *encoder = avcodec_alloc_context3(codec);
    encoder->sample_rate = rate;
    encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    av_channel_layout_default(&encoder->ch_layout, 2);
    encoder->bit_rate = 96000;
    encoder->time_base = AVRational{1, rate};
    encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    ASSERT_EQ(avcodec_open2(encoder, codec, nullptr), 0);
    sound.parameters = avcodec_parameters_alloc();
    avcodec_parameters_from_context(sound.parameters, encoder);
    AVFrame *frame = av_frame_alloc();
    AVPacket *packet = av_packet_alloc();
    auto drain = [&] {
        while (avcodec_receive_packet(encoder, packet) == 0) {
            sound.packets.emplace_back(packet->data, packet->data + packet->size);
            sound.times.push_back(packet->pts);
            sound.durations.push_back(packet->duration);
            av_packet_unref(packet);
        }
    };
    for (int i = 0; i < packets; ++i) {
        frame->nb_samples = encoder->frame_size;
        frame->format = encoder->sample_fmt;
        av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout);
        frame->sample_rate = rate;
        ASSERT_EQ(av_frame_get_buffer(frame, 0), 0);
        for (int c = 0; c < 2; ++c) {
            auto *plane = reinterpret_cast<float *>(frame->data[c]);
            for (int n = 0; n < frame->nb_samples; ++n)
                plane[n] = float(0.3 * std::sin(2.0 * M_PI * 440.0 * double(i * frame->nb_samples + n) / rate));
        }
        frame->pts = int64_t(i) * encoder->frame_size;
        ASSERT_EQ(avcodec_send_frame(encoder, frame), 0);
        av_frame_unref(frame);
        drain();
    }
    avcodec_send_frame(encoder, nullptr);
    drain();
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&encoder);
}

// Compressed sound given a pass-through input reaches the movie as it came, packet for packet
// and byte for byte; only its times move, by the trim of the recording's first buffer.
TEST(MovieWriterRecording, CompressedSoundIsPassedThroughBitExact)
{
    constexpr int kRate = 48000;
    EncodedSound sound;
    encodeTone(sound, kRate, 40);
    ASSERT_GT(sound.packets.size(), 30u);

    ScratchFolder folder;
    const std::string path = folder.path("passthrough.mp4");
    MltMovieWriterVideoSettings settings;
    settings.encodingLiveVideo = false; // appended on this thread, in order
    auto writer = MltMovieWriter::initWithMoviePath(path, MltSize{0, 0}, 30, 0, MltMovieFileType::MPEG4, &settings);
    ASSERT_NE(writer, nullptr);
    writer->setShouldPassthroughAudio(true);
    writer->setSourceAudioFormatHint(sound.parameters);
    ASSERT_TRUE(writer->hasAudioTrack());
    writer->startRecording();
    ASSERT_TRUE(writer->isRecording());
    for (size_t i = 0; i < sound.packets.size(); ++i) {
        auto buffer = std::make_shared<MltSampleBuffer>();
        buffer->compressed = true;
        buffer->data = sound.packets[i];
        buffer->sampleRate = kRate;
        buffer->sampleCount = sound.durations[i];
        buffer->presentationTime = tarvo_rational_make(sound.times[i] - sound.times[0], kRate);
        writer->processAudioBuffer(buffer);
    }
    ASSERT_TRUE(finishAndWait(*writer));

    AVFormatContext *input = nullptr;
    ASSERT_EQ(avformat_open_input(&input, path.c_str(), nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(input, nullptr), 0);
    const int audio = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    ASSERT_GE(audio, 0);
    const AVCodecParameters *parameters = input->streams[audio]->codecpar;
    EXPECT_EQ(parameters->codec_id, AV_CODEC_ID_AAC);
    EXPECT_EQ(parameters->sample_rate, kRate);
    EXPECT_EQ(parameters->ch_layout.nb_channels, 2);
    std::vector<std::vector<uint8_t>> written;
    int64_t firstPts = AV_NOPTS_VALUE;
    AVPacket *packet = av_packet_alloc();
    while (av_read_frame(input, packet) >= 0) {
        if (packet->stream_index == audio) {
            if (firstPts == AV_NOPTS_VALUE)
                firstPts = av_rescale_q(packet->pts, input->streams[audio]->time_base, AVRational{1, kRate});
            written.emplace_back(packet->data, packet->data + packet->size);
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&input);
    ASSERT_EQ(written.size(), sound.packets.size());
    for (size_t i = 0; i < written.size(); ++i)
        EXPECT_EQ(written[i], sound.packets[i]) << "packet " << i;
    // 1024/44100 s at 48000 Hz, rounded to a whole sample: before the movie's start.
    EXPECT_EQ(firstPts, -((1024 * kRate + 44100 / 2) / 44100));
}

TEST(MovieWriterRecording, FinishingAWriterThatNeverStartedCallsTheHandlerAndWritesNothing)
{
    ScratchFolder folder;
    const std::string path = folder.path("never.mp4");
    auto writer = MltMovieWriter::initWithMoviePath(path, MltSize{64, 64}, 30, 100000);
    ASSERT_TRUE(finishAndWait(*writer));
    EXPECT_TRUE(folder.names().empty());
}

TEST(MovieWriterRecording, CancellingLeavesNothingBehind)
{
    ScratchFolder folder;
    const std::string path = folder.path("cancelled.mp4");
    writeFileBytes(path, "old"); // a new recording starts from no file at all
    auto writer = MltMovieWriter::initWithMoviePath(path, MltSize{64, 64}, 30, 100000);
    writer->startRecording();
    auto texture = colourTexture(64, 64, Colour{0, 255, 0});
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(writer->processTexture(texture->texture()), 0);
    writer->cancelRecording();
    EXPECT_FALSE(writer->isRecording());
    writer.reset();
    EXPECT_TRUE(folder.names().empty());
}

} // namespace
