#pragma once

namespace vek {

class RBTriangle;

/// Whether the point of `triangle` at the parameters `s` and `t` of `Triangle::getPointAt` lies within its
/// face or on one of its flat edges or vertices, where the surface is the triangle's plane.
bool isOnFaceOrFlatFeature(const RBTriangle& triangle, float s, float t);

} // namespace vek
