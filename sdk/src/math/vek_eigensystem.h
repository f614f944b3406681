#pragma once

#include "vek_matrix.h"
#include "vek_point.h"
#include "vek_vector.h"

#include <optional>

namespace vek {

/// The eigenvalues and the matching unit eigenvectors of a symmetric 3 by 3 matrix.
struct EigenSystem {
    /// Reads the upper triangle only. Empty if the iteration does not converge.
    static std::optional<EigenSystem> of(const Matrix& symmetric);

    Matrix getVectorsAsColumns() const { return Matrix(vectors[0], vectors[1], vectors[2]); }

    float values[3] = {};
    Vector vectors[3];
};

/// The first two moments of a set of points: what both least-squares fits start from.
struct PointSpread {
    /// `pointAt(i)` gives each of the `count` points.
    template <typename PointAt>
    PointSpread(unsigned count, PointAt pointAt) {
        for (unsigned i = 0; i < count; ++i)
            mean += Vector(pointAt(i));
        mean = mean.scale(1.0f / static_cast<float>(count));

        for (unsigned i = 0; i < count; ++i) {
            const Vector offset = pointAt(i) - mean;
            scatter +=
                Matrix(offset.scale(offset.getX()), offset.scale(offset.getY()), offset.scale(offset.getZ()));
        }
    }

    Point mean;
    Matrix scatter{Vector(), Vector(), Vector()}; ///< Σ (p − mean)(p − mean)ᵀ.
};

} // namespace vek
