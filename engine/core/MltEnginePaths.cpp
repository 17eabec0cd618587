// The engine's resource folders; see MltEnginePaths.h.

#include "MltEnginePaths.h"

#include "base/PlatformUtils.h"
#include "mlt_factory.h"

#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

enum Slot
{
    kResourcesSlot = 0,
    kBundleParentSlot = 1,
    kBundleSlot = 2,
    kHomeSlot = 3,
    kDocumentsSlot = 4,
};

constexpr const char *kBundleName = "ZKMediaEditorBundle.bundle";

// <prefix>/Resources of the running program, <prefix> being the folder above its own.
std::string resourcesFolder()
{
    std::error_code error;
    const fs::path program = fs::canonical("/proc/self/exe", error);
    if (error)
        return {};
    return (program.parent_path().parent_path() / "Resources").string();
}

std::string bundleIn(const std::string &resources)
{
    if (resources.empty())
        return {};
    const fs::path bundle = fs::path(resources) / kBundleName;
    std::error_code error;
    return fs::is_directory(bundle, error) ? bundle.string() : std::string();
}

// A leading "~" stands for the home folder.
std::string expandTilde(const std::string &path, const std::string &home)
{
    if (path.empty() || path[0] != '~' || (path.size() > 1 && path[1] != '/'))
        return path;
    return home + path.substr(1);
}

std::string parentOf(const std::string &path)
{
    return path.empty() ? std::string() : fs::path(path).parent_path().string();
}

void setSlot(mlt_directory directory, int slot, const std::string &path)
{
    mlt_directory_set(directory, slot, path.empty() ? nullptr : path.c_str());
}

} // namespace

MltEnginePaths MltEnginePaths::current()
{
    MltEnginePaths paths;
    paths.resources = resourcesFolder();
    if (const char *bundle = mediaEditorBundlePath())
        paths.bundle = bundle;
    paths.home = tarvo::HomeFolder();
    paths.documents = expandTilde(tarvo::DocumentsFolder(), paths.home);
    return paths;
}

void MltEnginePaths::fill(mlt_directory directory) const
{
    setSlot(directory, kResourcesSlot, resources);
    setSlot(directory, kBundleSlot, bundle);
    setSlot(directory, kHomeSlot, home);
    setSlot(directory, kDocumentsSlot, documents);
    const std::string bundleParent = parentOf(bundle);
    setSlot(directory, kBundleParentSlot, bundleParent == resources ? std::string() : bundleParent);
}

extern "C" {

const char *mediaEditorBundlePath(void)
{
    static const std::string *const path = new std::string(bundleIn(resourcesFolder())); // never freed
    return path->empty() ? nullptr : path->c_str();
}

void setMediaEditorBundlePath(const char *path)
{
    mlt_directory_set(mlt_global_directory(), kBundleSlot, path);
}

void setMediaEditorSandboxPath(const char *path)
{
    mlt_directory_set(mlt_global_directory(), kDocumentsSlot, path);
}

} // extern "C"
