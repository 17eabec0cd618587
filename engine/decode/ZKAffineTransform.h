// A 2-D display transform of a video track, laid out as six doubles (a b c d tx ty): a point
// (x, y) of the stored picture is shown at (a*x + c*y + tx, b*x + d*y + ty). FFmpeg carries the
// same transform as a track's display matrix.
#ifndef ENGINE_DECODE_ZK_AFFINE_TRANSFORM_H
#define ENGINE_DECODE_ZK_AFFINE_TRANSFORM_H

#include <cstdint>

struct ZKAffineTransform
{
    double a = 1;
    double b = 0;
    double c = 0;
    double d = 1;
    double tx = 0;
    double ty = 0;

    // A rotation by radians about the origin (positive turns the x axis towards the y axis).
    static ZKAffineTransform makeRotation(double radians);
    // matrix: nine values in FFmpeg's display-matrix layout (16.16 fixed point, the last
    // column 2.30).
    static ZKAffineTransform fromDisplayMatrix(const int32_t matrix[9]);
    void toDisplayMatrix(int32_t matrix[9]) const;
    bool isIdentity() const;
};

static_assert(sizeof(ZKAffineTransform) == 48, "hosts hold the transform as six doubles");

#endif
