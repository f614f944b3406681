#include "vek_frame.h"

namespace vek {

void Frame::rotate(const Vector& rotation, const Point& pivot) {
    const Vector localPivot = transformToLocal(pivot - m_origin);
    rotate(rotation);
    m_origin = pivot - transformToParent(localPivot);
}

void Frame::orthonormalize() {
    const Direction x(m_base.getColumnVector(0));
    const Direction y(x.getPerpendicularProjection(m_base.getColumnVector(1)));
    m_base = x.isZero() || y.isZero() ? Matrix::identity() : Matrix(x, y, Direction(x.cross(y)));
}

} // namespace vek
