// One entry of a reader's packet queue: an owned packet, or an end-of-stream marker.
#ifndef ENGINE_DECODE_DEMUX_TARVO_AV_PACKET_WRAPPER_H
#define ENGINE_DECODE_DEMUX_TARVO_AV_PACKET_WRAPPER_H

struct AVPacket;

class TarvoAVPacketWrapper
{
public:
    TarvoAVPacketWrapper() = default;
    // With endOfStream set: a marker holding no packet; otherwise a new reference to packet.
    TarvoAVPacketWrapper(AVPacket* packet, bool endOfStream);
    ~TarvoAVPacketWrapper();
    TarvoAVPacketWrapper(const TarvoAVPacketWrapper&) = delete;
    TarvoAVPacketWrapper& operator=(const TarvoAVPacketWrapper&) = delete;

    // Makes the owned packet a new reference to packet (allocating it, and clearing the
    // end-of-stream flag, when there is none). The owned packet must be empty: unref between
    // uses. Nothing happens when given the owned packet itself or null.
    void set(AVPacket* packet);
    AVPacket* get() const { return packet_; }
    void unref();
    void clear();
    bool isEndOfStream() const { return endOfStream_; }

private:
    AVPacket* packet_ = nullptr;
    bool endOfStream_ = false;
};

#endif
