// The decoder tests run on the engine as start-up leaves it (see TestEngine.h).
#ifndef ENGINE_DECODE_TESTS_DECODERS_DECODER_TEST_ENVIRONMENT_H
#define ENGINE_DECODE_TESTS_DECODERS_DECODER_TEST_ENVIRONMENT_H

#include "TestEngine.h"

#endif
