#include "ColorSpace.h"

bool ColorSpace::isPQHDR(int standard, int transfer)
{
    return standard == COLOR_STANDARD_BT2020 && transfer == COLOR_TRANSFER_ST2084;
}

bool ColorSpace::isHLGHDR(int standard, int transfer)
{
    return standard == COLOR_STANDARD_BT2020 && transfer == COLOR_TRANSFER_HLG;
}
