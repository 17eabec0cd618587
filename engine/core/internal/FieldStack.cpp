/*
 * FieldStack.cpp -- the filters and transitions planted in a field, in stack order.
 */
#include "FieldStack.h"

#include "mlt_field.h"
#include "mlt_multitrack.h"
#include "mlt_service.h"

#include <algorithm>

namespace mlt::internal {

std::vector<mlt_service> fieldStackFromBottom(mlt_field field)
{
    std::vector<mlt_service> stack;
    if (!field)
        return stack;
    mlt_service bottom = mlt_multitrack_service(mlt_field_multitrack(field));
    // A planted service pulls from its last input; a service cannot sit twice in one chain,
    // so a repeat means the stack was rewired elsewhere and the walk stops.
    for (mlt_service service = mlt_field_get_service(field); service && service != bottom;
         service = mlt_service_producer(service)) {
        if (std::find(stack.begin(), stack.end(), service) != stack.end())
            break;
        stack.push_back(service);
    }
    std::reverse(stack.begin(), stack.end());
    return stack;
}

} // namespace mlt::internal
