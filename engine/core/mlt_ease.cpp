/*
 * mlt_ease.cpp -- the easing curves of keyframe interpolation.
 */
#include "mlt_ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double pi = std::numbers::pi;
constexpr double elastic_frequency = 13.0 * pi / 2.0;

// Ends of the straight part of type 38 take this long, in seconds.
constexpr double eased_end_seconds = 0.2;

// Bisection stops once the bracket is narrower than this.
constexpr double bezier_tolerance = 0.0001;

// A cubic Bezier curve from (0, 0) to (end_x, end_y) with control points (x1, y1) and (x2, y2).
struct Bezier
{
    double x1, y1, x2, y2, end_x, end_y;

    double x(double s) const
    {
        return 3.0 * x1 * (1.0 - s) * (1.0 - s) * s + 3.0 * x2 * (1.0 - s) * s * s + s * s * s * end_x;
    }
    double y(double s) const
    {
        return 3.0 * y1 * (1.0 - s) * (1.0 - s) * s + 3.0 * y2 * (1.0 - s) * s * s + s * s * s * end_y;
    }
    // The curve parameter whose x meets u; x grows with s on every curve used here.
    double parameter_for(double u) const
    {
        double low = 0.0, high = 1.0;
        while (high - low >= bezier_tolerance) {
            const double middle = (low + high) / 2.0;
            if (x(middle) < u)
                low = middle;
            else
                high = middle;
        }
        return (low + high) / 2.0;
    }
};

double bounce_out(double t)
{
    if (t < 4.0 / 11.0)
        return 121.0 * t * t / 16.0;
    if (t < 8.0 / 11.0)
        return 9.075 * t * t - 9.9 * t + 3.4;
    if (t < 0.9)
        return 12.066481994459833 * t * t - 19.63545706371191 * t + 8.898060941828255;
    return 10.8 * t * t - 20.52 * t + 10.72;
}

// f^3 - weight * f * sin(pi f): the overshooting cubic behind the back curves.
double back_curve(double f, double weight)
{
    return f * f * f - weight * f * std::sin(pi * f);
}

// The first half of an S-curve is the ramp itself, the second half its point reflection.
double mirrored_ramp(const Bezier &ramp, double t)
{
    const double u = t > 0.5 ? 1.0 - t : t;
    const double y = ramp.y(ramp.parameter_for(u));
    return t > 0.5 ? 1.0 - y : y;
}

using Ease = double (*)(double);

constexpr int table_size = 40;

const Ease ease_table[table_size] = {
    mlt_discrete_interpolation,    mlt_linear_interpolation,      mlt_smooth_interpolation,
    mlt_smooth_interpolation,      mlt_quadratic_ease_in,         mlt_quadratic_ease_out,
    mlt_quadratic_ease_in_out,     mlt_cubic_ease_in,             mlt_cubic_ease_out,
    mlt_cubic_ease_in_out,         mlt_quartic_ease_in,           mlt_quartic_ease_out,
    mlt_quartic_ease_in_out,       mlt_quintic_ease_in,           mlt_quintic_ease_out,
    mlt_quintic_ease_in_out,       mlt_sine_ease_in,              mlt_sine_ease_out,
    mlt_sine_ease_in_out,          mlt_circular_ease_in,          mlt_circular_ease_out,
    mlt_circular_ease_in_out,      mlt_exponential_ease_in,       mlt_exponential_ease_out,
    mlt_exponential_ease_in_out,   mlt_elastic_ease_in,           mlt_elastic_ease_out,
    mlt_elastic_ease_in_out,       mlt_back_ease_in,              mlt_back_ease_out,
    mlt_back_ease_in_out,          mlt_bounce_ease_in,            mlt_bounce_ease_out,
    mlt_bounce_ease_in_out,        mlt_linear_interpolation,      mlt_linear_interpolation,
    mlt_linear_interpolation,      mlt_cubic_unease_in_out,       mlt_cublic_linear_ease_in_out,
    mlt_smooth_interpolation,
};

} // namespace

