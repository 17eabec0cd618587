#include "PlatformUtils.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <random>

namespace {

constexpr size_t kKernelThreadNameBytes = 15;
constexpr long kNanosecondsPerSecond = 1000000000L;
constexpr int kUuidWords = 6;
constexpr size_t kUuidCapacity = 80;
constexpr int kSiblingAttempts = 100;

thread_local std::string t_thread_name;

bool is_utf8_continuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

std::string kernel_thread_name(const std::string& name)
{
    if (name.size() <= kKernelThreadNameBytes)
        return name;
    size_t cut = kKernelThreadNameBytes;
    while (cut > 0 && is_utf8_continuation(name[cut]))
        --cut;
    return name.substr(0, cut);
}

} // namespace

namespace tarvo {

void SetThreadName(const std::string& name)
{
    t_thread_name = name;
    pthread_setname_np(pthread_self(), kernel_thread_name(name).c_str());
}

std::string GetThreadName()
{
    return t_thread_name;
}

void* GetCurrentThreadId()
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(gettid()));
}

std::string GenUUID()
{
    std::random_device device("/dev/urandom");
    std::mt19937 generator(device());
    std::uniform_int_distribution<uint32_t> word;
    std::string id;
    id.reserve(kUuidCapacity);
    for (int i = 0; i < kUuidWords; ++i) {
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(word(generator)));
        id += hex;
    }
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    id += std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    return id;
}

} // namespace tarvo

bool pthread_is_null(pthread_t thread)
{
    return thread == pthread_t{};
}

bool pthread_is_not_null(pthread_t thread)
{
    return !pthread_is_null(thread);
}

void pthread_set_null(pthread_t& thread)
{
    thread = pthread_t{};
}

timespec* pthread_getabstime(timespec* out, const timespec* relative)
{
    if (out == nullptr)
        return nullptr;
    clock_gettime(CLOCK_REALTIME, out);
    if (relative != nullptr) {
        out->tv_sec += relative->tv_sec;
        out->tv_nsec += relative->tv_nsec;
        out->tv_sec += out->tv_nsec / kNanosecondsPerSecond;
        out->tv_nsec %= kNanosecondsPerSecond;
    }
    return out;
}

namespace tarvo {

std::string HomeFolder()
{
    if (const char *home = std::getenv("HOME"); home && *home)
        return home;
    const passwd *user = getpwuid(getuid());
    return user && user->pw_dir ? user->pw_dir : std::string();
}

std::string DocumentsFolder()
{
    if (const char *documents = std::getenv("XDG_DOCUMENTS_DIR"); documents && *documents)
        return documents;
    const std::string home = HomeFolder();
    return (home.empty() ? std::string("/tmp") : home) + "/Documents";
}

int CreateSiblingFile(const std::string& target, std::string& path)
{
    static std::atomic<uint32_t> counter{0};
    const std::string stem = target + ".tmp" + std::to_string(getpid()) + "-";
    for (int attempt = 0; attempt < kSiblingAttempts; ++attempt) {
        const std::string name = stem + std::to_string(counter++);
        // O_EXCL: a name another writer holds is never opened twice.
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            path = name;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

} // namespace tarvo
