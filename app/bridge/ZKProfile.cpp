#include "ZKProfile.h"

ZKProfile::ZKProfile() = default;

ZKProfile::~ZKProfile() = default;
