#pragma once

#include "rigidbody/vek_rbelement.h"
#include "rigidbody/vek_rbgeometry.h"

#include <utility>

namespace vek {

/// Notices that an element's geometry was resized, reloaded or replaced. Contacts that last from step to step
/// are fixed in the bodies, so they would go on holding up a surface that is no longer there.
class RBShapeWatch {
public:
    /// Whether the shape differs from that of the last call.
    bool noticeChange(const RBElement& element) {
        const RBGeometry* geometry = element.getGeometry();
        if (geometry == m_geometry && geometry->getVersion() == m_version)
            return false;
        m_geometry = geometry;
        m_version = geometry->getVersion();
        return true;
    }

private:
    const RBGeometry* m_geometry = nullptr;
    unsigned m_version = 0;
};

/// Notices that the host placed either element or its body by hand. Velocities know nothing of such a jump,
/// so distances measured before it bound nothing after it.
class RBPlacementWatch {
public:
    /// Whether either was placed since the last call.
    bool noticeJump(const RBElement& element1, const RBElement& element2) {
        const unsigned sum = element1.getRigidBody()->getVersion() + element2.getRigidBody()->getVersion() +
                             element1.getVersion() + element2.getVersion();
        return std::exchange(m_versionSum, sum) != sum;
    }

private:
    unsigned m_versionSum = 0;
};

} // namespace vek
