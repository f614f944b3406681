#pragma once

#include "vek_event.h"

namespace vek {

class Entity;

/// What the engine's two events about an entity share. When the entity leaves the engine, those still queued
/// are dropped.
class VEK_API EntityEvent : public Event {
public:
    Entity* getSource() const { return m_source; }

protected:
    explicit EntityEvent(Entity* source) : m_source(source) {}

private:
    Entity* m_source;
};

} // namespace vek
