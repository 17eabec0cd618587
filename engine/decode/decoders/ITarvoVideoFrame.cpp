#include "ITarvoVideoFrame.h"

bool ITarvoVideoFrame::empty()
{
    return getWidth() == 0 && getHeight() == 0;
}
