#pragma once

namespace vek {

/// The kind of an element. The ids of two elements choose the class of their interaction.
/// A host's own kinds may use any other number below `elementIdLimit`.
enum class ElementId : unsigned {
    Sphere = 2,
    ConvexPolyhedron = 3,
    HeightField = 4,
    TriangleMesh = 5,
    Capsule = 6,
    Box = 7,
    CustomTriangleMesh = 8,
    Wheel = 10,
    Character = 15,
    SphereSensor = 16,
    LineSensor = 17,
    BoxSensor = 18,
    PointCast = 21,
    SphereCast = 22,
    CapsuleCast = 23,
    BoxCast = 24,
};

inline constexpr unsigned elementIdLimit = 50;

} // namespace vek
