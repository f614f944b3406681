#include "vek_element.h"

#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"
#include "vek_boundedentity.h"
#include "vek_engine.h"
#include "vek_remotedebug.h"

#include <utility>

namespace vek {
namespace {

/// Whether the fat box is more than factor² times as long as the tight one.
bool isTooLoose(const AABB& fat, const AABB& tight, float factor) {
    const float factorSquared = factor * factor;
    return fat.getExtent().getLengthSquared() / (factorSquared * factorSquared) >
           tight.getExtent().getLengthSquared();
}

} // namespace

Element::Element() {
    RemoteDebug::createObject(this, DebugObjectType::Generic, className());
    RemoteDebug::createObject(&m_bounds, DebugObjectType::AxisAlignedBox, "AABB");
    publishBounds(true);
    RemoteDebug::addChild(this, &m_bounds);
    VEK_PUBLISH(this, "Interaction Layer", m_interactionLayer);
}

Element::~Element() {
    RemoteDebug::removeObject(&m_bounds);
}

void Element::serialize(SerializeOutputAdapter* out) {
    Item::serialize(out);
    out->writeUInt32(m_interactionLayer);
}

void Element::serialize(SerializeInputAdapter* in) {
    Item::serialize(in);
    m_interactionLayer = in->readUInt32();
}

bool Element::canInteractWith(Element* other) {
    const Engine* engine = getEngine();
    return engine && engine->canInteract(this, other);
}

Engine* Element::getEngine() const {
    return m_tie.owner ? m_tie.owner->getEngine() : nullptr;
}

void Element::setInteractionLayer(unsigned mask) {
    m_interactionLayer = mask;
    VEK_REPUBLISH(this, "Interaction Layer", m_interactionLayer);
}

bool Element::updateBounds() {
    // Even a point that happens to lie in the empty box has to reach the detector once.
    const bool isNew = std::exchange(m_tie.phase, Phase::Placed) != Phase::Placed;
    const float factor = getEngine()->getBoundsEnlargementFactor();
    if (factor == 0) {
        computeBounds(m_bounds);
        return true;
    }

    AABB tight;
    computeBounds(tight);
    const bool changed =
        isNew || !m_tie.owner->isActive() || !m_bounds.contains(tight) || isTooLoose(m_bounds, tight, factor);
    if (changed)
        m_bounds = AABB(tight.getOrigin(), tight.getExtent() * factor);
    publishBounds(false);
    return changed;
}

void Element::publishBounds(bool first) const {
    VEK_WRITE_PARAMETER(&m_bounds, first, "Origin", m_bounds.getOrigin());
    VEK_WRITE_PARAMETER(&m_bounds, first, "Extent", m_bounds.getExtent());
}

} // namespace vek
