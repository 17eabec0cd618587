// Mlt::Frame -- the wrapper of a frame: its image, audio and the services it came from.
#ifndef MLT_WRAPPERS_FRAME_H
#define MLT_WRAPPERS_FRAME_H

#include "MltProperties.h"

namespace Mlt {

class Producer;
class Service;

class Frame : public Properties
{
public:
    Frame(mlt_frame frame);
    Frame(Frame &frame);
    Frame &operator=(const Frame &) = delete;
    ~Frame() override;

    mlt_properties get_properties() override;
    virtual mlt_frame get_frame();

    // Sets "consumer_aspect_ratio" to 1.0 when it is 0 or absent, renders the image and records
    // the resulting "format" and the "writable" asked for on the frame.
    uint8_t *get_image(mlt_image_format &format, int &width, int &height, int writable);
    uint8_t *fetch_image(mlt_image_format format, int width, int height, int writable);
    void *get_audio(mlt_audio_format &format, int &frequency, int &channels, int &samples);
    unsigned char *get_waveform(int width, int height);
    // A new wrapper (holding nothing when the frame has no producer); the caller deletes it.
    Producer *get_original_producer();
    mlt_properties get_unique_properties(Service &service);
    mlt_position get_position();
    mlt_position get_original_position();
    int set_image(uint8_t *image, int size, mlt_destructor destroy);
    int set_alpha(uint8_t *alpha, int size, mlt_destructor destroy);

private:
    mlt_frame instance;
};

} // namespace Mlt

#endif
