#pragma once

#include <QString>

// How a clip's picture fills the canvas; kept as the int "content_mode" on the main producer.
enum ZKSourceContentMode : int {
    ZKSourceContentModeScaleAspectFill = 0,
    ZKSourceContentModeScaleAspectFit = 1,
    ZKSourceContentModeScaleToFill = 2,
};

// "ScaleAspectFill", "ScaleAspectFit", "ScaleToFill"; "Unknown(n)" for any other value.
QString contentModeToString(ZKSourceContentMode mode);
