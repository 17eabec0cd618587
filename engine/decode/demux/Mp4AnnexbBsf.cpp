#include "Mp4AnnexbBsf.h"

#include "TarvoErrors.h"
#include "base/tarvo_log.h"

extern "C" {
#include <libavcodec/bsf.h>
#include <libavcodec/codec_id.h>
#include <libavcodec/packet.h>
}

Mp4AnnexbBsf::~Mp4AnnexbBsf()
{
    close();
}

int32_t Mp4AnnexbBsf::init(const AVCodecParameters* parameters)
{
    close();
    if (parameters == nullptr)
        return TARVO_EINVAL;
    codecId_ = parameters->codec_id;
    held_ = av_packet_alloc();
    const char* name = codecId_ == AV_CODEC_ID_H264   ? "h264_mp4toannexb"
                       : codecId_ == AV_CODEC_ID_HEVC ? "hevc_mp4toannexb"
                                                      : nullptr;
    if (name == nullptr)
        return 0;
    const AVBitStreamFilter* filter = av_bsf_get_by_name(name);
    if (filter == nullptr)
        return AVERROR_BSF_NOT_FOUND;
    int result = av_bsf_alloc(filter, &bsf_);
    if (result < 0) {
        TARVO_LOGE(TARVO_LOG_MODULE_GENERAL, "Failed to allocate BSF context\n");
        bsf_ = nullptr;
        return tarvo_error_from_av(result);
    }
    if ((result = avcodec_parameters_copy(bsf_->par_in, parameters)) < 0) {
        TARVO_LOGE(TARVO_LOG_MODULE_GENERAL, "Failed to copy codec parameters\n");
        av_bsf_free(&bsf_);
        return tarvo_error_from_av(result);
    }
    if ((result = av_bsf_init(bsf_)) < 0) {
        TARVO_LOGE(TARVO_LOG_MODULE_GENERAL, "Failed to initialize BSF\n");
        av_bsf_free(&bsf_);
        return tarvo_error_from_av(result);
    }
    outParameters_ = bsf_->par_out;
    return 0;
}

AVCodecParameters* Mp4AnnexbBsf::getOutCodecPar()
{
    return outParameters_;
}

int32_t Mp4AnnexbBsf::send(AVPacket* packet)
{
    if (bsf_ != nullptr)
        return tarvo_error_from_av(av_bsf_send_packet(bsf_, packet));
    if (packet == nullptr) {
        ended_ = true;
        return 0;
    }
    if (held_ == nullptr)
        return TARVO_EINVAL;
    if (held_->data != nullptr || held_->side_data_elems > 0)
        return TARVO_EAGAIN;
    av_packet_move_ref(held_, packet);
    return 0;
}

int32_t Mp4AnnexbBsf::receive(AVPacket* packet)
{
    if (packet == nullptr)
        return TARVO_EINVAL;
    if (bsf_ != nullptr) {
        av_packet_unref(packet);
        return tarvo_error_from_av(av_bsf_receive_packet(bsf_, packet));
    }
    if (held_ != nullptr && held_->data != nullptr) {
        av_packet_unref(packet);
        av_packet_move_ref(packet, held_);
        return 0;
    }
    return ended_ ? AVERROR_EOF : TARVO_EAGAIN;
}

void Mp4AnnexbBsf::flush()
{
    if (bsf_ != nullptr)
        av_bsf_flush(bsf_);
    if (held_ != nullptr)
        av_packet_unref(held_);
    ended_ = false;
}

void Mp4AnnexbBsf::close()
{
    av_bsf_free(&bsf_);
    av_packet_free(&held_);
    outParameters_ = nullptr;
    codecId_ = 0;
    ended_ = false;
}
