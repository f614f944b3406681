/*
 * Builds the element that pairs a geometry with a material and a frame. Attributes look up the
 * geometry and the material by name, a frame child supplies the placement, and onEnd lets
 * createElement choose the element class by the geometry's class. The finished element is held,
 * not inserted, so that the reader of the enclosing body can take it.
 */
#include "rigidbody/vek_rbelementtagreader.h"

#include "reader/vek_frametagreader.h"
#include "rigidbody/vek_rbboxelement.h"
#include "rigidbody/vek_rbcapsuleelement.h"
#include "rigidbody/vek_rbconvexpolyhedronelement.h"
#include "rigidbody/vek_rbcustomtrianglemeshelement.h"
#include "rigidbody/vek_rbheightfieldelement.h"
#include "rigidbody/vek_rbmaterial.h"
#include "rigidbody/vek_rbsphereelement.h"

namespace vek {

void RBElementTagReader::onAttribute(const String& name, int value) {
    if (name == "layer")
        m_layer = static_cast<unsigned>(value);
}

void RBElementTagReader::onAttribute(const String& name, const String& value) {
    if (name == "geometry")
        m_geometry = find<RBGeometry>(value);
    else if (name == "material")
        m_material = find<RBMaterial>(value);
}

// If there are several frame children, the last one counts.
void RBElementTagReader::onChildEnd(const String& name, TagReader* child) {
    if (const auto* frame = readerCast<FrameTagReader>(child))
        m_frame = frame->getFrame();
    ItemTagReader::onChildEnd(name, child);
}

void RBElementTagReader::onEnd() {
    // createElement gives null both for a missing geometry and for a class it does not know;
    // m_geometry tells the two apart for the message. The layer is set only after this check.
    RBElement* element = holdItem(createElement());
    if (!element) {
        fail(m_geometry ? "No element fits the class of 'geometry'" : "Missing 'geometry'");
        return;
    }
    element->setInteractionLayer(m_layer);
    ItemTagReader::onEnd();
}

// The first cast that succeeds decides. Testing for the polyhedron before the box would give a box
// an RBConvexPolyhedronElement.
RBElement* RBElementTagReader::createElement() const {
    // A box is a polyhedron too, and a height field a custom mesh, so the order matters.
    if (auto* sphere = itemCast<RBSphereGeometry>(m_geometry))
        return VEK_NEW RBSphereElement(sphere, m_material, m_frame);
    if (auto* box = itemCast<RBBoxGeometry>(m_geometry))
        return VEK_NEW RBBoxElement(box, m_material, m_frame);
    if (auto* capsule = itemCast<RBCapsuleGeometry>(m_geometry))
        return VEK_NEW RBCapsuleElement(capsule, m_material, m_frame);
    if (auto* polyhedron = itemCast<RBConvexPolyhedronGeometry>(m_geometry))
        return VEK_NEW RBConvexPolyhedronElement(polyhedron, m_material, m_frame);
    if (auto* field = itemCast<RBHeightFieldGeometry>(m_geometry))
        return VEK_NEW RBHeightFieldElement(field, m_material, m_frame);
    if (auto* mesh = itemCast<RBCustomTriangleMeshGeometry>(m_geometry))
        return VEK_NEW RBCustomTriangleMeshElement(mesh, m_material, m_frame);
    return nullptr;
}

} // namespace vek
