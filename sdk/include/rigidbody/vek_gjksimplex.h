#pragma once

#include "vek_vector.h"

#include <bit>

namespace vek {

/// Johnson's sub-simplex method: finds the point of a simplex that is closest to the origin.
///
/// The vertices lie in four slots, and a set of slots is a mask with bit i for slot i. The determinants of
/// all subsets are kept from one vertex to the next, so a new vertex costs only those of the subsets it is
/// part of. A subset's entries stay valid until one of its slots is filled again.
class VEK_API GjkSimplex {
public:
    static constexpr int slotCount = 4;

    /// The mask of all four slots: a tetrahedron around the origin.
    static constexpr int full = 15;

    static constexpr bool holds(int mask, int slot) { return (mask >> slot & 1) != 0; }
    static constexpr int firstFreeSlot(int mask) { return std::countr_one(static_cast<unsigned>(mask)); }

    /// Puts `vertex` into the first free slot of `bits`, which must not be full. Returns the subset that
    /// holds the closest point of the grown simplex, and that point in `closest`; 0 and the zero vector if
    /// the simplex is too degenerate to have one.
    int grow(int bits, const Vector& vertex, Vector& closest);

    /// Replaces the vertices of `mask` by `points` as seen from `origin`.
    void rebuild(int mask, const Vector (&points)[slotCount], const Vector& origin);

    /// The point closest to the origin on the line or plane through the vertices of `mask`.
    Vector computeVector(int mask) const { return interpolate(mask, m_points); }

    /// Blends one value per slot with the barycentric weights of `computeVector(mask)`.
    Vector interpolate(int mask, const Vector (&values)[slotCount]) const;

private:
    // The determinants are small differences of large products. In single precision they are mere noise once
    // one shape is some tens of times larger than the other, as a floor is.
    using Real = double;

    template <int Bits>
    int growFrom(const Vector& vertex, Vector& closest);

    void computeDeterminants(int bits, int k);
    void computeDeterminant(int subset, int added, int reference);
    int findClosestSubsimplex(int bits, int kBit) const;
    int backupClosest(int bits, int kBit) const;
    bool projectsInside(int subset) const;
    bool isCloserWithAny(int subset, int others) const;

    Vector m_points[slotCount];
    Real m_dotProducts[slotCount][slotCount] = {};
    Real m_determinants[full + 1][slotCount] = {};
};

} // namespace vek
