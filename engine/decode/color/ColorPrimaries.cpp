#include "ColorPrimaries.h"

namespace {

struct Chromaticities
{
    double rx, ry, gx, gy, bx, by;
};

constexpr double kWhiteX = 0.3127; // D65
constexpr double kWhiteY = 0.3290;

struct Matrix3d
{
    double m[3][3]; // [row][column]
};

Matrix3d invert(const Matrix3d& a)
{
    const auto& m = a.m;
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    Matrix3d out{};
    if (det == 0.0)
        return out;
    const double inv = 1.0 / det;
    out.m[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) * inv;
    out.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * inv;
    out.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * inv;
    out.m[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) * inv;
    out.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * inv;
    out.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * inv;
    out.m[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) * inv;
    out.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * inv;
    out.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * inv;
    return out;
}

// The standard derivation: the primaries' XYZ (Y = 1) as columns, scaled so that RGB
// (1, 1, 1) gives the white point.
Matrix3d rgbToXyz(const Chromaticities& c)
{
    const double xs[3] = {c.rx, c.gx, c.bx};
    const double ys[3] = {c.ry, c.gy, c.by};
    Matrix3d primaries{};
    for (int i = 0; i < 3; ++i) {
        primaries.m[0][i] = xs[i] / ys[i];
        primaries.m[1][i] = 1.0;
        primaries.m[2][i] = (1.0 - xs[i] - ys[i]) / ys[i];
    }
    const double white[3] = {kWhiteX / kWhiteY, 1.0, (1.0 - kWhiteX - kWhiteY) / kWhiteY};
    const Matrix3d inv = invert(primaries);
    double scale[3];
    for (int r = 0; r < 3; ++r)
        scale[r] = inv.m[r][0] * white[0] + inv.m[r][1] * white[1] + inv.m[r][2] * white[2];
    Matrix3d out{};
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            out.m[r][col] = primaries.m[r][col] * scale[col];
    return out;
}

_ZKMatrix3 toFloat(const Matrix3d& a)
{
    _ZKMatrix3 out{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.at(r, c) = float(a.m[r][c]);
    return out;
}

const std::map<int, Chromaticities>& chromaticities()
{
    static const std::map<int, Chromaticities> table = {
        {1, {0.640, 0.330, 0.300, 0.600, 0.150, 0.060}}, // BT.709
        {5, {0.640, 0.330, 0.290, 0.600, 0.150, 0.060}}, // BT.470 B/G
        {6, {0.630, 0.340, 0.310, 0.595, 0.155, 0.070}}, // SMPTE 170M
        {7, {0.630, 0.340, 0.310, 0.595, 0.155, 0.070}}, // SMPTE 240M: the same primaries
        {9, {0.708, 0.292, 0.170, 0.797, 0.131, 0.046}}, // BT.2020
    };
    return table;
}

std::map<int, _ZKMatrix3> buildTable(bool inverse)
{
    std::map<int, _ZKMatrix3> table;
    for (const auto& [primaries, c] : chromaticities()) {
        const Matrix3d forward = rgbToXyz(c);
        table[primaries] = toFloat(inverse ? invert(forward) : forward);
    }
    return table;
}

} // namespace

const std::map<int, _ZKMatrix3> s_Primary2Xyz = buildTable(false);
const std::map<int, _ZKMatrix3> s_XyzToPrimary = buildTable(true);

// Computed on each call rather than read from the tables above, so that code running during
// static initialisation of other files may use them.
_ZKMatrix3 primaryToXyz(int primaries)
{
    auto it = chromaticities().find(primaries);
    return toFloat(rgbToXyz(it != chromaticities().end() ? it->second : chromaticities().at(1)));
}

_ZKMatrix3 xyzToPrimary(int primaries)
{
    auto it = chromaticities().find(primaries);
    return toFloat(invert(rgbToXyz(it != chromaticities().end() ? it->second : chromaticities().at(1))));
}
