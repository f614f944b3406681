#pragma once

#include "vek_plane.h"

#include <algorithm>
#include <span>

namespace vek {

/// Narrows a segment down to the part that lies inside a convex region, one boundary at a time.
class EdgeClip {
public:
    EdgeClip(const Point& start, const Point& end) : m_start(start), m_end(end) {}

    /// Takes how far the two original ends lie outside a boundary; a point on it is inside. False when
    /// nothing of the segment is left.
    bool cut(float startOutside, float endOutside) {
        if (startOutside > 0 && endOutside > 0)
            return false;
        if (startOutside > 0)
            m_entry = std::max(m_entry, startOutside / (startOutside - endOutside));
        else if (endOutside > 0)
            m_exit = std::min(m_exit, startOutside / (startOutside - endOutside));
        return m_entry <= m_exit;
    }

    /// Cuts away all that lies more than `margin` in front of any of the planes.
    bool cut(std::span<const Plane> planes, float margin = 0) {
        return std::all_of(planes.begin(), planes.end(), [&](const Plane& plane) {
            return cut(plane.getNormalProjection(m_start) - margin,
                       plane.getNormalProjection(m_end) - margin);
        });
    }

    /// Whether the segment leaves the region at the very point where it enters.
    bool grazes() const { return m_entry == m_exit; }

    bool keepsStart() const { return m_entry <= 0; }
    bool keepsEnd() const { return m_exit >= 1; }

    /// The ends of what is left.
    /// @{
    Point getStart() const { return keepsStart() ? m_start : getPointAt(m_entry); }
    Point getEnd() const { return keepsEnd() ? m_end : getPointAt(m_exit); }
    /// @}

private:
    Point getPointAt(float t) const { return m_start + (m_end - m_start) * t; }

    Point m_start;
    Point m_end;
    float m_entry = -maxFloat;
    float m_exit = maxFloat;
};

} // namespace vek
