#pragma once

#include "vek_linesegment.h"

namespace vek {

/// The closest points of two segments.
///
/// The arithmetic is in double precision: for long and nearly parallel segments the determinant is the
/// difference of two large products, of which a float keeps only the rounding.
class SegmentPair {
public:
    /// A point on each segment, as `LineSegment::getPointAt` takes it.
    struct Parameters {
        float onFirst;
        float onSecond;
    };

    /// Segments count as parallel when the squared cross product of their extents is below a threshold. It
    /// is not scaled by their lengths, so very short ones always do.
    static constexpr float defaultParallelThreshold = 0.001f;

    SegmentPair(const LineSegment& first, const LineSegment& second) {
        const Vector& u = first.getExtent();
        const Vector& v = second.getExtent();
        const Vector w = first.getOrigin() - second.getOrigin();
        m_uu = dot(u, u);
        m_uv = dot(u, v);
        m_vv = dot(v, v);
        m_uw = dot(u, w);
        m_vw = dot(v, w);
    }

    bool isParallel(float threshold = defaultParallelThreshold) const { return getDeterminant() < threshold; }

    /// Of parallel segments, the pair nearest to the start of the first. A parameter whose numerator is below
    /// `snap` becomes 0.
    Parameters findClosest(float parallelThreshold = defaultParallelThreshold, float snap = 0) const {
        // Start from the closest points of the two lines. Clamping either parameter moves the other to the
        // foot of that end.
        const double determinant = getDeterminant();
        Fraction s{m_uv * m_vw - m_vv * m_uw, determinant};
        Fraction t{m_uu * m_vw - m_uv * m_uw, determinant};
        if (determinant < parallelThreshold || s.numerator < 0) {
            s = {0, 1};
            t = footOnSecond(0);
        } else if (s.numerator > s.denominator) {
            t = footOnSecond(1);
        }

        if (t.numerator <= 0)
            s = footOnFirst(0);
        else if (t.numerator > t.denominator)
            s = footOnFirst(1);
        return {s.clamp(snap), t.clamp(snap)};
    }

    /// Pairs a point of one segment with the nearest point of the other.
    /// @{
    Parameters projectFromFirst(float s) const { return {s, footOnSecond(s).clamp(0)}; }
    Parameters projectFromSecond(float t) const { return {footOnFirst(t).clamp(0), t}; }
    /// @}

private:
    /// Kept undivided, since a segment may have no length.
    struct Fraction {
        double numerator;
        double denominator;

        /// The value, limited to [0, 1].
        float clamp(float snap) const {
            if (numerator <= 0 || numerator < snap)
                return 0;
            return numerator < denominator ? static_cast<float>(numerator / denominator) : 1;
        }
    };

    static double dot(const Vector& a, const Vector& b) {
        return double{a[0]} * b[0] + double{a[1]} * b[1] + double{a[2]} * b[2];
    }

    double getDeterminant() const { return m_uu * m_vv - m_uv * m_uv; }
    Fraction footOnFirst(double t) const { return {t * m_uv - m_uw, m_uu}; }
    Fraction footOnSecond(double s) const { return {s * m_uv + m_vw, m_vv}; }

    // The products of the extents u and v, and of the offset w from the second start to the first.
    double m_uu;
    double m_uv;
    double m_vv;
    double m_uw;
    double m_vw;
};

} // namespace vek
