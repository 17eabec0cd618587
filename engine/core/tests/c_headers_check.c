/* Compiled as C11 with -pedantic -Werror: keeps the core's public headers usable from C. */
#include "mlt_types.h"
#include "mlt_log.h"
#include "mlt_property.h"
#include "mlt_properties.h"
#include "mlt_events.h"
#include "mlt_animation.h"
#include "mlt_pool.h"
#include "mlt_tokeniser.h"
#include "mlt_utils.h"
#include "mlt_deque.h"
#include "mlt_cache.h"
#include "mlt_priority_queue.h"
#include "mlt_factory.h"
#include "mlt_file.h"
#include "mlt_profile.h"
#include "mlt_time.h"
#include "mlt_image.h"
#include "mlt_audio.h"
#include "mlt_frame.h"
#include "mlt_service.h"
#include "mlt_producer.h"
#include "mlt_filter.h"
#include "mlt_transition.h"
#include "mlt_multitrack.h"
#include "mlt_field.h"
#include "mlt_tractor.h"
#include "mlt_parser.h"
#include "mlt_playlist.h"
#include "mlt_consumer.h"
#include "mlt_parallel.h"
#include "mlt_series.h"
#include "mlt_drama.h"
#include "mlt_slowfast.h"
#include "mlt_timesegment.h"
#include "mlt_timeremapping.h"
#include "SoundTouchContext.h"
#include "mlt_core_register.h"
#include "base/tarvo_log.h"
#include "base/TarvoRational.h"
#include "base/TarvoRationalRange.h"

int engine_core_c_headers_check(void);
int engine_core_c_headers_check(void)
{
    mlt_rect rect = {0, 0, 0, 0, 0};
    mlt_position position = MLT_TICKS_PER_SECOND;
    return (int) rect.x + (int) (position / MLT_TICKS_PER_SECOND);
}
