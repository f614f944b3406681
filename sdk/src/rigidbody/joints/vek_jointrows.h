#pragma once

#include "rigidbody/vek_rbconstraint.h"
#include "vek_array.h"
#include "vek_frame.h"

#include <cstddef>

namespace vek {

/// Makes a row measure both bodies along the same world axis.
inline void setAxes(RBConstraint& row, const Vector& axis) {
    row.setAxis1(axis);
    row.setAxis2(axis);
}

template <typename Row>
void setWorldAxes(Row (&rows)[3]) {
    for (int i = 0; i < 3; ++i)
        setAxes(rows[i], Matrix::identity().getColumnVector(i));
}

template <typename Row, std::size_t count>
void appendRows(Array<RBConstraint*>& list, Row (&rows)[count]) {
    for (Row& row : rows)
        list.append(&row);
}

/// The rotation vector, in world space, that takes `frame1` to where `relativeFrame` holds it in `frame2`.
inline Vector getOrientationError(const Frame& frame1, const Frame& frame2, const Frame& relativeFrame) {
    return frame1.getBase().getRotationVectorTo(frame2.transformToParent(relativeFrame).getBase());
}

} // namespace vek
