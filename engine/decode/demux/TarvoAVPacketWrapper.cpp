#include "TarvoAVPacketWrapper.h"

extern "C" {
#include <libavcodec/packet.h>
}

TarvoAVPacketWrapper::TarvoAVPacketWrapper(AVPacket* packet, bool endOfStream) : endOfStream_(endOfStream)
{
    if (!endOfStream)
        set(packet);
}

TarvoAVPacketWrapper::~TarvoAVPacketWrapper()
{
    clear();
}

void TarvoAVPacketWrapper::set(AVPacket* packet)
{
    if (packet == nullptr || packet == packet_)
        return;
    if (packet_ == nullptr) {
        packet_ = av_packet_alloc();
        if (packet_ == nullptr)
            return;
        endOfStream_ = false;
    }
    av_packet_unref(packet_); // a reference still held would leak under av_packet_ref
    av_packet_ref(packet_, packet);
}

void TarvoAVPacketWrapper::unref()
{
    if (packet_ != nullptr)
        av_packet_unref(packet_);
}

void TarvoAVPacketWrapper::clear()
{
    av_packet_free(&packet_);
}
