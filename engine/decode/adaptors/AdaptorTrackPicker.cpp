#include "AdaptorTrackPicker.h"

#include <algorithm>

bool AdaptorTrackPicker::pickDefault(const std::vector<int32_t>& ids, int32_t defaultId, Choice& choice)
{
    const auto found = std::find(ids.begin(), ids.end(), defaultId);
    if (found == ids.end())
        return false;
    choice.index = static_cast<int32_t>(found - ids.begin());
    choice.id = defaultId;
    return true;
}

int32_t AdaptorTrackPicker::pick(const std::vector<int32_t>& ids, int32_t defaultId, int32_t request, bool byId,
                                 Choice& choice)
{
    choice.fellBack = false;
    if (request < 0)
        return pickDefault(ids, defaultId, choice) ? 0 : -2;
    if (byId) {
        const auto found = std::find(ids.begin(), ids.end(), request);
        if (found != ids.end()) {
            choice.index = static_cast<int32_t>(found - ids.begin());
            choice.id = request;
            return 0;
        }
    } else if (request < static_cast<int32_t>(ids.size())) {
        choice.index = request;
        choice.id = ids[static_cast<size_t>(request)];
        return 0;
    }
    choice.fellBack = true;
    pickDefault(ids, defaultId, choice);
    return -2;
}
