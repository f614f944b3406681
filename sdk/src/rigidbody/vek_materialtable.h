#pragma once

#include "vek_hashtable.h"

#include <cstdint>

namespace vek {

class RBMaterial;

/// The values given to one pair of materials.
struct MaterialInteraction {
    VEK_ALLOCATED(MaterialInteraction)

public:
    const RBMaterial* material1;
    const RBMaterial* material2;
    float dynamicFriction = 0;
    float staticFriction = 0;
    float restitution = 0;

    /// Whether both are for the same pair, in either order.
    bool operator==(const MaterialInteraction& other) const {
        return (material1 == other.material1 && material2 == other.material2) ||
               (material1 == other.material2 && material2 == other.material1);
    }
};

/// Owns the `MaterialInteraction`s of a module.
class MaterialTable final : public HashTable<MaterialInteraction*> {
public:
    ~MaterialTable() override {
        for (const MaterialInteraction* pair : *this)
            delete pair;
    }

    unsigned hash(MaterialInteraction* pair) const override {
        const auto sum = reinterpret_cast<std::uintptr_t>(pair->material1) +
                         reinterpret_cast<std::uintptr_t>(pair->material2);
        return static_cast<std::uint32_t>(sum) % getBucketCount();
    }

    MaterialInteraction* findPair(const RBMaterial* material1, const RBMaterial* material2) const {
        MaterialInteraction probe{material1, material2};
        return find(&probe);
    }
};

} // namespace vek
