#include "AppScene.h"

#include "CrashTrack.h"

#include <atomic>

namespace {
std::atomic<app_scene_type_t> g_sceneType{0};
std::atomic<const char *> g_sceneName{"app_scene_undefined"};
} // namespace

void _app_scene_set(app_scene_type_t scene, const char *name)
{
    if (scene == 0 || name == nullptr) {
        return;
    }
    g_sceneType.store(scene);
    g_sceneName.store(name);
    CrashTrack::setTag(QStringLiteral("app_scene"), QString::fromUtf8(name));
}
