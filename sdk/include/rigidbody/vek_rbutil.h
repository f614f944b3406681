#pragma once

#include "vek_set.h"

namespace vek {

class RBElement;
class RBGeometry;
class RigidBody;

/// Mass properties and uniform scaling of bodies and their shapes.
class VEK_API RBUtil {
public:
    RBUtil() = delete;

    /// Gives the body the inertia of a solid box of its mass and of the size of the box around its elements,
    /// as if that were centred on the body's origin. Custom mesh elements do not count; a body with nothing
    /// else gets the zero tensor.
    ///
    /// This is the box's inertia, not the shape's: a sphere of radius r gets 2/3·m·r², 5/3 of a solid ball's
    /// 2/5·m·r², so it rolls down a slope at 0.6·g·sin(a) rather than 5/7 of that, and a ball that slides off
    /// at v ends rolling at 3/5·v rather than 5/7·v. Scene files give bodies this inertia too unless they
    /// state one. `RigidBody::setInertiaTensor` sets any other.
    static void computeInertiaTensor(RigidBody* body);

    /// Scales a geometry about its origin, unless it is in `scaled` already, and adds it to that set, which
    /// may be null. The host's own geometry classes, and meshes that read the host's arrays, stay as they
    /// are, and so do the sizes that their setters refuse, with a warning: a sphere's or a capsule's radius
    /// and a box under a negative factor, and a height field under one that is not positive.
    static void scale(RBGeometry* geometry, float factor, Set<RBGeometry*>* scaled);

    /// Scales an element's geometry and its offset from the body's origin.
    static void scale(RBElement* element, float factor, Set<RBGeometry*>* scaled);

    /// Scales all elements of a body. Its frame, mass and inertia stay.
    static void scale(RigidBody* body, float factor, Set<RBGeometry*>* scaled);
};

} // namespace vek
