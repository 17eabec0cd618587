// The threads of the "preview" consumer. In read-ahead mode ("realtime" other than 1) the
// read-ahead thread pulls frames from the producer, fetches their sound and queues them for
// the render thread, which renders their pictures into GL textures and queues them for the
// video player. In real-time mode one thread does all of it. Each thread holds a reference to
// the consumer while it runs.
#ifndef CONSUMER_PREVIEW_THREADS_H
#define CONSUMER_PREVIEW_THREADS_H

struct consumer_preview_s;

void *consumer_preview_read_ahead_thread(void *preview);
void *consumer_preview_render_thread(void *preview);
void *consumer_preview_realtime_thread(void *preview);

#endif
