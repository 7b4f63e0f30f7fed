#pragma once
// Four 4-byte reals worked on at once: SSE where the machine has it (every
// x86-64 has SSE2), one after the other otherwise.  Each operation rounds as
// the same operation on one float does (IEEE, no fused multiply-add), so the
// results are the same bits either way.
#if defined(__SSE2__)
#include <immintrin.h>
#else
#include <cmath>
#endif

namespace radar {

#if defined(__SSE2__)

struct Float4 {
    __m128 v;
};
struct Mask4 {
    __m128 v;
};

inline Float4 load4(const float* p) { return {_mm_loadu_ps(p)}; }
inline void store4(float* p, Float4 a) { _mm_storeu_ps(p, a.v); }
inline Float4 splat4(float x) { return {_mm_set1_ps(x)}; }
inline Float4 operator+(Float4 a, Float4 b) { return {_mm_add_ps(a.v, b.v)}; }
inline Float4 operator-(Float4 a, Float4 b) { return {_mm_sub_ps(a.v, b.v)}; }
inline Float4 operator*(Float4 a, Float4 b) { return {_mm_mul_ps(a.v, b.v)}; }
inline Float4 operator/(Float4 a, Float4 b) { return {_mm_div_ps(a.v, b.v)}; }
inline Float4 sqrt4(Float4 a) { return {_mm_sqrt_ps(a.v)}; }
// a > b (false where either is NaN), a != b (true where either is NaN), as
// the comparisons of C++.
inline Mask4 operator>(Float4 a, Float4 b) { return {_mm_cmpgt_ps(a.v, b.v)}; }
inline Mask4 operator!=(Float4 a, Float4 b) { return {_mm_cmpneq_ps(a.v, b.v)}; }
inline Mask4 operator&&(Mask4 a, Mask4 b) { return {_mm_and_ps(a.v, b.v)}; }
// Where `m`: a, elsewhere b.
inline Float4 select(Mask4 m, Float4 a, Float4 b) { return {_mm_or_ps(_mm_and_ps(m.v, a.v), _mm_andnot_ps(m.v, b.v))}; }
// The 4 x 4 block (a, b, c, d as rows) transposed.
inline void transpose4(Float4& a, Float4& b, Float4& c, Float4& d) { _MM_TRANSPOSE4_PS(a.v, b.v, c.v, d.v); }

#else

struct Float4 {
    float v[4];
};
struct Mask4 {
    bool v[4];
};

inline Float4 load4(const float* p) { return {{p[0], p[1], p[2], p[3]}}; }
inline void store4(float* p, Float4 a) {
    for (int n = 0; n < 4; ++n) p[n] = a.v[n];
}
inline Float4 splat4(float x) { return {{x, x, x, x}}; }
template <typename Op>
inline Float4 each4(Float4 a, Float4 b, Op op) {
    return {{op(a.v[0], b.v[0]), op(a.v[1], b.v[1]), op(a.v[2], b.v[2]), op(a.v[3], b.v[3])}};
}
inline Float4 operator+(Float4 a, Float4 b) { return each4(a, b, [](float x, float y) { return x + y; }); }
inline Float4 operator-(Float4 a, Float4 b) { return each4(a, b, [](float x, float y) { return x - y; }); }
inline Float4 operator*(Float4 a, Float4 b) { return each4(a, b, [](float x, float y) { return x * y; }); }
inline Float4 operator/(Float4 a, Float4 b) { return each4(a, b, [](float x, float y) { return x / y; }); }
inline Float4 sqrt4(Float4 a) { return {{std::sqrt(a.v[0]), std::sqrt(a.v[1]), std::sqrt(a.v[2]), std::sqrt(a.v[3])}}; }
inline Mask4 operator>(Float4 a, Float4 b) {
    return {{a.v[0] > b.v[0], a.v[1] > b.v[1], a.v[2] > b.v[2], a.v[3] > b.v[3]}};
}
inline Mask4 operator!=(Float4 a, Float4 b) {
    return {{a.v[0] != b.v[0], a.v[1] != b.v[1], a.v[2] != b.v[2], a.v[3] != b.v[3]}};
}
inline Mask4 operator&&(Mask4 a, Mask4 b) {
    return {{a.v[0] && b.v[0], a.v[1] && b.v[1], a.v[2] && b.v[2], a.v[3] && b.v[3]}};
}
inline Float4 select(Mask4 m, Float4 a, Float4 b) {
    return {{m.v[0] ? a.v[0] : b.v[0], m.v[1] ? a.v[1] : b.v[1], m.v[2] ? a.v[2] : b.v[2], m.v[3] ? a.v[3] : b.v[3]}};
}
inline void transpose4(Float4& a, Float4& b, Float4& c, Float4& d) {
    Float4* rows[4] = {&a, &b, &c, &d};
    for (int r = 0; r < 4; ++r) {
        for (int s = r + 1; s < 4; ++s) {
            const float t = rows[r]->v[s];
            rows[r]->v[s] = rows[s]->v[r];
            rows[s]->v[r] = t;
        }
    }
}

#endif

}  // namespace radar
