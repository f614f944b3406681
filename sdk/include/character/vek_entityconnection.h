#pragma once

#include "vek_entityinteraction.h"

namespace vek {

/// Keeps a character and the body of its root bone in one island, so that they wake and sleep together.
class VEK_API EntityConnection : public EntityInteraction {
    VEK_ITEM(EntityConnection, EntityInteraction, 1028)

public:
    bool hasContact() const override { return true; }

private:
    friend class Character;

    EntityConnection() = default;
    EntityConnection(Entity* entity1, Entity* entity2) : EntityInteraction(entity1, entity2) {}
};

} // namespace vek
