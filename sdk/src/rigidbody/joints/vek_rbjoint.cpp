/*
 * Ties the solver rows of a joint, and an optional block on interactions between its bodies, to
 * the joint's time in the engine. onInsert attaches the rows to the bodies, remembers engine and
 * module, and raises the block. In each step derived classes pass their rows on through handOver,
 * and onRemove takes rows and block out again. Derived classes name their rows in collectOwnRows,
 * on which all of this relies.
 */
#include "rigidbody/vek_rbjoint.h"

#include "rigidbody/vek_rbconstraint.h"
#include "rigidbody/vek_rigidbodymodule.h"
#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"
#include "vek_engine.h"
#include "vek_flushableobjectagent.h"
#include "vek_interactionblock.h"
#include "vek_itempin.h"

#include <utility>

namespace vek {
namespace {

// All joints share this one array. A result is good only until the next call, so a loop over it
// must not call anything that takes it again. Callers append at once and rely on it arriving
// empty.
Array<RBConstraint*>& takeScratchRows() {
    static Scratch<Array<RBConstraint*>> scratch;
    return scratch.take();
}

} // namespace

RBJoint::RBJoint() {
    RemoteDebug::createObject(this, DebugObjectType::Joint, className());
}

RBJoint::RBJoint(RigidBody* body1, RigidBody* body2, bool blockInteractions)
    : EntityInteraction(body1, body2), m_blockInteractions(blockInteractions) {
    RemoteDebug::createObject(this, DebugObjectType::Joint, className());
}

// Must run in the constructor of the concrete class: getClassName, collectOwnRows and
// publishParameters would resolve to a base version any earlier.
void RBJoint::announce(DebugObjectType type) {
    if (!RemoteDebug::isConnected())
        return;
    RemoteDebug::createObject(this, type, getClassName());
    Array<RBConstraint*>& rows = takeScratchRows();
    collectOwnRows(rows);
    for (const RBConstraint* row : rows)
        RemoteDebug::addChild(this, row, RemoteDebug::detailMask);
    publishParameters(true);
}

void RBJoint::collectConstraints(Array<RBConstraint*>* rows) {
    if (hasBodies())
        collectOwnRows(*rows);
}

// Sums absolute values, so rows at 3 and -4 give 7. It asks collectConstraints, so a joint that
// reports no rows, such as a broken one, yields 0.
float RBJoint::getConstraintMagnitude() {
    Array<RBConstraint*>& rows = takeScratchRows();
    collectConstraints(&rows);
    float sum = 0;
    for (const RBConstraint* row : rows)
        sum += std::abs(row->getMagnitude());
    return sum;
}

// The default collectConstraints repeats the rows of collectOwnRows, so a row may be listed twice.
// Use the result only for actions that can be repeated.
Array<RBConstraint*>& RBJoint::gatherAllRows() {
    // A class that the host derives may list its rows in either place.
    Array<RBConstraint*>& rows = takeScratchRows();
    collectOwnRows(rows);
    collectConstraints(&rows);
    return rows;
}

void RBJoint::clearImpulses() {
    for (RBConstraint* row : gatherAllRows())
        row->setMagnitude(0);
}

void RBJoint::attachToBodies(RBConstraint& row) const {
    row.setBody1(getRigidBody1());
    row.setBody2(getRigidBody2());
}

// The caller must have checked hasBodies, since the bodies are dereferenced here. Without a module
// the row is dropped silently.
void RBJoint::handOver(RBConstraint& row) const {
    // A body that has left the engine ahead of its joint must not be moved any more.
    RigidBodyModule* const module = getRigidBodyModule();
    if (module && getRigidBody1()->isInsertedIntoEngine() && getRigidBody2()->isInsertedIntoEngine())
        module->insertConstraint(&row);
}

void RBJoint::attachRowsToBodies() {
    Array<RBConstraint*>& rows = takeScratchRows();
    collectOwnRows(rows);
    for (RBConstraint* row : rows)
        attachToBodies(*row);
}

void RBJoint::onInsert() {
    attachRowsToBodies();

    Engine* const engine = getEngine();
    m_membership.engine = engine;
    m_membership.module = engine ? engine->findModule<RigidBodyModule>() : nullptr;
    // Needs the engine stored above; without it raiseBlock returns at once.
    raiseBlock();
}

void RBJoint::onRemove() {
    // Must be read before leaveEngine, which clears the pointer.
    const bool wasBlocking = m_membership.block != nullptr;
    leaveEngine();
    if (!wasBlocking)
        return;
    // The bodies may overlap, and would sleep on without noticing.
    for (RigidBody* body : {getRigidBody1(), getRigidBody2()}) {
        if (body && body->isDynamic())
            body->requestActivation();
    }
}

void RBJoint::leaveEngine() {
    // Goes first because liftBlock still needs the engine pointer that is cleared below.
    liftBlock();
    if (RigidBodyModule* module = getRigidBodyModule()) {
        for (RBConstraint* row : gatherAllRows())
            module->removeConstraint(row);
    }
    m_membership.module = nullptr;
    m_membership.engine = nullptr;
}

// Can be called repeatedly: an existing block makes it return, so onInsert and later notifications
// do not stack up blocks.
void RBJoint::raiseBlock() {
    if (!m_blockInteractions || m_membership.block || !m_membership.engine || !hasBodies())
        return;
    auto* block = VEK_NEW InteractionBlock(getRigidBody1(), getRigidBody2());
    m_membership.block = block;
    block->setManaged(true);
    RemoteDebug::addChild(this, block);
    const ItemPin pin(this);
    m_membership.engine->insert(block);
}

void RBJoint::liftBlock() {
    // The member is cleared before the engine is called, so a nested call finds nothing to delete
    // a second time.
    if (InteractionBlock* block = std::exchange(m_membership.block, nullptr)) {
        const ItemPin pin(this);
        m_membership.engine->remove(block); // `removeAll` may have come to the block first.
        delete block;
    }
}

// A clone may lack bodies, but other input must supply both.
void RBJoint::expectBodies(SerializeInputAdapter* in) const {
    in->expect(hasBodies() || in->isCloningAdapter());
}

void RBJoint::serialize(SerializeOutputAdapter* out) {
    EntityInteraction::serialize(out);
    out->writeBool(m_blockInteractions);
}

void RBJoint::serialize(SerializeInputAdapter* in) {
    EntityInteraction::serialize(in);
    // A missing entity passes here; expectBodies is the stricter test, made by the classes that
    // need it.
    for (Entity* entity : {getEntity1(), getEntity2()})
        in->expect(!entity || itemCast<RigidBody>(entity));
    m_blockInteractions = in->readBool();
}

} // namespace vek
