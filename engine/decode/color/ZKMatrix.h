// Small column-major float matrices as the GL renderers upload them.
#ifndef ENGINE_DECODE_COLOR_ZK_MATRIX_H
#define ENGINE_DECODE_COLOR_ZK_MATRIX_H

struct _ZKMatrix3
{
    float m[9];

    static _ZKMatrix3 identity();
    // Element at row r, column c.
    float at(int r, int c) const { return m[c * 3 + r]; }
    float& at(int r, int c) { return m[c * 3 + r]; }
    _ZKMatrix3 operator*(const _ZKMatrix3& other) const;
};

struct _ZKMatrix4
{
    float m[16];

    static _ZKMatrix4 identity();
    static _ZKMatrix4 translation(float x, float y, float z);
    static _ZKMatrix4 scale(float x, float y, float z);
    float at(int r, int c) const { return m[c * 4 + r]; }
    float& at(int r, int c) { return m[c * 4 + r]; }
    _ZKMatrix4 operator*(const _ZKMatrix4& other) const;
};

#endif
