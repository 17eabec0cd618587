/*
 * TarvoDecoderBase.h -- common base of the software audio decoder; adds nothing to the interface.
 */
#ifndef TARVO_DECODER_BASE_H
#define TARVO_DECODER_BASE_H

#include "ITarvoDecoder.h"

class TarvoDecoderBase : public ITarvoDecoder
{
};

#endif
