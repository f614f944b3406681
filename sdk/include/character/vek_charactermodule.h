#pragma once

#include "vek_module.h"

namespace vek {

class CharacterGeometry;
class Direction;
class Point;

/// Makes the characters of an engine collide and follow their bodies, and brings them to snapshots and scene
/// files. Insert it before the characters; they also need a `RigidBodyModule`.
class VEK_API CharacterModule : public Module {
    VEK_ITEM(CharacterModule, Module, 8001)

public:
    CharacterModule();

    /// Finds the nearest hit of a ray on the capsules of all characters, in world space. Any output may be
    /// null, and none is written on a miss.
    bool raycast(const Point& origin, const Direction& direction, CharacterGeometry** geometry,
                 Point* point = nullptr, Direction* normal = nullptr) const;

    Item* createInstanceOf(unsigned classID) override;

    void onItemInserted(Item* item) override;
    void onItemRemoved(Item* item) override;

protected:
    void onInsert() override;
    void onRemove() override;
    void beforeInteract(float dt) override;
    void afterUpdate(float dt) override;
};

} // namespace vek
