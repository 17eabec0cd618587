#ifndef TARVO_BASE_PLATFORM_UTILS_H
#define TARVO_BASE_PLATFORM_UTILS_H

#include <pthread.h>
#include <time.h>

#include <string>

namespace tarvo {

// Names the calling thread. The kernel keeps at most 15 bytes, so the name is cut there
// (never inside a UTF-8 character); the full name stays available to GetThreadName.
void SetThreadName(const std::string& name);
// The full name last given to SetThreadName on the calling thread, empty if none.
std::string GetThreadName();
// The calling thread's id as an opaque handle, for identity comparisons only; never null.
void* GetCurrentThreadId();
// 48 lower-case hex digits from a freshly seeded generator followed by the monotonic
// clock in nanoseconds: unique within and across runs, not an RFC 4122 UUID.
std::string GenUUID();

// The user's home folder: $HOME, else the password database's entry; empty when neither.
std::string HomeFolder();

// The user's documents folder: $XDG_DOCUMENTS_DIR, else Documents in the home folder.
std::string DocumentsFolder();

// Creates a new, empty file next to target, named after it with a suffix of its own, and opens
// it for reading and writing. The file gets the mode of any file the user creates (0666 less
// the process's umask), so that renaming it over the target later gives a normal file. Returns
// the descriptor and sets path, or returns -1 with errno set.
int CreateSiblingFile(const std::string& target, std::string& path);

} // namespace tarvo

bool pthread_is_null(pthread_t thread);
bool pthread_is_not_null(pthread_t thread);
void pthread_set_null(pthread_t& thread);
// out = now on the realtime clock + relative (when not null), nanoseconds kept below one
// second; the deadline of a timed wait. Returns out.
timespec* pthread_getabstime(timespec* out, const timespec* relative);

#endif
