#include "math/vek_eigensystem.h"

#include <cmath>

namespace vek {
namespace {

constexpr int maximumIterations = 8;

// A Householder reduction to tridiagonal form, then the QL algorithm with implicit shifts. The system's
// values hold the diagonal throughout, and its vectors the product of the transformations so far.
class TridiagonalSolver {
public:
    explicit TridiagonalSolver(const Matrix& symmetric) {
        const float m00 = symmetric[0][0], m01 = symmetric[0][1], m02 = symmetric[0][2];
        const float m11 = symmetric[1][1], m12 = symmetric[1][2], m22 = symmetric[2][2];

        if (m02 == 0.0f) {
            m_system = {{m00, m11, m22}, {Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)}};
            m_offDiagonal[0] = m01;
            m_offDiagonal[1] = m12;
            return;
        }

        // The reflection in the y-z plane that turns (m01, m02) onto the y axis.
        const float length = std::hypot(m01, m02);
        const float a = m01 / length;
        const float b = m02 / length;
        const float q = 2.0f * a * m12 + b * (m22 - m11);
        m_system = {{m00, m11 + b * q, m22 - b * q}, {Vector(1, 0, 0), Vector(0, a, b), Vector(0, b, -a)}};
        m_offDiagonal[0] = length;
        m_offDiagonal[1] = m12 - a * q;
    }

    std::optional<EigenSystem> solve() {
        if (isolate(0) && isolate(1))
            return m_system;
        return std::nullopt;
    }

private:
    // Drives the off-diagonal element behind `first` to zero, which leaves an eigenvalue on the diagonal.
    bool isolate(int first) {
        for (int iteration = 0; iteration < maximumIterations; ++iteration) {
            const int last = findBlockEnd(first);
            if (last == first)
                return true;
            sweep(first, last);
        }
        return false;
    }

    // The matrix splits where an off-diagonal element vanishes in the rounding of its neighbours.
    int findBlockEnd(int first) const {
        for (int i = first; i < 2; ++i) {
            const float neighbours = std::abs(m_system.values[i]) + std::abs(m_system.values[i + 1]);
            if (std::abs(m_offDiagonal[i]) + neighbours == neighbours)
                return i;
        }
        return 2;
    }

    // One QL step on a block, shifted by the eigenvalue of its leading 2 by 2 corner that is nearer d[first].
    void sweep(int first, int last) {
        float* const d = m_system.values;
        float* const e = m_offDiagonal;

        float g = (d[first + 1] - d[first]) / (2.0f * e[first]);
        const float root = std::sqrt(g * g + 1.0f);
        g = d[last] - d[first] + e[first] / (g >= 0.0f ? g + root : g - root);

        float sine = 1.0f;
        float cosine = 1.0f;
        float p = 0.0f;
        for (int i = last - 1; i >= first; --i) {
            const float f = sine * e[i];
            const float h = cosine * e[i];
            e[i + 1] = std::abs(f) >= std::abs(g) ? findRotation(f, g, sine, cosine)
                                                  : findRotation(g, f, cosine, sine);

            g = d[i + 1] - p;
            const float r = (d[i] - g) * sine + 2.0f * h * cosine;
            p = sine * r;
            d[i + 1] = g + p;
            g = cosine * r - h;
            rotateVectors(i, sine, cosine);
        }
        d[first] -= p;
        e[first] = g;
        e[last] = 0.0f;
    }

    // Splits (major, minor) into a signed length, which it returns, and a unit pair, without overflow.
    static float findRotation(float major, float minor, float& unitMajor, float& unitMinor) {
        const float ratio = minor / major;
        const float root = std::sqrt(ratio * ratio + 1.0f);
        unitMajor = 1.0f / root;
        unitMinor = ratio * unitMajor;
        return major * root;
    }

    void rotateVectors(int i, float sine, float cosine) {
        const Vector left = m_system.vectors[i];
        const Vector right = m_system.vectors[i + 1];
        m_system.vectors[i] = left.scale(cosine) - right.scale(sine);
        m_system.vectors[i + 1] = left.scale(sine) + right.scale(cosine);
    }

    EigenSystem m_system;
    float m_offDiagonal[3] = {};
};

} // namespace

std::optional<EigenSystem> EigenSystem::of(const Matrix& symmetric) {
    return TridiagonalSolver(symmetric).solve();
}

} // namespace vek
