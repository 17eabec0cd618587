// The program's compute kernels; see MltGpuLibrary.h.

#include "MltGpuLibrary.h"

#include "MltGpuComputePipeline.h"
#include "base/tarvo_log.h"

#include <mutex>

namespace {

struct Registry
{
    std::mutex mutex;
    std::map<std::string, std::string> functions;
};

Registry &registry()
{
    static Registry *instance = new Registry; // modules may register from static initialisers
    return *instance;
}

} // namespace

bool MltGpuLibrary::registerDefaultFunction(const std::string &name, const std::string &source)
{
    if (name.empty() || source.empty())
        return false;
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.functions[name] = source;
    return true;
}

std::shared_ptr<MltGpuLibrary> MltGpuLibrary::createDefaultLibrary()
{
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return std::shared_ptr<MltGpuLibrary>(new MltGpuLibrary(r.functions));
}

MltGpuLibrary::MltGpuLibrary(std::map<std::string, std::string> functions) : functions_(std::move(functions))
{
}

std::vector<std::string> MltGpuLibrary::functionNames() const
{
    std::vector<std::string> names;
    names.reserve(functions_.size());
    for (const auto &function : functions_)
        names.push_back(function.first);
    return names;
}

std::shared_ptr<MltGpuComputePipeline> MltGpuLibrary::newComputePipeline(const std::string &name,
                                                                         std::string *error) const
{
    const auto function = functions_.find(name);
    if (function == functions_.end()) {
        const std::string reason = "no kernel \"" + name + "\" in the library";
        TARVO_LOGE(TARVO_LOG_MODULE_RENDER, "%s\n", reason.c_str());
        if (error)
            *error = reason;
        return nullptr;
    }
    return MltGpuComputePipeline::create(function->first, function->second, error);
}
