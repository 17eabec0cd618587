/*
 * FieldStack.h -- the filters and transitions planted in a field, in stack order.
 */
#ifndef MLT_INTERNAL_FIELD_STACK_H
#define MLT_INTERNAL_FIELD_STACK_H

#include "mlt_types.h"

#include <vector>

namespace mlt::internal {

// The planted services from the one directly above the multitrack up to the top, following
// each service's input down from the top. Empty for a null field or a bare stack.
std::vector<mlt_service> fieldStackFromBottom(mlt_field field);

} // namespace mlt::internal

#endif
