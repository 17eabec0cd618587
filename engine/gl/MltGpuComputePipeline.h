/*
 * MltGpuComputePipeline.h -- one compute kernel compiled and linked into a GL program of the
 * engine's share group, ready for MltGpuCommandBuffer::dispatchThreadgroups.
 */
#ifndef MLT_GPU_COMPUTE_PIPELINE_H
#define MLT_GPU_COMPUTE_PIPELINE_H

#include <memory>
#include <string>

class MltGpuComputePipeline
{
public:
    // Compiles and links the source; null when either fails, with the reason in *error (when
    // given) and the compiler's or linker's log in the base library's log. Never ends the process.
    static std::shared_ptr<MltGpuComputePipeline> create(const std::string &name, const std::string &source,
                                                         std::string *error);
    // Deletes the program (in a context of the group, lent when the thread has none).
    ~MltGpuComputePipeline();
    MltGpuComputePipeline(const MltGpuComputePipeline &) = delete;
    MltGpuComputePipeline &operator=(const MltGpuComputePipeline &) = delete;

    const std::string &functionName() const { return name_; }
    unsigned program() const { return program_; }

private:
    MltGpuComputePipeline(std::string name, unsigned program);

    const std::string name_;
    const unsigned program_;
};

#endif
