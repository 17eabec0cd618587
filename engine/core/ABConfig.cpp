#include "ABConfig.h"

#include "AVFRuntimeConfig.h"

void ABConfig::setABConfig(const char *json)
{
    AVFRuntimeConfig::instance()->setABConfig(json ? json : "");
}
