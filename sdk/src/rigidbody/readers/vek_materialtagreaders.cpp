/*
 * Reads materials and the friction and restitution that apply between two of them. The material
 * reader creates its item in onBegin and writes attributes straight into it, so onBegin must run
 * before the first attribute. The interaction reader makes no item: it stores names and numbers,
 * and its onEnd hands them to the engine's RigidBodyModule.
 */
#include "rigidbody/vek_rbmaterialinteractiontagreader.h"
#include "rigidbody/vek_rbmaterialtagreader.h"

#include "reader/vek_readermodule.h"
#include "rigidbody/vek_rbmaterial.h"
#include "rigidbody/vek_rigidbodymodule.h"
#include "vek_engine.h"

namespace vek {

void RBMaterialTagReader::onBegin() {
    m_material = holdItem(VEK_NEW RBMaterial());
}

void RBMaterialTagReader::onAttribute(const String& name, float value) {
    // Read into a local first, so a number that readNumber rejects leaves the material's property
    // unchanged.
    float number = 0;
    if (name == "nominalstaticfriction" && readNumber(name, value, number))
        m_material->setNominalStaticFriction(number);
    else if (name == "nominaldynamicfriction" && readNumber(name, value, number))
        m_material->setNominalDynamicFriction(number);
    else if (name == "nominalrestitution" && readNumber(name, value, number))
        m_material->setNominalRestitution(number);
}

void RBMaterialTagReader::onEnd() {
    insertItem();
    ItemTagReader::onEnd();
}

void RBMaterialInteractionTagReader::onAttribute(const String& name, float value) {
    if (name == "staticfriction")
        readNumber(name, value, m_staticFriction);
    else if (name == "dynamicfriction")
        readNumber(name, value, m_dynamicFriction);
    else if (name == "restitution")
        readNumber(name, value, m_restitution);
}

void RBMaterialInteractionTagReader::onAttribute(const String& name, const String& value) {
    if (name == "material1")
        m_material1Name = value;
    else if (name == "material2")
        m_material2Name = value;
}

// Without an engine, or with an engine that lacks the module, the reader fails. If a material is
// missing, nothing is set here. Note that setMaterialProperties takes the dynamic friction before
// the static one.
void RBMaterialInteractionTagReader::onEnd() {
    auto* material1 = find<RBMaterial>(m_material1Name);
    auto* material2 = find<RBMaterial>(m_material2Name);
    const Engine* engine = getReaderModule()->getEngine();
    auto* module = engine ? engine->findModule<RigidBodyModule>() : nullptr;
    if (!module)
        fail("No RigidBodyModule to take the material interaction");
    else if (material1 && material2)
        module->setMaterialProperties(material1, material2, m_dynamicFriction, m_staticFriction,
                                      m_restitution);
}

} // namespace vek
