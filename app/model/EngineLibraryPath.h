#pragma once

#include <QString>

// Where the engine filters find the shader libraries shipped in the program's resources.
class EngineLibraryPath
{
public:
    // The canonical path of Resources/Media/<fileName> beside the program's folder; empty when
    // the file is missing.
    static QString mediaFile(const QString &fileName);
};
