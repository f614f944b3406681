/*
 * Builds casts and their elements from tags. Attributes are first collected in the readers'
 * fields. An element reader creates its element when its tag ends, and the enclosing cast reader
 * then takes that element over. The cast itself is created on first need and receives its
 * collected type, direction and length at the end of its own tag.
 */
#include "shapecast/vek_boxshapecastelementtagreader.h"
#include "shapecast/vek_capsuleshapecastelementtagreader.h"
#include "shapecast/vek_pointshapecastelementtagreader.h"
#include "shapecast/vek_shapecastelementtagreader.h"
#include "shapecast/vek_shapecasttagreader.h"
#include "shapecast/vek_sphereshapecastelementtagreader.h"

#include "reader/vek_frametagreader.h"
#include "shapecast/vek_boxshapecastelement.h"
#include "shapecast/vek_capsuleshapecastelement.h"
#include "shapecast/vek_pointshapecastelement.h"
#include "shapecast/vek_sphereshapecastelement.h"

namespace vek {

void ShapeCastTagReader::onAttribute(const String& name, int value) {
    if (name == "type")
        m_type = static_cast<unsigned>(value);
}

void ShapeCastTagReader::onAttribute(const String& name, float value) {
    if (name == "maximumlength")
        readNumber(name, value, m_maximumLength);
}

void ShapeCastTagReader::onAttribute(const String& name, int count, const float* values) {
    if (name == "direction")
        readTuple(name, count, values, m_direction);
}

// Creates the cast once and returns the same one afterwards, so frames, elements and the final
// settings all reach one object. The reader holds it from the start.
ShapeCast& ShapeCastTagReader::getCast() {
    if (!m_cast)
        m_cast = holdItem(VEK_NEW ShapeCast());
    return *m_cast;
}

void ShapeCastTagReader::onChildBegin(const String&, TagReader*) {
    getCast(); // A host's child reader may ask for it.
}

void ShapeCastTagReader::onChildEnd(const String& name, TagReader* child) {
    if (const auto* frame = readerCast<FrameTagReader>(child)) {
        getCast().setFrame(frame->getFrame());
    } else if (name.endsWith("shapecastelement")) {
        // A child may have produced no element, in which case nothing is inserted. Otherwise
        // release() hands the ownership to the cast.
        if (auto element = takeItem<ShapeCastElement>(name, child))
            getCast().insertElement(element.release());
    }
    ItemTagReader::onChildEnd(name, child);
}

void ShapeCastTagReader::onEnd() {
    // Makes sure that even a tag without children yields a cast.
    ShapeCast& cast = getCast();
    insertItem();
    cast.setType(m_type);
    cast.setDirection(m_direction);
    cast.setMaximumLength(m_maximumLength);
    ItemTagReader::onEnd();
}

void ShapeCastElementTagReader::onAttribute(const String& name, int value) {
    if (name == "layer")
        m_layer = static_cast<unsigned>(value);
}

void ShapeCastElementTagReader::onChildEnd(const String& name, TagReader* child) {
    if (const auto* frame = readerCast<FrameTagReader>(child))
        m_frame = frame->getFrame();
    ItemTagReader::onChildEnd(name, child);
}

// The element is created only now because its frame comes from a child tag and its sizes from
// attributes, and both are complete at this point. It is held here until the parent's onChildEnd
// takes it.
void ShapeCastElementTagReader::onEnd() {
    holdItem(createElement(m_frame))->setInteractionLayer(m_layer);
    ItemTagReader::onEnd();
}

ShapeCastElement* PointShapeCastElementTagReader::createElement(const Frame& frame) const {
    auto* element = VEK_NEW PointShapeCastElement();
    element->setLocalFrame(frame);
    return element;
}

void SphereShapeCastElementTagReader::onAttribute(const String& name, float value) {
    if (name == "radius")
        readNumber(name, value, m_radius);
}

ShapeCastElement* SphereShapeCastElementTagReader::createElement(const Frame& frame) const {
    return VEK_NEW SphereShapeCastElement(frame, m_radius);
}

void CapsuleShapeCastElementTagReader::onAttribute(const String& name, float value) {
    if (name == "radius")
        readNumber(name, value, m_radius);
    else if (name == "length")
        readNumber(name, value, m_length);
}

ShapeCastElement* CapsuleShapeCastElementTagReader::createElement(const Frame& frame) const {
    return VEK_NEW CapsuleShapeCastElement(frame, m_radius, m_length);
}

void BoxShapeCastElementTagReader::onAttribute(const String& name, int count, const float* values) {
    // A corner needs one value per axis. With any other count the attribute is ignored and
    // m_corner keeps its value.
    if (name == "corner" && count == 3)
        readTuple(name, count, values, m_corner);
}

ShapeCastElement* BoxShapeCastElementTagReader::createElement(const Frame& frame) const {
    return VEK_NEW BoxShapeCastElement(frame, m_corner);
}

} // namespace vek
