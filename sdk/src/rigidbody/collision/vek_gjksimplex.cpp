#include "rigidbody/vek_gjksimplex.h"

#include <array>
#include <utility>

namespace vek {
namespace {

constexpr int bit(int slot) {
    return 1 << slot;
}

// Written out rather than looped, so that nothing of it remains where the mask is a constant.
template <typename Visit>
void forEachSlot(int mask, Visit visit) {
    if (GjkSimplex::holds(mask, 0))
        visit(0);
    if (GjkSimplex::holds(mask, 1))
        visit(1);
    if (GjkSimplex::holds(mask, 2))
        visit(2);
    if (GjkSimplex::holds(mask, 3))
        visit(3);
}

} // namespace

// Each mask gets its own copy of the step, in which all the bookkeeping on masks has folded away and
// straight-line arithmetic is left.
template <int Bits>
[[gnu::flatten]] int GjkSimplex::growFrom(const Vector& vertex, Vector& closest) {
    constexpr int k = firstFreeSlot(Bits);
    m_points[k] = vertex;
    computeDeterminants(Bits, k);

    int mask = findClosestSubsimplex(Bits, bit(k));
    if (mask == 0)
        mask = backupClosest(Bits, bit(k));
    closest = computeVector(mask);
    return mask;
}

int GjkSimplex::grow(int bits, const Vector& vertex, Vector& closest) {
    static constexpr auto steps = []<int... Bits>(std::integer_sequence<int, Bits...>) {
        return std::array{&GjkSimplex::growFrom<Bits>...};
    }
    (std::make_integer_sequence<int, full>());
    return (this->*steps[bits])(vertex, closest);
}

void GjkSimplex::rebuild(int mask, const Vector (&points)[slotCount], const Vector& origin) {
    forEachSlot(mask, [&](int slot) {
        m_points[slot] = points[slot] - origin;
        computeDeterminants(mask & (bit(slot) - 1), slot);
    });
}

Vector GjkSimplex::interpolate(int mask, const Vector (&values)[slotCount]) const {
    Real x = 0, y = 0, z = 0, total = 0;
    forEachSlot(mask, [&](int slot) {
        const Real weight = m_determinants[mask][slot];
        x += weight * values[slot].getX();
        y += weight * values[slot].getY();
        z += weight * values[slot].getZ();
        total += weight;
    });
    const Real scale = total == 0 ? 1 : 1 / total;
    return {static_cast<float>(x * scale), static_cast<float>(y * scale), static_cast<float>(z * scale)};
}

// Enters slot k into the tables, for every subset of `bits` joined by k.
inline void GjkSimplex::computeDeterminants(int bits, int k) {
    const Real x = m_points[k].getX(), y = m_points[k].getY(), z = m_points[k].getZ();
    forEachSlot(bits | bit(k), [&](int i) {
        const Vector& point = m_points[i];
        m_dotProducts[i][k] = m_dotProducts[k][i] = x * point.getX() + y * point.getY() + z * point.getZ();
    });

    m_determinants[bit(k)][k] = 1;
    forEachSlot(bits, [&](int j) {
        m_determinants[bit(j) | bit(k)][j] = m_dotProducts[k][k] - m_dotProducts[k][j];
        m_determinants[bit(j) | bit(k)][k] = m_dotProducts[j][j] - m_dotProducts[j][k];
        forEachSlot(bits & (bit(j) - 1), [&](int i) {
            computeDeterminant(bit(i) | bit(j), k, j);
            computeDeterminant(bit(i) | bit(k), j, k);
            computeDeterminant(bit(j) | bit(k), i, k);
        });
    });

    if ((bits | bit(k)) == full)
        forEachSlot(full, [&](int j) { computeDeterminant(full - bit(j), j, j == 0 ? 1 : 0); });
}

// Johnson's recurrence Δj(X ∪ {j}) = Σ Δi(X)·(yi·ym − yi·yj) over the slots i of X, for any one slot m of X.
inline void GjkSimplex::computeDeterminant(int subset, int added, int reference) {
    Real sum = 0;
    forEachSlot(subset, [&](int i) {
        sum += m_determinants[subset][i] * (m_dotProducts[i][reference] - m_dotProducts[i][added]);
    });
    m_determinants[subset | bit(added)][added] = sum;
}

// Whether the origin's projection on the subset's line or plane lies strictly between its vertices.
inline bool GjkSimplex::projectsInside(int subset) const {
    bool inside = true;
    forEachSlot(subset, [&](int i) { inside &= m_determinants[subset][i] > 0; });
    return inside;
}

inline bool GjkSimplex::isCloserWithAny(int subset, int others) const {
    bool closer = false;
    forEachSlot(others, [&](int i) { closer |= m_determinants[subset | bit(i)][i] > 0; });
    return closer;
}

// The new vertex was found beyond the old closest point, so only subsets that hold it are candidates.
inline int GjkSimplex::findClosestSubsimplex(int bits, int kBit) const {
#pragma GCC unroll 16
    for (int kept = bits; kept >= 0; --kept) {
        const int subset = kept | kBit;
        if ((kept & ~bits) == 0 && projectsInside(subset) && !isCloserWithAny(subset, bits & ~kept))
            return subset;
    }
    return 0;
}

// Rounding can leave no subset that meets Johnson's conditions; then the candidates are simply measured.
[[gnu::noinline]] int GjkSimplex::backupClosest(int bits, int kBit) const {
    int closest = 0;
    float best = maxFloat;
    for (int kept = bits; kept >= 0; --kept) {
        const int subset = kept | kBit;
        if ((kept & ~bits) != 0 || !projectsInside(subset))
            continue;
        const float squaredDistance = computeVector(subset).getLengthSquared();
        if (squaredDistance < best) {
            best = squaredDistance;
            closest = subset;
        }
    }
    return closest;
}

} // namespace vek
