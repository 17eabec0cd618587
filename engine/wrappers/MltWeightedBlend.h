// Mlt::internal::WeightedBlend -- the rule that mixes an animated property with a second one by
// an animated weight. The rectangle read of the C API and the wrapper's double read share it.
#ifndef MLT_WRAPPERS_WEIGHTED_BLEND_H
#define MLT_WRAPPERS_WEIGHTED_BLEND_H

#include "mlt_types.h"

namespace Mlt::internal {

class WeightedBlend
{
public:
    // Reads which of the two properties are set and the weight (at position, clamped to [0, 1],
    // 0 when weight_name is absent or null).
    WeightedBlend(mlt_properties properties, const char *name, const char *second_name, const char *weight_name,
                  mlt_position position, mlt_position length);

    bool has_first() const { return has_first_; }
    bool has_second() const { return has_second_; }

    // Both set: w * first + (1 - w) * second; one set: that value; neither: 0.
    double mix(double first, double second) const;

private:
    bool has_first_;
    bool has_second_;
    double weight_;
};

} // namespace Mlt::internal

#endif
