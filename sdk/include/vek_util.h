#pragma once

#include "vek_api.h"

namespace vek {

class Frame;

/// Small conveniences for hosts.
class VEK_API Util {
public:
    Util() = delete;

    /// Writes the frame as the 16 values of a 4 by 4 matrix, column by column, as graphics interfaces take
    /// it.
    static void createGLMatrixf(float* out, const Frame& frame);
    static void createGLMatrixd(double* out, const Frame& frame);

    /// The first prime above `n` in a series that starts at 53 and roughly doubles; `n` itself beyond its
    /// end.
    static unsigned getLargerPrime(unsigned n);
};

} // namespace vek
