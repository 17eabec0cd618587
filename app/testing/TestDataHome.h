#pragma once

#include <QString>

// Every test program gets its own empty data folder: XDG_DATA_HOME points into a temporary
// directory (removed when the program ends) before any test runs, and the application name is
// fixed, so settings and folders never touch the user's own.
namespace testing_support {

// The XDG data home of this test program.
QString dataHome();
// The program's writable data folder inside it.
QString dataFolder();

} // namespace testing_support
