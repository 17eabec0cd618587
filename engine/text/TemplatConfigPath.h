// TemplatConfigPath -- the "config.json" that configures a template filter or transition when
// it is created as the JSON-configured "lumo.json" service: "filter/NAME/config.json" or
// "transition/NAME/config.json", NAME following from the service id and, for some ids, from
// the element's para.
#ifndef TEMPLAT_CONFIG_PATH_H
#define TEMPLAT_CONFIG_PATH_H

#include "mlt_types.h"

#include <string>

class TemplatConfigPath
{
  public:
    // Empty when the element names no id with a configuration.
    static std::string forFilter(mlt_properties element);
    static std::string forTransition(mlt_properties element);

  private:
    static std::string filterName(const std::string &id, mlt_properties element);
    static std::string transitionName(const std::string &id, mlt_properties para);
    static std::string styleName(const char *input);
    static std::string wrap(const char *kind, const std::string &name);
};

#endif
