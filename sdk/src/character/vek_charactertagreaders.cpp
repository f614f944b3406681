// The reader of "character", and those of the tags inside it.

#include "character/vek_balljointtagreader.h"
#include "character/vek_bonetagreader.h"
#include "character/vek_character.h"
#include "character/vek_characterelementtagreader.h"
#include "character/vek_charactergeometrytagreader.h"
#include "character/vek_characterrbelementtagreader.h"
#include "character/vek_charactertagreader.h"
#include "character/vek_hingejointtagreader.h"
#include "reader/vek_frametagreader.h"
#include "reader/vek_readermodule.h"
#include "reader/vek_userdataevent.h"
#include "reader/vek_userdatatagreader.h"
#include "rigidbody/vek_rbelement.h"
#include "rigidbody/vek_rbmaterial.h"
#include "vek_eventhandler.h"
#include "vek_itemcontainer.h"
#include "vek_itemwatch.h"

#include <cstdio>

namespace vek {
namespace {

/// Inside a character, a shorter list is ignored and does not fail the load.
constexpr int tupleLength = 3;

} // namespace

// "character"

void CharacterTagReader::registerBoneUserData(const String& boneName, const String& userData) {
    // User data is only collected here, because the bones do not exist until the factory has
    // computed the character. onEnd sends it.
    m_boneUserData.append(std::make_unique<BoneUserData>(BoneUserData{boneName, userData}));
    m_boneUserData.getLast()->userData.trim();
}

void CharacterTagReader::onAttribute(const String& name, bool value) {
    if (name == "active")
        m_active = value;
}

void CharacterTagReader::onAttribute(const String& name, const String& value) {
    // Any other value leaves the factory's coordinate type as it was.
    if (name == "coordinate" && value == "relative")
        m_factory.setCoordinateType(CharacterFactory::CoordinateType::Relative);
    else if (name == "coordinate" && value == "absolute")
        m_factory.setCoordinateType(CharacterFactory::CoordinateType::Absolute);
    // The base sees every string attribute, "coordinate" included.
    ItemTagReader::onAttribute(name, value);
}

TagReader* CharacterTagReader::getTagReader(const String& path) {
    // A bone directly under the character is a root, so its parent name is empty. It gets `this`
    // to bring its user data back.
    if (path.endsWith("/bone"))
        return VEK_NEW BoneTagReader(&m_factory, String(), this);
    // With no enclosing element there is no element name to pass, hence the null.
    if (path.endsWith("/geometry"))
        return VEK_NEW CharacterGeometryTagReader(&m_factory, nullptr);
    // The running count gives every element of this character a name of its own.
    if (path.endsWith("/characterelement"))
        return VEK_NEW CharacterElementTagReader(&m_factory, m_elementCount++);
    return ItemTagReader::getTagReader(path);
}

void CharacterTagReader::onEnd() {
    // Without a character nothing is inserted, no user data is sent, and the base's onEnd is not
    // run either.
    Character* character = m_factory.computeCharacter();
    if (!character)
        return;
    character->setActive(m_active);

    const ItemWatch watch(character); // Any handler may delete it.
    insertItem(character);
    // Sent after insertion, so a handler is given a bone of a character that is already in place.
    sendBoneUserData(*character, watch);
    // The base's end handling is skipped when a handler has deleted the character.
    if (!watch.wasDeleted())
        ItemTagReader::onEnd();
}

void CharacterTagReader::sendBoneUserData(const Character& character, const ItemWatch& watch) const {
    for (const auto& record : m_boneUserData) {
        // Fetched again for every record, because the handler just called may have changed it or
        // deleted the character. Both are checked before a bone is looked up.
        EventHandler* handler = getReaderModule()->getUserDataEventHandler();
        if (!handler || watch.wasDeleted())
            return;
        // A record whose bone is not found is passed over, and the rest are still sent.
        if (Bone* bone = character.getBone(record->boneName.getArray())) {
            UserDataEvent event(bone, record->userData);
            handler->handleEvent(&event);
        }
    }
}

// "bone"

void BoneTagReader::onAttribute(const String& name, bool value) {
    if (name == "simulated")
        m_simulated = value;
}

void BoneTagReader::onAttribute(const String& name, float value) {
    if (name == "mass")
        readNumber(name, value, m_mass);
}

void BoneTagReader::onAttribute(const String& name, int count, const float* values) {
    // Read into a local first, so m_frame changes only if the tuple was read successfully.
    Point origin;
    if (name == "origin" && count >= tupleLength && readTuple(name, count, values, origin))
        m_frame.setOrigin(origin);
}

void BoneTagReader::onAttribute(const String& name, const String& value) {
    if (name == "name") {
        m_name = value;
        requireInheritableName(value.getView());
    }
}

TagReader* BoneTagReader::getTagReader(const String& path) {
    // Attributes are read before child tags, so m_name is known by now. It becomes the parent name
    // of a nested bone and the bone name of a joint.
    if (path.endsWith("/bone"))
        return VEK_NEW BoneTagReader(m_factory, m_name, m_owner);
    if (path.endsWith("/balljoint"))
        return VEK_NEW BallJointTagReader(m_factory, m_name);
    if (path.endsWith("/hingejoint"))
        return VEK_NEW HingeJointTagReader(m_factory, m_name);
    if (path.endsWith("/characterrbelement"))
        return VEK_NEW CharacterRBElementTagReader();
    if (path.endsWith("/userdata"))
        return VEK_NEW UserDataTagReader();
    return TagReader::getTagReader(path);
}

void BoneTagReader::onChildEnd(const String& name, TagReader* child) {
    if (const auto* frame = readerCast<FrameTagReader>(child)) {
        // Replaces the whole frame, including an origin that came as an attribute.
        m_frame = frame->getFrame();
    } else if (auto* element = readerCast<CharacterRBElementTagReader>(child)) {
        // release() gives the element to the factory. Without a factory or an item nothing is
        // taken from the child.
        if (m_factory && element->getItem())
            m_factory->insertRBElement(m_name.getArray(), takeItem<RBElement>(name, child).release(),
                                       element->getBlockInteractions());
    } else if (const auto* userData = readerCast<UserDataTagReader>(child)) {
        // Several "userdata" tags in one bone are joined in the order in which they end.
        m_userData += userData->getUserData();
    }
}

void BoneTagReader::onEnd() {
    // Child tags end first, so the factory gets nested bones, joints and elements before the bone
    // that holds them. A thigh inside a pelvis is inserted first and refers to "pelvis" by name
    // only.
    if (m_factory)
        m_factory->insertBone(m_name.getArray(), m_parentName.getArray(), m_frame, m_mass, m_simulated);
    // A bone without user data is not registered, so no event is sent for it.
    if (m_owner && !m_userData.isEmpty())
        m_owner->registerBoneUserData(m_name, m_userData);
}

// "balljoint" and "hingejoint"

void CharacterJointTagReader::onAttribute(const String& name, float value) {
    if (name == "damping")
        readNumber(name, value, m_damping);
}

void CharacterJointTagReader::onAttribute(const String& name, int count, const float* values) {
    if (count < tupleLength)
        return;
    if (name == "axis")
        readTuple(name, count, values, m_axis);
    else if (name == "bonevector")
        readTuple(name, count, values, m_boneVector);
}

void BallJointTagReader::onAttribute(const String& name, float value) {
    // "twistangle" sets both limits: 0.5 gives -0.5 to 0.5. Attributes apply as they arrive, so a
    // "mintwist" or "maxtwist" that follows narrows or widens one side, while one that came
    // earlier is overwritten.
    if (name == "coneangle")
        readNumber(name, value, m_coneAngle);
    else if (name == "twistangle" && readNumber(name, value, m_maxTwist))
        m_minTwist = -m_maxTwist;
    else if (name == "mintwist")
        readNumber(name, value, m_minTwist);
    else if (name == "maxtwist")
        readNumber(name, value, m_maxTwist);
    // The base picks out "damping" and ignores the names handled above.
    CharacterJointTagReader::onAttribute(name, value);
}

void BallJointTagReader::onEnd() {
    // The limits and vectors go over in one call at the end, so the order of the attributes
    // matters only where two of them set the same value.
    if (m_factory)
        m_factory->setBallJoint(m_boneName.getArray(), m_axis, m_boneVector, m_coneAngle, m_minTwist,
                                m_maxTwist, m_damping);
}

void HingeJointTagReader::onAttribute(const String& name, float value) {
    if (name == "hingemin")
        readNumber(name, value, m_minBend);
    else if (name == "hingemax")
        readNumber(name, value, m_maxBend);
    CharacterJointTagReader::onAttribute(name, value);
}

// To the factory too, a zero bone vector is none.
void HingeJointTagReader::onEnd() {
    if (m_factory)
        m_factory->setHingeJoint(m_boneName.getArray(), m_axis, m_boneVector, m_minBend, m_maxBend,
                                 m_damping);
}

// "geometry"

void CharacterGeometryTagReader::onAttribute(const String& name, int value) {
    // The cast keeps the bit pattern, so -1 in the file becomes a mask with every bit set.
    if (name == "collisiongroupmask")
        m_collisionGroupMask = static_cast<unsigned>(value);
}

void CharacterGeometryTagReader::onAttribute(const String& name, float value) {
    if (name == "radius")
        readNumber(name, value, m_radius);
}

void CharacterGeometryTagReader::onAttribute(const String& name, const String& value) {
    // Only names are kept. The bones may not have reached the factory yet.
    if (name == "bone1")
        m_bone1 = value;
    else if (name == "bone2")
        m_bone2 = value;
}

void CharacterGeometryTagReader::onEnd() {
    if (m_factory)
        m_factory->insertGeometry(m_bone1.getArray(), m_bone2.getArray(), m_radius, m_collisionGroupMask,
                                  m_element);
}

// "characterelement"

CharacterElementTagReader::CharacterElementTagReader(CharacterFactory* factory, unsigned number)
    : m_factory(factory) {
    // The name comes from the position in the character: the first element is "elm0", the twelfth
    // "elm11". snprintf cuts it to the buffer and terminates it.
    std::snprintf(m_name, sizeof m_name, "elm%u", number);
}

void CharacterElementTagReader::onAttribute(const String& name, int value) {
    if (name == "layer")
        m_layer = static_cast<unsigned>(value);
}

void CharacterElementTagReader::onAttribute(const String& name, const String& value) {
    // The plain lookup comes first, so a name that the input does not know leaves the material
    // null and never reaches the typed find.
    if (name == "material")
        m_material = getInput()->find(value.getArray()) ? find<RBMaterial>(value) : nullptr;
}

TagReader* CharacterElementTagReader::getTagReader(const String& path) {
    // The geometry carries this element's generated name, which is how the factory can tell where
    // it belongs.
    if (path.endsWith("/geometry"))
        return VEK_NEW CharacterGeometryTagReader(m_factory, m_name);
    return TagReader::getTagReader(path);
}

void CharacterElementTagReader::onEnd() {
    // Nested geometries have ended by now, so the factory has been given them before the element
    // they name.
    if (m_factory)
        m_factory->insertElement(m_name, m_layer, m_material);
}

// "characterrbelement"

void CharacterRBElementTagReader::onAttribute(const String& name, bool value) {
    // Any other flag goes on to the base as the integer 1 or 0.
    if (name == "blockinteractions")
        m_blockInteractions = value;
    else
        RBElementTagReader::onAttribute(name, value ? 1 : 0);
}

} // namespace vek