extern "C" {

double mlt_discrete_interpolation(double)
{
    return 0.0;
}

double mlt_linear_interpolation(double t)
{
    return t;
}

double mlt_smooth_interpolation(double t)
{
    return (3.0 - 2.0 * t) * t * t;
}

double mlt_quadratic_ease_in(double t)
{
    return t * t;
}

double mlt_quadratic_ease_out(double t)
{
    return -t * (t - 2.0);
}

double mlt_quadratic_ease_in_out(double t)
{
    return t < 0.5 ? 2.0 * t * t : -2.0 * t * t + 4.0 * t - 1.0;
}

double mlt_cubic_ease_in(double t)
{
    return t * t * t;
}

double mlt_cubic_ease_out(double t)
{
    const double f = t - 1.0;
    return f * f * f + 1.0;
}

double mlt_cubic_ease_in_out(double t)
{
    if (t < 0.5)
        return 4.0 * t * t * t;
    const double f = 2.0 * t - 2.0;
    return 0.5 * f * f * f + 1.0;
}

double mlt_quartic_ease_in(double t)
{
    return t * t * t * t;
}

double mlt_quartic_ease_out(double t)
{
    const double f = t - 1.0;
    return f * f * f * (1.0 - t) + 1.0;
}

double mlt_quartic_ease_in_out(double t)
{
    if (t < 0.5)
        return 8.0 * t * t * t * t;
    const double f = t - 1.0;
    return -8.0 * f * f * f * f + 1.0;
}

double mlt_quintic_ease_in(double t)
{
    return t * t * t * t * t;
}

double mlt_quintic_ease_out(double t)
{
    const double f = t - 1.0;
    return f * f * f * f * f + 1.0;
}

double mlt_quintic_ease_in_out(double t)
{
    if (t < 0.5)
        return 16.0 * t * t * t * t * t;
    const double f = 2.0 * t - 2.0;
    return 0.5 * f * f * f * f * f + 1.0;
}

double mlt_sine_ease_in(double t)
{
    return std::sin((t - 1.0) * pi / 2.0) + 1.0;
}

double mlt_sine_ease_out(double t)
{
    return std::sin(t * pi / 2.0);
}

double mlt_sine_ease_in_out(double t)
{
    return (1.0 - std::cos(pi * t)) / 2.0;
}

double mlt_circular_ease_in(double t)
{
    return 1.0 - std::sqrt(1.0 - t * t);
}

double mlt_circular_ease_out(double t)
{
    return std::sqrt((2.0 - t) * t);
}

double mlt_circular_ease_in_out(double t)
{
    if (t < 0.5)
        return (1.0 - std::sqrt(1.0 - 4.0 * t * t)) / 2.0;
    return (std::sqrt(-(2.0 * t - 3.0) * (2.0 * t - 1.0)) + 1.0) / 2.0;
}

double mlt_exponential_ease_in(double t)
{
    return t == 0.0 ? t : std::pow(2.0, 10.0 * (t - 1.0));
}

double mlt_exponential_ease_out(double t)
{
    return t == 1.0 ? t : 1.0 - std::pow(2.0, -10.0 * t);
}

double mlt_exponential_ease_in_out(double t)
{
    if (t == 0.0 || t == 1.0)
        return t;
    if (t < 0.5)
        return 0.5 * std::pow(2.0, 20.0 * t - 10.0);
    return -0.5 * std::pow(2.0, -20.0 * t + 10.0) + 1.0;
}

double mlt_elastic_ease_in(double t)
{
    return std::sin(elastic_frequency * t) * std::pow(2.0, 10.0 * (t - 1.0));
}

double mlt_elastic_ease_out(double t)
{
    return std::sin(-elastic_frequency * (t + 1.0)) * std::pow(2.0, -10.0 * t) + 1.0;
}

double mlt_elastic_ease_in_out(double t)
{
    if (t < 0.5)
        return 0.5 * std::sin(elastic_frequency * 2.0 * t) * std::pow(2.0, 10.0 * (2.0 * t - 1.0));
    return 0.5 * (std::sin(-elastic_frequency * 2.0 * t) * std::pow(2.0, -10.0 * (2.0 * t - 1.0)) + 2.0);
}

double mlt_back_ease_in(double t)
{
    return back_curve(t, 1.0);
}

double mlt_back_ease_out(double t)
{
    return 1.0 - back_curve(1.0 - t, 0.5);
}

double mlt_back_ease_in_out(double t)
{
    if (t < 0.5)
        return 0.5 * back_curve(2.0 * t, 1.0);
    return 0.5 * (1.0 - back_curve(2.0 - 2.0 * t, 1.0)) + 0.5;
}

double mlt_bounce_ease_in(double t)
{
    return 1.0 - bounce_out(1.0 - t);
}

double mlt_bounce_ease_out(double t)
{
    return bounce_out(t);
}

double mlt_bounce_ease_in_out(double t)
{
    if (t < 0.5)
        return 0.5 * (1.0 - bounce_out(1.0 - 2.0 * t));
    return 0.5 * bounce_out(2.0 * t - 1.0) + 0.5;
}

double mlt_cubic_unease_in_out(double t)
{
    const double f = 1.0 - 2.0 * t;
    return (1.0 - f * f * f) / 2.0;
}

double mlt_cublic_linear_ease_in_out(double t)
{
    // x controls 0.1 and 0.9, y controls 0 and 1; the result is the smooth step of the parameter.
    const Bezier curve{0.1, 0.0, 0.9, 1.0, 1.0, 1.0};
    const double s = curve.parameter_for(t);
    return (3.0 - 2.0 * s) * s * s;
}

double mlt_ease_interpolation(mlt_keyframe_type type, double t)
{
    const int index = (type >= 0 && type < table_size) ? type : table_size - 1;
    return ease_table[index](t);
}

double mlt_ease_linear_eased_ends(double t, double seconds)
{
    if (!(seconds > eased_end_seconds)) {
        // No room for a straight part: use the limit of the curve as the span shrinks to the
        // length of the eased ends, a symmetric S-curve through (0.5, 0.5).
        return mirrored_ramp(Bezier{0.5, 0.0, 0.5, 0.25, 0.5, 0.5}, t);
    }
    const double slope = eased_end_seconds / (seconds - eased_end_seconds) + 1.0;
    const double offset = (1.0 - slope) / 2.0;
    const double ramp_fraction = eased_end_seconds / seconds;
    if (t >= ramp_fraction && t <= 1.0 - ramp_fraction)
        return slope * t + offset;

    // The ramp leaves 0 flat and joins the straight part at its end with the same slope.
    const double ramp_end = std::min(ramp_fraction, 0.5);
    const double zero_crossing = -offset / slope;
    const double control_x = (zero_crossing + ramp_end) / 2.0;
    const double control_y = slope * control_x + offset;
    return mirrored_ramp(Bezier{zero_crossing, 0.0, control_x, control_y, ramp_end, slope * ramp_end + offset}, t);
}

} // extern "C"
