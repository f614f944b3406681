#pragma once

#include "verlet/vek_vltobject.h"

#include <cstdint>

namespace vek {

/// Ties particles of one `VLTObject` together. A constraint holds parameters and measures the particles'
/// current positions; the solver moves them.
///
/// Constructors measure too, so the particles must exist already. They do not insert the constraint.
class VEK_API VLTConstraint {
    VEK_ALLOCATED(VLTConstraint)

public:
    enum class ConstraintType : std::uint32_t {
        Stiff = 0,  ///< Holds a rest value.
        Soft = 1,   ///< Has a rest value and a stiffness, but the `VLTIterativeSolver` leaves it alone.
        MinMax = 2, ///< Keeps the value within a range, and damps its change there.
    };

    virtual ~VLTConstraint() = default;

    ConstraintType getType() const { return m_type; }

    VLTObject* getVLTObject() const { return m_object; }
    void setVLTObject(VLTObject* object) { m_object = object; }

    bool isActive() const { return m_active; }
    void setActive(bool active) { m_active = active; }

protected:
    VLTConstraint(ConstraintType type, VLTObject* object) : m_type(type), m_object(object) {}
    VLTConstraint(const VLTConstraint&) = default;
    VLTConstraint& operator=(const VLTConstraint&) = default;

    Vector getVectorBetween(unsigned from, unsigned to) const {
        return m_object->getParticlePosition(to) - m_object->getParticlePosition(from);
    }

private:
    ConstraintType m_type;
    VLTObject* m_object;
    bool m_active = true;
};

} // namespace vek
