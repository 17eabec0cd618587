// Mlt::Filter -- the wrapper of a filter: its window, chaining and the parameter descriptions a
// filter publishes for editors.
#ifndef MLT_WRAPPERS_FILTER_H
#define MLT_WRAPPERS_FILTER_H

#include "MltService.h"

#include <string>
#include <vector>

namespace Mlt {

class Frame;
class Profile;

class Filter : public Service
{
public:
    // One described parameter, from the "_param_*" properties.
    struct ConfigPara
    {
        std::string key;
        std::string title;
        std::string description;
        std::string type;
        std::string widget_type;
        double minimum;
        double maximum;
        double default_value;
    };

    // One extra setting, from the "_extra_*" properties.
    struct ExtraInfo
    {
        std::string key;
        std::string type;
        int default_value;
    };

    // With an argument, creates id with it; otherwise an id "id:argument" is split at its first
    // colon. id must not be null.
    Filter(Profile &profile, const char *id, const char *argument = nullptr);
    // Wraps a filter; holds nothing for other services.
    Filter(Service &filter);
    Filter(Filter &filter);
    Filter(mlt_filter filter);
    Filter &operator=(const Filter &) = delete;
    ~Filter() override;

    mlt_service get_service() override;
    virtual mlt_filter get_filter();

    int connect(Service &service, int index);
    int set_in_and_out(mlt_position in, mlt_position out);
    mlt_position get_in();
    mlt_position get_out();
    mlt_position get_length();
    mlt_position get_length2(Frame &frame);
    int get_track();
    mlt_position get_position(Frame &frame);
    double get_progress(Frame &frame);

    // One entry per non-empty key of "_param_keys" (comma-separated), in order.
    std::vector<ConfigPara> get_config_parameters();
    // One entry per non-empty key of "_extra_keys" (comma-separated), in order.
    std::vector<ExtraInfo> get_extra_info();

private:
    mlt_filter instance;
};

} // namespace Mlt

#endif
