#pragma once

#include "rigidbody/vek_rbelement.h"
#include "rigidbody/vek_rbgeometry.h"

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

} // namespace vek
