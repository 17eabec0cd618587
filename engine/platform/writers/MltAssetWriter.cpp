#include "MltAssetWriter.h"

#include "base/PlatformUtils.h"
#include "base/tarvo_log.h"

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

std::string ffmpegText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

double seconds(int64_t value, AVRational timeBase)
{
    return value == AV_NOPTS_VALUE ? 0.0 : double(value) * av_q2d(timeBase);
}

} // namespace

MltAssetWriter::MltAssetWriter(std::string target, MltMovieFileType fileType)
    : target_(std::move(target)), fileType_(fileType)
{
}

MltAssetWriter::~MltAssetWriter()
{
    std::lock_guard<std::mutex> lock(lock_);
    if (status_ == MltAssetWriterStatus::Writing)
        status_ = MltAssetWriterStatus::Cancelled;
    closeLocked(false);
    avcodec_parameters_free(&videoParameters_);
    avcodec_parameters_free(&audioParameters_);
}

bool MltAssetWriter::addVideoInput(const AVCodecParameters *parameters, AVRational timeBase, int64_t frameDuration)
{
    std::lock_guard<std::mutex> lock(lock_);
    if (status_ != MltAssetWriterStatus::Unknown || videoParameters_ || !parameters)
        return false;
    videoParameters_ = avcodec_parameters_alloc();
    if (!videoParameters_ || avcodec_parameters_copy(videoParameters_, parameters) < 0) {
        avcodec_parameters_free(&videoParameters_);
        return false;
    }
    videoTimeBase_ = timeBase;
    videoFrameDuration_ = frameDuration;
    return true;
}

bool MltAssetWriter::addAudioInput(int sampleRate, int channels, int64_t bitRate)
{
    std::lock_guard<std::mutex> lock(lock_);
    if (status_ != MltAssetWriterStatus::Unknown || audioEncoder_ || audioParameters_)
        return false;
    audioEncoder_ = MltAacEncoder::create(sampleRate, channels, bitRate);
    return audioEncoder_ != nullptr;
}

bool MltAssetWriter::addAudioPassthroughInput(const AVCodecParameters *formatHint)
{
    std::lock_guard<std::mutex> lock(lock_);
    if (status_ != MltAssetWriterStatus::Unknown || audioEncoder_ || audioParameters_ || !formatHint ||
        formatHint->sample_rate <= 0)
        return false;
    audioParameters_ = avcodec_parameters_alloc();
    if (!audioParameters_ || avcodec_parameters_copy(audioParameters_, formatHint) < 0) {
        avcodec_parameters_free(&audioParameters_);
        return false;
    }
    audioParameters_->codec_tag = 0; // the muxer's own tag for the codec
    return true;
}

void MltAssetWriter::setMetadata(const std::string &key, const std::string &value)
{
    std::lock_guard<std::mutex> lock(lock_);
    metadata_[key] = value;
}

void MltAssetWriter::setTransform(const ZKAffineTransform &transform)
{
    std::lock_guard<std::mutex> lock(lock_);
    if (status_ == MltAssetWriterStatus::Unknown)
        transform_ = transform;
}

ZKAffineTransform MltAssetWriter::transform() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return transform_;
}

void MltAssetWriter::setMovieFragmentInterval(double seconds)
{
    std::lock_guard<std::mutex> lock(lock_);
    if (status_ == MltAssetWriterStatus::Unknown)
        movieFragmentInterval_ = std::max(seconds, 0.0);
}

double MltAssetWriter::movieFragmentInterval() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return movieFragmentInterval_;
}

bool MltAssetWriter::failLocked(int code, const std::string &description)
{
    TARVO_LOGE(TARVO_LOG_MODULE_MUX, "movie %s: %s\n", target_.c_str(), description.c_str());
    if (errorCode_ == 0) {
        errorCode_ = code ? code : AVERROR(EIO);
        error_ = description;
    }
    status_ = MltAssetWriterStatus::Failed;
    closeLocked(false);
    return false;
}

void MltAssetWriter::closeLocked(bool keep)
{
    if (output_) {
        if (output_->pb)
            avio_closep(&output_->pb);
        avformat_free_context(output_);
        output_ = nullptr;
    }
    video_.stream = nullptr;
    audio_.stream = nullptr;
    if (!keep && !temporary_.empty())
        std::remove(temporary_.c_str());
    temporary_.clear();
}

