#pragma once

#include "vek_interaction.h"

namespace vek {

/// A persistent interaction, such as a joint: the host inserts it, with both entities set, and removes it
/// before deleting either of them.
class VEK_API EntityInteraction : public Interaction {
    VEK_ITEM(EntityInteraction, Interaction, 1012)

public:
    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;

    void setEntity1(Entity* entity);
    void setEntity2(Entity* entity);
    Entity* getEntity1() const override { return m_entity1; }
    Entity* getEntity2() const override { return m_entity2; }

    /// Entity 2 for entity 1, and entity 1 for anything else.
    Entity* getOtherEntity(const Entity* entity) const { return entity != m_entity1 ? m_entity1 : m_entity2; }

protected:
    EntityInteraction();
    EntityInteraction(Entity* entity1, Entity* entity2);

private:
    friend class Engine;

    void joinEntities();
    void leaveEntities();
    void replaceEntity(Entity*& slot, Entity* entity, const char* label);
    void publish(bool first) const;

    Entity* m_entity1 = nullptr;
    Entity* m_entity2 = nullptr;
};

} // namespace vek
