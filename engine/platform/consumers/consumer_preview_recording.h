// Recording of what the preview plays: "start-record" opens a movie writer configured like an
// export of the consumer's profile, the consumer's threads hand it every played frame, and
// "stop-record" finishes the movie.
#ifndef CONSUMER_PREVIEW_RECORDING_H
#define CONSUMER_PREVIEW_RECORDING_H

#include "mlt_types.h"

struct consumer_preview_s;

// Seconds a "stop-record" that waits for the file may wait for it.
constexpr int kPreviewStopRecordWaitSeconds = 30;

// Stops a recording in progress first (without waiting); false when no writer could start.
bool previewStartRecording(consumer_preview_s *preview, const char *path);
// With wait, returns once the movie is finished or the wait limit passed.
void previewStopRecording(consumer_preview_s *preview, bool wait);
bool previewIsRecording(consumer_preview_s *preview);

// Hand one frame to a running recording; nothing when none runs.
void previewRecordAudio(consumer_preview_s *preview, mlt_frame frame);
void previewRecordVideo(consumer_preview_s *preview, mlt_frame frame);
// Both parts (unless "video_off" or "audio_off"); a writer failure fires "consumer-event".
void previewRecordFrame(consumer_preview_s *preview, mlt_frame frame);

#endif
