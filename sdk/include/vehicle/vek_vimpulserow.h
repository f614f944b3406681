#pragma once

#include <limits>

namespace vek {

/// One scalar constraint of a drivetrain, whose accumulated impulse stays between two bounds.
struct VImpulseRow {
    /// The whole impulse of a solve. Rows that keep it apply it again at the start of the next.
    float magnitude = 0;
    float minimum = 0;
    float maximum = 0;
    /// The error that a unit impulse removes. It is negative where an impulse adds to the error.
    float denominator = 0;
    bool solved = true;

    /// Bounds the magnitude alike in both directions.
    void setLimit(float limit) {
        minimum = -limit;
        maximum = limit;
    }

    void removeLimit() { setLimit(std::numeric_limits<float>::infinity()); }

    /// Changes the magnitude to cancel `error`, as far as the bounds allow, and calls `apply` with the
    /// change. The row is solved instead if the error is within `tolerance`, or asks for more than a bound
    /// that the magnitude has reached.
    template <typename Apply>
    void solve(float error, float tolerance, Apply&& apply) {
        const float demand = denominator < 0 ? -error : error;
        solved =
            !(magnitude < minimum || magnitude > maximum || (demand < -tolerance && magnitude > minimum) ||
              (demand > tolerance && magnitude < maximum));
        if (solved)
            return;

        float impulse = denominator != 0 ? error / denominator : 0;
        magnitude += impulse;
        if (magnitude > maximum) {
            impulse -= magnitude - maximum;
            magnitude = maximum;
        } else if (magnitude < minimum) {
            impulse -= magnitude - minimum;
            magnitude = minimum;
        }
        apply(impulse);
    }
};

} // namespace vek
