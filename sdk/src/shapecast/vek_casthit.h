#pragma once

#include "vek_direction.h"
#include "vek_point.h"

#include <cstdint>
#include <optional>

namespace vek {

struct CastHit {
    float length = 0;
    Point point;
    Direction normal;
    std::intptr_t data = 0;
    int extraData = 0;
};

/// Answers `ShapeCastInteraction::forceCast`: writes a hit to the outputs that are wanted.
inline bool reportHit(const std::optional<CastHit>& hit, float* length, Point* point, Direction* normal,
                      std::intptr_t* data1, int* data2, int* data3) {
    if (!hit)
        return false;
    const auto write = [](auto* output, const auto& value) {
        if (output)
            *output = value;
    };
    write(length, hit->length);
    write(point, hit->point);
    write(normal, hit->normal);
    write(data1, hit->data);
    write(data2, 0);
    write(data3, hit->extraData);
    return true;
}

} // namespace vek
