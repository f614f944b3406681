#pragma once

#include "vek_api.h"

namespace vek {

class Frame;

/// Small conveniences for hosts.
class VEK_API Util {
public:
    Util() = delete;

    /// Writes the frame as a 4 by 4 matrix for graphics interfaces: 16 values, column by column.
    static void createGLMatrixf(float* out, const Frame& frame);
    static void createGLMatrixd(double* out, const Frame& frame);

    /// The first prime above `n` in a series that starts at 53 and roughly doubles.
    /// Beyond the end of the series it is `n` itself.
    static unsigned getLargerPrime(unsigned n);
};

} // namespace vek
