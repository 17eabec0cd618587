// Mlt::internal::ServiceId -- the id and argument a wrapper asks the factory for, from the id
// text and argument its caller gave.
#ifndef MLT_WRAPPERS_SERVICE_ID_H
#define MLT_WRAPPERS_SERVICE_ID_H

#include <optional>
#include <string>

namespace Mlt::internal {

class ServiceId
{
public:
    // A null id or a given argument passes through unchanged. Otherwise an id text "id:argument"
    // is split at its first colon, and an id without a colon gets no argument.
    ServiceId(const char *id, const char *argument);

    // Null where the caller's text was null or there is no argument.
    const char *id() const;
    const char *argument() const;

private:
    std::optional<std::string> id_;
    std::optional<std::string> argument_;
};

} // namespace Mlt::internal

#endif
