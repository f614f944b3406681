#pragma once

#include "rigidbody/vek_float4.h"
#include "vek_frame.h"

namespace vek {

/// A base with its rows and its columns in registers. Each lane of an operation does for one coordinate what
/// `Matrix` does, in the same order, so that the results are the same to the bit.
class LaneBase {
public:
    // The last row is read from one float before it, so as not to read past the matrix.
    explicit LaneBase(const Matrix& base)
        : LaneBase(loadFloat4(base[0]), loadFloat4(base[1]), shiftDown(loadFloat4(&base[1][2]))) {}

    /// The fourth lanes may hold anything; they are never read.
    LaneBase(Float4 row0, Float4 row1, Float4 row2) : m_rows{row0, row1, row2} {
        // Interleaving the first two rows pairs up their x, their y and their z.
        const Float4 xy = __builtin_shufflevector(row0, row1, 0, 4, 1, 5);
        const Float4 zw = __builtin_shufflevector(row0, row1, 2, 6, 3, 7);
        m_columns[0] = __builtin_shufflevector(xy, row2, 0, 1, 4, 7);
        m_columns[1] = __builtin_shufflevector(xy, row2, 2, 3, 5, 7);
        m_columns[2] = __builtin_shufflevector(zw, row2, 0, 1, 6, 7);
    }

    float operator()(int row, int column) const { return m_rows[row][column]; }
    Float4 getRow(int row) const { return m_rows[row]; }
    Float4 getColumn(int column) const { return m_columns[column]; }

    Matrix toMatrix() const {
        const auto& [row0, row1, row2] = m_rows;
        return {row0[0], row0[1], row0[2], row1[0], row1[1], row1[2], row2[0], row2[1], row2[2]};
    }

    /// M·v.
    Float4 transform(Float4 v) const {
        return m_columns[0] * v[0] + m_columns[1] * v[1] + m_columns[2] * v[2];
    }

    /// Mᵀ·v.
    Float4 transformTransposed(Float4 v) const {
        return m_rows[0] * v[0] + m_rows[1] * v[1] + m_rows[2] * v[2];
    }

    /// The base that applies this one, and then `next`.
    LaneBase operator*(const LaneBase& next) const {
        return {transformTransposed(next.m_rows[0]), transformTransposed(next.m_rows[1]),
                transformTransposed(next.m_rows[2])};
    }

    LaneBase transpose() const { return {m_columns[0], m_columns[1], m_columns[2]}; }

private:
    static Float4 shiftDown(Float4 v) { return __builtin_shufflevector(v, v, 1, 2, 3, 3); }

    Float4 m_rows[3];
    Float4 m_columns[3];
};

/// A `Frame` made of a `LaneBase`, with the same operations and results.
struct LaneFrame {
    explicit LaneFrame(const Frame& frame) : base(frame.getBase()), origin(toFloat4(frame.getOrigin())) {}
    LaneFrame(const LaneBase& base, Float4 origin) : base(base), origin(origin) {}

    Frame toFrame() const { return {base.toMatrix(), Point(origin[0], origin[1], origin[2])}; }

    static Point toPoint(Float4 point) { return Point(toVector(point)); }

    Float4 transformToParent(Float4 point) const { return origin + base.transform(point); }
    Float4 transformToLocal(Float4 point) const { return base.transformTransposed(point - origin); }

    LaneFrame transformToParent(const LaneFrame& frame) const {
        return {frame.base * base, transformToParent(frame.origin)};
    }
    LaneFrame transformToLocal(const LaneFrame& frame) const {
        return {frame.base * base.transpose(), transformToLocal(frame.origin)};
    }

    LaneBase base;
    Float4 origin;
};

} // namespace vek
