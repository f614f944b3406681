/*
 * Exports frames as OpenGL matrices and picks primes from a table.
 */
#include "vek_util.h"

#include "vek_frame.h"

#include <algorithm>
#include <array>

namespace vek {

namespace {

template <typename Real>
void writeColumns(Real* out, const Frame& frame) {
    // Advances `out` by four, so the order of the calls sets the layout: three axes, then the
    // origin in elements 12 to 14.
    const auto writeColumn = [&out](const Tuple& xyz, Real w) {
        out = std::copy_n(xyz.getData(), 3, out);
        *out++ = w;
    };
    for (int axis = 0; axis < 3; ++axis)
        writeColumn(frame.getBase().getColumnVector(axis), 0);
    writeColumn(frame.getOrigin(), 1);
}

} // namespace

void Util::createGLMatrixf(float* out, const Frame& frame) {
    writeColumns(out, frame);
}

void Util::createGLMatrixd(double* out, const Frame& frame) {
    writeColumns(out, frame);
}

// The result is strictly larger, so 53 gives 97. From the last prime in the table upwards, `n`
// itself comes back.
unsigned Util::getLargerPrime(unsigned n) {
    static constexpr auto primes = std::to_array<unsigned>(
        {53,       97,       193,      389,       769,       1543,      3079,      6151,      12289,
         24593,    49157,    98317,    196613,    393241,    786433,    1572869,   3145739,   6291469,
         12582917, 25165843, 50331653, 100663319, 201326611, 402653189, 805306457, 1610612741});
    const auto larger = std::upper_bound(primes.begin(), primes.end(), n);
    return larger == primes.end() ? n : *larger;
}

} // namespace vek
