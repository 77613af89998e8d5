#pragma once
// Four doubles handled as one value, so a hot loop keeps its accumulators in vector
// registers. GCC and Clang map it to their vector extension; elsewhere a plain struct
// does the same element-by-element operations, with the same results.
#include <cstring>

namespace matfit {

#if defined(__GNUC__)
typedef double Double4 __attribute__((vector_size(4 * sizeof(double))));
#else
struct Double4 {
    double lane[4];
    Double4& operator+=(const Double4& other) {
        for (int i = 0; i < 4; ++i) lane[i] += other.lane[i];
        return *this;
    }
    friend Double4 operator*(const Double4& v, double s) {
        return {{v.lane[0] * s, v.lane[1] * s, v.lane[2] * s, v.lane[3] * s}};
    }
};
#endif

// Loads and stores go through memcpy on a reference: passing a 32-byte vector by value
// between code built for different instruction sets would not agree on registers.
inline void loadDouble4(Double4& v, const double* values) { std::memcpy(&v, values, sizeof v); }
inline void storeDouble4(double* values, const Double4& v) { std::memcpy(values, &v, sizeof v); }

}  // namespace matfit
