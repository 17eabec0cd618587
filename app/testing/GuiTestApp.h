#pragma once

#include <functional>

// One QGuiApplication per test program, created on first use and kept to the end of the
// program. Without a display it runs on Qt's offscreen platform unless QT_QPA_PLATFORM says
// otherwise.
namespace testing_support {

void ensureGuiApplication();

// Runs the event loop until done() holds, for at most a generous bound; returns done().
bool processEventsUntil(const std::function<bool()> &done);

} // namespace testing_support
