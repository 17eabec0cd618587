// The engine as start-up leaves it for the decode-stack tests: factory initialised, GL provider
// installed, texture pool made, and the decode layer's log lines captured where a test can
// search them. Each test program starts and stops it from its own global environment.
#ifndef ENGINE_DECODE_TESTS_TEST_ENGINE_H
#define ENGINE_DECODE_TESTS_TEST_ENGINE_H

#include <string>

// logLevel: the lowest tarvo log level captured (0 keeps the engine's default).
void startTestEngine(int logLevel = 0);
void stopTestEngine();

// Log lines since the last clear.
void clearTarvoLog();
// How many captured lines of that tarvo level or above contain the fragment.
int countTarvoLog(const std::string &fragment, int minimumLevel = 0);

// The engine's shared GL context, current on this thread for the scope.
class GLCurrent
{
public:
    GLCurrent();
    ~GLCurrent();
    GLCurrent(const GLCurrent &) = delete;
    GLCurrent &operator=(const GLCurrent &) = delete;
    bool ok() const { return current_; }

private:
    bool current_ = false;
};

#endif
