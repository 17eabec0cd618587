#include "MltFrame.h"

#include "MltProducer.h"
#include "mlt_frame.h"

namespace Mlt {

Frame::Frame(mlt_frame frame) : Properties(false), instance(frame)
{
    mlt_properties_inc_ref(mlt_frame_properties(instance));
}

Frame::Frame(Frame &frame) : Properties(false), instance(frame.get_frame())
{
    mlt_properties_inc_ref(mlt_frame_properties(instance));
}

Frame::~Frame()
{
    mlt_frame_close(instance);
}

mlt_properties Frame::get_properties()
{
    return mlt_frame_properties(get_frame());
}

mlt_frame Frame::get_frame()
{
    return instance;
}

uint8_t *Frame::get_image(mlt_image_format &format, int &width, int &height, int writable)
{
    if (get_double("consumer_aspect_ratio") == 0.0)
        set("consumer_aspect_ratio", 1.0);
    uint8_t *image = nullptr;
    mlt_frame_get_image(get_frame(), &image, &format, &width, &height, writable);
    set("format", static_cast<int>(format));
    set("writable", writable);
    return image;
}

uint8_t *Frame::fetch_image(mlt_image_format format, int width, int height, int writable)
{
    return get_image(format, width, height, writable);
}

void *Frame::get_audio(mlt_audio_format &format, int &frequency, int &channels, int &samples)
{
    void *audio = nullptr;
    mlt_frame_get_audio(get_frame(), &audio, &format, &frequency, &channels, &samples);
    return audio;
}

unsigned char *Frame::get_waveform(int width, int height)
{
    return mlt_frame_get_waveform(get_frame(), width, height);
}

Producer *Frame::get_original_producer()
{
    return new Producer(mlt_frame_get_original_producer(get_frame()));
}

mlt_properties Frame::get_unique_properties(Service &service)
{
    return mlt_frame_unique_properties(get_frame(), service.get_service());
}

mlt_position Frame::get_position()
{
    return mlt_frame_get_position(get_frame());
}

mlt_position Frame::get_original_position()
{
    return mlt_frame_original_position(get_frame());
}

int Frame::set_image(uint8_t *image, int size, mlt_destructor destroy)
{
    return mlt_frame_set_image(get_frame(), image, size, destroy);
}

int Frame::set_alpha(uint8_t *alpha, int size, mlt_destructor destroy)
{
    return mlt_frame_set_alpha(get_frame(), alpha, size, destroy);
}

} // namespace Mlt
