#include "vek_action.h"

#include "vek_engine.h"
#include "vek_entity.h"
#include "vek_remotedebug.h"

namespace vek {

Action::Action(Entity* entity) : m_entity(entity) {
    RemoteDebug::createObject(this, DebugObjectType::Generic, className());
    if (entity)
        RemoteDebug::addChild(entity, this);
}

Action::~Action() {
    Engine::cancelNotification(this);
}

bool Action::isActive() const {
    return m_entity && m_entity->isActive();
}

Engine* Action::getEngine() const {
    return m_entity ? m_entity->getEngine() : nullptr;
}

void Action::requestNotification() {
    if (Engine* engine = getEngine())
        engine->requestNotification(this);
}

} // namespace vek