bool MltAssetWriter::startWriting()
{
    std::lock_guard<std::mutex> lock(lock_);
    if (status_ != MltAssetWriterStatus::Unknown)
        return status_ == MltAssetWriterStatus::Writing;
    // A name of its own beside the target: the rename at the end stays on one file system, and
    // the finished movie has the mode of any file the user creates.
    std::string name;
    const int fd = tarvo::CreateSiblingFile(target_, name);
    if (fd < 0)
        return failLocked(AVERROR(errno), "cannot create a file beside " + target_ + ": " + std::strerror(errno));
    close(fd);
    temporary_ = name;

    const char *format = fileType_ == MltMovieFileType::QuickTimeMovie ? "mov" : "mp4";
    int status = avformat_alloc_output_context2(&output_, nullptr, format, temporary_.c_str());
    if (status < 0 || !output_)
        return failLocked(status, "cannot make a " + std::string(format) + " movie: " + ffmpegText(status));
    if (videoParameters_) {
        video_.stream = avformat_new_stream(output_, nullptr);
        if (!video_.stream || avcodec_parameters_copy(video_.stream->codecpar, videoParameters_) < 0)
            return failLocked(AVERROR(ENOMEM), "cannot add the video track");
        video_.stream->codecpar->codec_tag = videoParameters_->codec_id == AV_CODEC_ID_HEVC
                                                 ? MKTAG('h', 'v', 'c', '1')
                                                 : MKTAG('a', 'v', 'c', '1');
        video_.stream->time_base = videoTimeBase_;
        video_.inputTimeBase = videoTimeBase_;
        // The muxer writes the stream's display matrix into the track header.
        if (!transform_.isIdentity()) {
            auto *matrix = reinterpret_cast<int32_t *>(
                av_stream_new_side_data(video_.stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
            if (!matrix)
                return failLocked(AVERROR(ENOMEM), "cannot set the video track's transform");
            transform_.toDisplayMatrix(matrix);
        }
    }
    if (audioEncoder_ || audioParameters_) {
        audio_.stream = avformat_new_stream(output_, nullptr);
        const int copied = !audio_.stream ? AVERROR(ENOMEM)
                           : audioEncoder_ ? avcodec_parameters_from_context(audio_.stream->codecpar,
                                                                             audioEncoder_->context())
                                           : avcodec_parameters_copy(audio_.stream->codecpar, audioParameters_);
        if (copied < 0)
            return failLocked(AVERROR(ENOMEM), "cannot add the sound track");
        audio_.stream->time_base = AVRational{1, audio_.stream->codecpar->sample_rate};
        audio_.inputTimeBase = audio_.stream->time_base;
    }
    for (const auto &[key, value] : metadata_)
        av_dict_set(&output_->metadata, key.c_str(), value.c_str(), 0);

    if ((status = avio_open(&output_->pb, temporary_.c_str(), AVIO_FLAG_WRITE)) < 0)
        return failLocked(status, "cannot open " + temporary_ + ": " + ffmpegText(status));
    AVDictionary *options = nullptr;
    if (!metadata_.empty())
        av_dict_set(&options, "movflags", "+use_metadata_tags", AV_DICT_APPEND);
    // The muxer cuts a fragment once it holds this much media. The movie box waits for the first
    // fragment, so that it can carry the edit lists that start pictures delayed by reordering and
    // primed sound at zero together, as in an unfragmented movie. Each fragment addresses its
    // samples relative to itself and no index of fragment positions is written, so the movie box
    // can grow later (spherical metadata, the live-photo track) with the fragments moving along.
    if (movieFragmentInterval_ > 0) {
        av_dict_set_int(&options, "frag_duration", int64_t(std::llround(movieFragmentInterval_ * 1e6)), 0);
        av_dict_set(&options, "movflags", "+delay_moov+omit_tfhd_offset+skip_trailer", AV_DICT_APPEND);
    }
    status = avformat_write_header(output_, &options);
    av_dict_free(&options);
    if (status < 0)
        return failLocked(status, "cannot write the movie header: " + ffmpegText(status));
    status_ = MltAssetWriterStatus::Writing;
    return true;
}

bool MltAssetWriter::writeLocked(AVPacket *packet, Track &track)
{
    if (status_ != MltAssetWriterStatus::Writing || !track.stream)
        return false;
    av_packet_rescale_ts(packet, track.inputTimeBase, track.stream->time_base);
    packet->stream_index = track.stream->index;
    const int64_t start = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    track.end = std::max(track.end, seconds(start + packet->duration, track.stream->time_base));
    const int status = av_interleaved_write_frame(output_, packet);
    if (status < 0)
        return failLocked(status, "cannot write a sample: " + ffmpegText(status));
    return true;
}

bool MltAssetWriter::appendVideo(const AVPacket *sample)
{
    std::lock_guard<std::mutex> lock(lock_);
    if (!sample || video_.finished)
        return false;
    AVPacket *packet = av_packet_clone(sample);
    if (!packet)
        return false;
    if (packet->duration <= 0)
        packet->duration = videoFrameDuration_;
    const bool written = writeLocked(packet, video_);
    av_packet_free(&packet);
    return written;
}

bool MltAssetWriter::appendAudio(const int16_t *samples, int count)
{
    std::lock_guard<std::mutex> lock(lock_);
    if (status_ != MltAssetWriterStatus::Writing || !audio_.stream || audio_.finished || !audioEncoder_)
        return false;
    const int status =
        audioEncoder_->encode(samples, count, [this](AVPacket *packet) { return writeLocked(packet, audio_); });
    if (status < 0 && status_ == MltAssetWriterStatus::Writing)
        return failLocked(status, "cannot encode the sound: " + ffmpegText(status));
    return status_ == MltAssetWriterStatus::Writing;
}

bool MltAssetWriter::appendAudioPacket(const AVPacket *packet)
{
    std::lock_guard<std::mutex> lock(lock_);
    if (!packet || !audioParameters_ || audio_.finished)
        return false;
    AVPacket *copy = av_packet_clone(packet);
    if (!copy)
        return false;
    const bool written = writeLocked(copy, audio_);
    av_packet_free(&copy);
    return written;
}

const MltAssetWriter::Track *MltAssetWriter::trackOf(MltAssetWriterInput input) const
{
    return input == MltAssetWriterInput::Video ? &video_ : &audio_;
}

MltAssetWriter::Track *MltAssetWriter::trackOf(MltAssetWriterInput input)
{
    return input == MltAssetWriterInput::Video ? &video_ : &audio_;
}

bool MltAssetWriter::isReadyForMoreMediaData(MltAssetWriterInput input) const
{
    std::lock_guard<std::mutex> lock(lock_);
    const Track *mine = trackOf(input);
    const Track *other = trackOf(input == MltAssetWriterInput::Video ? MltAssetWriterInput::Audio
                                                                     : MltAssetWriterInput::Video);
    if (status_ != MltAssetWriterStatus::Writing || !mine->stream || mine->finished)
        return false;
    return !other->stream || other->finished || mine->end - other->end <= kMaxInputLead;
}

void MltAssetWriter::finishAudioLocked()
{
    if (!audio_.stream || audio_.finished)
        return;
    audio_.finished = true;
    if (!audioEncoder_)
        return; // a pass-through input holds nothing back
    const int status = audioEncoder_->flush([this](AVPacket *packet) { return writeLocked(packet, audio_); });
    if (status < 0 && status_ == MltAssetWriterStatus::Writing)
        failLocked(status, "cannot complete the sound: " + ffmpegText(status));
}

void MltAssetWriter::markAsFinished(MltAssetWriterInput input)
{
    std::lock_guard<std::mutex> lock(lock_);
    if (status_ != MltAssetWriterStatus::Writing)
        return;
    if (input == MltAssetWriterInput::Audio)
        finishAudioLocked();
    else
        video_.finished = true;
}

bool MltAssetWriter::finishWriting(const std::function<bool(const std::string &path)> &beforeCommit)
{
    std::lock_guard<std::mutex> lock(lock_);
    if (status_ == MltAssetWriterStatus::Failed)
        closeLocked(false);
    if (status_ != MltAssetWriterStatus::Writing)
        return false;
    video_.finished = true;
    finishAudioLocked();
    if (status_ != MltAssetWriterStatus::Writing)
        return false;
    int status = av_write_trailer(output_);
    if (status < 0)
        return failLocked(status, "cannot complete the movie: " + ffmpegText(status));
    status = avio_closep(&output_->pb);
    if (status < 0)
        return failLocked(status, "cannot close the movie: " + ffmpegText(status));
    const std::string finished = temporary_;
    if (beforeCommit && !beforeCommit(finished))
        return failLocked(AVERROR(EIO), "cannot complete the movie's metadata");
    if (std::rename(finished.c_str(), target_.c_str()) != 0)
        return failLocked(AVERROR(errno), "cannot move the movie to " + target_ + ": " + std::strerror(errno));
    temporary_.clear();
    closeLocked(true);
    status_ = MltAssetWriterStatus::Completed;
    return true;
}

void MltAssetWriter::cancelWriting()
{
    std::lock_guard<std::mutex> lock(lock_);
    if (status_ != MltAssetWriterStatus::Writing)
        return;
    closeLocked(false);
    status_ = MltAssetWriterStatus::Cancelled;
}

MltAssetWriterStatus MltAssetWriter::status() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return status_;
}

bool MltAssetWriter::hasError() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return errorCode_ != 0;
}

std::string MltAssetWriter::errorDescription() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return error_;
}

int MltAssetWriter::errorCode() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return errorCode_;
}
