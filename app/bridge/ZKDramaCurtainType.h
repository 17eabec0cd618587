#pragma once

#include <QString>

// Which part of the project a clip belongs to; kept as the int "curtain_type" on the main
// producer.
enum ZKDramaCurtainType : int {
    ZKDramaCurtainBody = 0,
    ZKDramaCurtainHead = 1,
    ZKDramaCurtainTail = 2,
};

// "Body", "Head", "Tail"; "Unknown(n)" for any other value.
QString curtainTypeToString(ZKDramaCurtainType type);
