#pragma once

#include <QString>

// The experiment group this installation is in for one scene.
struct ABTestSceneInfo {
    QString sceneSlug;
    QString sceneReportKey;
    QString experimentSlug;
    QString experimentReportKey;
};
