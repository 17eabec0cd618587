/*
 * MltEnginePaths.h -- the folders the engine looks resources up in, and the engine resource
 * bundle.
 *
 * The program is installed as <prefix>/bin/<program> beside its resources folder
 * <prefix>/Resources. The engine's own resources are the folder "ZKMediaEditorBundle.bundle" in
 * that resources folder; a program without one has no engine resource bundle.
 *
 * Start-up fills the global search folders (mlt_global_directory) from them: slot 0 the
 * resources folder, 1 the folder that holds the engine bundle (only when that is not the
 * resources folder), 2 the engine bundle, 3 the home folder, 4 the documents folder.
 */
#ifndef MLT_ENGINE_PATHS_H
#define MLT_ENGINE_PATHS_H

#ifdef __cplusplus
extern "C" {
#endif

/* The engine resource bundle's path, found once per process; null when the program has none.
 * Owned by the engine. */
extern const char *mediaEditorBundlePath(void);
/* Store path in slot 2 (engine bundle) or slot 4 (documents or sandbox) of the global search
 * folders; a null path clears the slot. Nothing happens before the factory is initialised. */
extern void setMediaEditorBundlePath(const char *path);
extern void setMediaEditorSandboxPath(const char *path);

#ifdef __cplusplus
}

#include "mlt_directory.h"

#include <string>

class MltEnginePaths
{
public:
    // The folders of this process; empty strings for what it does not have.
    static MltEnginePaths current();

    // Writes the folders into their slots of directory; an empty folder clears its slot.
    void fill(mlt_directory directory) const;

    std::string resources; // the program's resources folder
    std::string bundle;    // the engine resource bundle, empty when missing
    std::string home;
    std::string documents;
};
#endif

#endif
