#include "ITarvoAudioFrame.h"

bool ITarvoAudioFrame::empty()
{
    return getSampleSize() == 0;
}
