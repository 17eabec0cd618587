// FFmpeg result codes as readable failure texts for the clip writers of the decode tests.
#ifndef ENGINE_DECODE_TESTS_TEST_AV_ERROR_H
#define ENGINE_DECODE_TESTS_TEST_AV_ERROR_H

#include <string>

// "what: FFmpeg's text for code".
std::string describeAvError(const std::string& what, int code);

#endif
