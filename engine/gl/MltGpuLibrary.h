/*
 * MltGpuLibrary.h -- the compute kernels of the program, by name.
 *
 * A kernel is the source of a GLSL compute shader (version 430 or later). The modules that own
 * kernels register them once, before first use; a library is a snapshot of what was registered
 * when it was made. Kernels are compiled when a pipeline is asked for, in a context of the
 * engine's share group, so the program works in every context of the group.
 */
#ifndef MLT_GPU_LIBRARY_H
#define MLT_GPU_LIBRARY_H

#include <map>
#include <memory>
#include <string>
#include <vector>

class MltGpuComputePipeline;

class MltGpuLibrary
{
public:
    // Adds the kernel to the default library; a second registration of a name replaces the
    // source for libraries made afterwards. An empty name or source is refused (false).
    static bool registerDefaultFunction(const std::string &name, const std::string &source);
    // A library of the kernels registered so far.
    static std::shared_ptr<MltGpuLibrary> createDefaultLibrary();

    MltGpuLibrary(const MltGpuLibrary &) = delete;
    MltGpuLibrary &operator=(const MltGpuLibrary &) = delete;

    std::vector<std::string> functionNames() const;
    // The kernel compiled and linked, ready to dispatch; null when the name is unknown or the
    // source does not compile or link, with the reason in *error (when given) and in the log.
    std::shared_ptr<MltGpuComputePipeline> newComputePipeline(const std::string &name, std::string *error) const;

private:
    explicit MltGpuLibrary(std::map<std::string, std::string> functions);

    const std::map<std::string, std::string> functions_;
};

#endif
