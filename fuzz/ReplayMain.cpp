// Runs a fuzz target over saved inputs without the fuzzing engine, so that ordinary builds and
// tests replay the seed corpus and every input that once crashed or hung a target. Arguments
// are files or folders of files. Like the fuzzing engine, it fails on an input that runs longer
// than a hang is allowed to or on a process that grows beyond the memory limit.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

namespace {

namespace fs = std::filesystem;

constexpr double kHangSeconds = 10.0;
constexpr long kMemoryLimitKilobytes = 1024L * 1024;

std::vector<fs::path> inputsOf(int argc, char **argv)
{
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const fs::path argument = argv[i];
        if (fs::is_directory(argument)) {
            for (const fs::directory_entry &entry : fs::directory_iterator(argument))
                if (entry.is_regular_file())
                    inputs.push_back(entry.path());
        } else {
            inputs.push_back(argument);
        }
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

long peakResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char **argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    const std::vector<fs::path> inputs = inputsOf(argc, argv);
    if (inputs.empty()) {
        std::fprintf(stderr, "no inputs\n");
        return 1;
    }
    int failures = 0;
    for (const fs::path &input : inputs) {
        std::ifstream file(input, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        const auto start = std::chrono::steady_clock::now();
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::printf("%s: %zu bytes, %.3f s\n", input.c_str(), bytes.size(), took.count());
        if (took.count() > kHangSeconds) {
            std::fprintf(stderr, "%s ran longer than %.0f s\n", input.c_str(), kHangSeconds);
            ++failures;
        }
    }
    const long peak = peakResidentKilobytes();
    std::printf("%zu inputs, peak memory %ld MiB\n", inputs.size(), peak / 1024);
    if (peak > kMemoryLimitKilobytes) {
        std::fprintf(stderr, "memory grew beyond %ld MiB\n", kMemoryLimitKilobytes / 1024);
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
