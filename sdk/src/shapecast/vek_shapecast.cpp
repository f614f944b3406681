/*
 * Sweeps the elements of a cast along m_direction for at most m_maximumLength and keeps the hit
 * that the mode asks for. Changing the path or the mode only marks the cast dirty. The work is
 * done by performCast, reached from onUpdate once a handler is set, or on demand through
 * forceUpdate and getAllContacts. It clears the result, asks the ShapeCastInteraction pairs of
 * each element for a hit, hands the hits to record and publishes the outcome.
 */
#include "shapecast/vek_shapecast.h"

#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"
#include "shapecast/vek_shapecastevent.h"
#include "shapecast/vek_shapecastinteraction.h"
#include "vek_engine.h"
#include "vek_itemwatch.h"
#include "vek_remotedebug.h"

namespace vek {

ShapeCastEvent::ShapeCastEvent(ShapeCast* source) : m_source(source) {
    RemoteDebug::createObject(this, DebugObjectType::Generic, className());
    VEK_PUBLISH(this, "Source", m_source);
}

ShapeCast::ShapeCast() {
    m_result.length = m_maximumLength;
    announce(0);
}

ShapeCast::ShapeCast(const Frame& frame, const Direction& direction, float maximumLength, ShapeCastMode mode)
    : m_frame(frame), m_maximumLength(maximumLength), m_direction(direction) {
    m_result.length = m_maximumLength;
    setShapeCastMode(mode);
    announce(m_maximumLength);
}

void ShapeCast::announce(float extentLength) const {
    RemoteDebug::createObject(this, DebugObjectType::Line, className());
    VEK_PUBLISH(this, "Frame", m_frame);
    VEK_PUBLISH(this, "Direction", m_direction);
    VEK_PUBLISH(this, "Maximum Length", m_maximumLength);
    VEK_PUBLISH(this, "Has Contact", m_hasContact);
    VEK_PUBLISH(this, "Length", m_result.length);
    VEK_PUBLISH(this, "Point", m_result.point);
    VEK_PUBLISH(this, "Normal", m_result.normal);
    VEK_PUBLISH(this, "Local Element", m_result.localElement);
    VEK_PUBLISH(this, "Remote Element", m_result.remoteElement);
    VEK_PUBLISH(this, "Local Data", static_cast<unsigned>(m_result.localData));
    VEK_PUBLISH(this, "Remote Data", static_cast<unsigned>(m_result.remoteData));
    VEK_PUBLISH(this, "Shape Cast Event Handler", m_handler);
    VEK_PUBLISH(this, "ShapeCast Mode", static_cast<unsigned>(m_mode));
    publishExtent(true, extentLength);
}

void ShapeCast::publishExtent(bool first, float length) const {
    VEK_WRITE_PARAMETER(this, first, "Extent", m_frame.transformToLocal(m_direction * length));
}

void ShapeCast::setFrame(const Frame& frame) {
    if (frame == m_frame)
        return;
    m_frame = frame;
    VEK_REPUBLISH(this, "Frame", m_frame);
    onPathChanged();
}

void ShapeCast::setDirection(Direction direction) {
    if (direction == m_direction)
        return;
    m_direction = direction;
    VEK_REPUBLISH(this, "Direction", m_direction);
    onPathChanged();
}

void ShapeCast::setMaximumLength(float length) {
    if (length == m_maximumLength)
        return;
    m_maximumLength = length;
    VEK_REPUBLISH(this, "Maximum Length", m_maximumLength);
    onPathChanged();
}

// The element bounds cover the whole path, so a new frame, direction or length makes them stale.
// The dirty flag makes pairs that missed before cast again.
void ShapeCast::onPathChanged() {
    invalidateBounds();
    requestActivation();
    m_dirty = true;
}

// Keeps the rule that m_contacts exists in mode All and is null otherwise. Leaving All frees the
// list, so a pointer from getAllContacts dies with it.
void ShapeCast::setShapeCastMode(ShapeCastMode mode) {
    if (mode == m_mode)
        return;
    m_mode = mode;
    m_contacts.reset(mode == ShapeCastMode::All ? VEK_NEW Array<ShapeCastContact>() : nullptr);
    m_dirty = true;
}

void ShapeCast::setShapeCastEventHandler(EventHandler* handler) {
    m_handler = handler;
    VEK_REPUBLISH(this, "Shape Cast Event Handler", m_handler);
    if (m_handler)
        requestActivation();
}

// Casts at once but queues no ShapeCastEvent, which only onUpdate does. The comparisons depend on
// the order of the enumerators. ChangedPairs alone does not force the cast, so on a cast that is
// not dirty, pairs that missed may keep that answer.
void ShapeCast::forceUpdate(ForceUpdateType type) {
    if (type > ForceUpdateType::ChangedPairs)
        return;
    // The broad phase may send sensor events, whose handlers may destroy the cast.
    const ItemWatch watch(this);
    // The cast must meet what was inserted or moved since the last step, a floor put in just now say.
    if (Engine* engine = getEngine(); engine && type <= ForceUpdateType::Commit) {
        engine->commitBounds();
        if (type == ForceUpdateType::Synchronize && !watch.wasDeleted())
            engine->synchronize(this);
    }
    if (!watch.wasDeleted())
        performCast(type != ForceUpdateType::ChangedPairs);
}

// Serves a cast that is in no engine: it is inserted for this one query and then taken out again.
// A cast that is already inserted is left as it is.
void ShapeCast::forceUpdate(Engine* engine) {
    if (isInsertedIntoEngine())
        return;
    const ItemWatch watch(this);
    engine->insert(this);
    if (!watch.isGone())
        forceUpdate(ForceUpdateType::Synchronize);
    if (!watch.isGone())
        engine->remove(this);
}

// Returns null outside mode All, or if a handler destroyed the cast during the update. The list
// stays owned by the cast and is refilled by the next performCast.
const Array<ShapeCast::ShapeCastContact>* ShapeCast::getAllContacts() {
    const ItemWatch watch(this);
    if (m_contacts && m_dirty)
        forceUpdate(ForceUpdateType::Synchronize);
    return watch.wasDeleted() ? nullptr : m_contacts.get();
}

void ShapeCast::onUpdate(float) {
    // Without a handler the cast is put off. The dirty flag makes the next getAllContacts cast
    // anew, since bodies may have moved in this step.
    if (!m_handler) {
        m_dirty = true;
        return;
    }
    performCast(false);
    if (m_hasContact)
        getEngine()->queueEvent(VEK_NEW ShapeCastEvent(this), m_handler);
}

// Queued events refer to this cast as their source, so they must not outlive its stay in the
// engine. Events of other types give a null castEvent and stay queued.
void ShapeCast::onRemove() {
    getEngine()->purgeEvents([this](Event* event) {
        const auto* castEvent = itemCast<ShapeCastEvent>(event);
        return castEvent && castEvent->getSource() == this;
    });
}

void ShapeCast::performCast(bool force) {
    clearResult();
    const bool wantsFartherHits = m_mode == ShapeCastMode::Farthest || m_contacts;
    for (Element* element : getElements()) {
        for (ElementInteraction* interaction : element->getVolatileInteractions()) {
            auto* pair = itemCast<ShapeCastInteraction>(interaction);
            // In mode Nearest each hit shortens the reach for later pairs: with a maximum of 10
            // and a first hit at 4, the next pair is asked only up to 4. Farthest and All keep the
            // full length.
            const float limit = wantsFartherHits ? m_maximumLength : m_result.length;
            ShapeCastContact hit;
            if (pair && pair->cast(limit, &hit.length, &hit.point, &hit.normal, &hit.remoteData,
                                   &hit.localData, &hit.extraRemoteData, force || m_dirty)) {
                hit.localElement = element;
                hit.remoteElement = pair->getOtherElement(element);
                record(hit);
            }
        }
    }
    m_dirty = false;
    publishResult();
}

void ShapeCast::publishResult() const {
    VEK_REPUBLISH(this, "Length", m_result.length);
    VEK_REPUBLISH(this, "Point", m_result.point);
    VEK_REPUBLISH(this, "Normal", m_result.normal);
    VEK_REPUBLISH(this, "Remote Data", static_cast<unsigned>(m_result.remoteData));
    VEK_REPUBLISH(this, "Local Data", static_cast<unsigned>(m_result.localData));
    VEK_REPUBLISH(this, "Local Element", m_result.localElement);
    VEK_REPUBLISH(this, "Remote Element", m_result.remoteElement);
    VEK_REPUBLISH(this, "Has Contact", m_hasContact);
    publishExtent(false, m_result.length);
}

/// The normal keeps the value of the last hit.
void ShapeCast::clearResult() {
    // A cast that meets nothing reports the end of its path: from (0, 0, 0) along (0, 0, 1) with a
    // maximum of 5, the point is (0, 0, 5) and the length 5. Elements and data fall back to their
    // defaults.
    m_result = {m_frame.getOrigin() + m_direction * m_maximumLength, m_result.normal, m_maximumLength};
    m_hasContact = false;
    if (m_contacts)
        m_contacts->clear();
}

void ShapeCast::record(const ShapeCastContact& hit) {
    // The cleared length is already the maximum, so Farthest has to take its first hit by
    // m_hasContact. With hits at 3 and 7 out of 10, Farthest ends with 7 and the other modes with
    // 3.
    const bool isBest = m_mode == ShapeCastMode::Farthest ? !m_hasContact || hit.length > m_result.length
                                                          : hit.length < m_result.length;
    if (isBest) {
        m_result = hit;
        m_hasContact = true;
    }
    if (m_contacts)
        m_contacts->append(hit);
}

void ShapeCast::serialize(SerializeOutputAdapter* out) {
    BoundedEntity::serialize(out);
    out->writeFrame(m_frame);
    out->writeReal(m_maximumLength);
    out->writeVector(m_direction);
    out->writeEventHandler(m_handler);
    out->writeUInt32(static_cast<std::uint32_t>(m_mode));
}

// Reads in the order of writing. The mode goes through its setter so that m_contacts matches it.
void ShapeCast::serialize(SerializeInputAdapter* in) {
    constexpr unsigned short firstVersionWithMode = 0x1503;
    BoundedEntity::serialize(in);
    m_frame = in->readFrame();
    m_maximumLength = in->readReal();
    m_direction.set(in->readVector(), true);
    m_handler = in->readEventHandler();
    // Older files hold no mode, and reading one would consume the data that follows.
    setShapeCastMode(in->getFileVersion() >= firstVersionWithMode ? ShapeCastMode{in->readUInt32()}
                                                                  : ShapeCastMode::Nearest);

    VEK_REPUBLISH(this, "Frame", m_frame);
    VEK_REPUBLISH(this, "Maximum Length", m_maximumLength);
    VEK_REPUBLISH(this, "Direction", m_direction);
    VEK_REPUBLISH(this, "Shape Cast Event Handler", m_handler);
    VEK_REPUBLISH(this, "ShapeCast Mode", static_cast<unsigned>(m_mode));
}

} // namespace vek
