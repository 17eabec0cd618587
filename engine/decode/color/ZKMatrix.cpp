#include "ZKMatrix.h"

namespace {

template <typename M, int N>
M multiply(const M& a, const M& b)
{
    M out{};
    for (int r = 0; r < N; ++r) {
        for (int c = 0; c < N; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < N; ++k)
                sum += a.at(r, k) * b.at(k, c);
            out.at(r, c) = sum;
        }
    }
    return out;
}

} // namespace

_ZKMatrix3 _ZKMatrix3::identity()
{
    return _ZKMatrix3{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
}

_ZKMatrix3 _ZKMatrix3::operator*(const _ZKMatrix3& other) const
{
    return multiply<_ZKMatrix3, 3>(*this, other);
}

_ZKMatrix4 _ZKMatrix4::identity()
{
    return _ZKMatrix4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
}

_ZKMatrix4 _ZKMatrix4::translation(float x, float y, float z)
{
    _ZKMatrix4 out = identity();
    out.at(0, 3) = x;
    out.at(1, 3) = y;
    out.at(2, 3) = z;
    return out;
}

_ZKMatrix4 _ZKMatrix4::scale(float x, float y, float z)
{
    _ZKMatrix4 out = identity();
    out.at(0, 0) = x;
    out.at(1, 1) = y;
    out.at(2, 2) = z;
    return out;
}

_ZKMatrix4 _ZKMatrix4::operator*(const _ZKMatrix4& other) const
{
    return multiply<_ZKMatrix4, 4>(*this, other);
}
