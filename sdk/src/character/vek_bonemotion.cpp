// A bone's frames, mass properties and velocities.

#include "character/vek_bone.h"

#include "character/vek_bonetree.h"
#include "character/vek_character.h"
#include "character/vek_characterjoint.h"
#include "character/vek_characterrigidbody.h"
#include "rigidbody/vek_rbcollisiondetector.h"
#include "rigidbody/vek_rbcontactconstraint.h"
#include "rigidbody/vek_rbelement.h"
#include "rigidbody/vek_rbutil.h"
#include "vek_flushableobjectagent.h"
#include "vek_remotedebug.h"

namespace vek {
namespace {

// addOwnMoment and addOwnInertia divide by the summed volume, so this factor cancels out there;
// only the ratio of the cubed radii matters.
constexpr float unitSphereVolume = 4.1887903f;
/// A solid sphere's moment of inertia over its mass and the square of its radius.
constexpr float sphereInertiaFactor = 0.4f;

// Only the origin is scaled. Scaling the base as well would put the factor into the axes, and the
// frame would stop being a rigid one.
Frame withScaledOrigin(const Frame& frame, float factor) {
    return {frame.getBase(), frame.getOrigin() * factor};
}

} // namespace

// Frames

Frame Bone::parentToWorld(const Frame& frame) const {
    // A root has no parent, so its frame is already in world space and passes through unchanged.
    return m_parent ? m_parent->getAbsoluteFrame().transformToParent(frame) : frame;
}

// The stale ancestors are brought up to date from the top down, each from its parent.
void Bone::updateAbsoluteFrame() const {
    // With no parent, or a parent whose cache is valid, one transform is enough and the scratch
    // list is not needed.
    if (!m_parent || m_parent->m_absoluteFrameValid) {
        m_absoluteFrame = parentToWorld(m_frame);
        m_absoluteFrameValid = true;
        return;
    }
    static Scratch<Array<const Bone*>> scratch;
    Array<const Bone*>& stale = scratch.take();
    // Collects from this bone upwards, stopping at the first ancestor with a valid cache or past
    // the root.
    for (const Bone* bone = this; bone && !bone->m_absoluteFrameValid; bone = bone->m_parent)
        stale.append(bone);
    // The list starts at this bone, so it is worked backwards: the topmost stale bone comes first,
    // and its child then finds a valid parent. With three entries the indices are 2, 1, 0.
    for (unsigned index = stale.getCount(); index-- > 0;) {
        const Bone* bone = stale[index];
        bone->m_absoluteFrame = bone->parentToWorld(bone->m_frame);
        bone->m_absoluteFrameValid = true;
    }
    stale.clear();
}

// A body has the axes of its bone, but its origin is the centre of mass. The result is in the same
// space as `boneFrame`, so a frame relative to the parent still has to go through parentToWorld.
Frame Bone::getBodyFrame(const Frame& boneFrame) const {
    return {boneFrame.getBase(), boneFrame.transformToParent(Point(m_centerOfMass))};
}

// Mass properties

/// Calls `visit(centre, radius, volume)` for each sphere that the mass is spread over, and returns the sum of
/// the volumes.
template <typename Visitor>
float Bone::forEachPiece(const Frame& reference, Visitor visit) const {
    // Centres reach `visit` in the coordinates of `reference`. A bone with neither children nor
    // elements visits nothing and returns 0, which callers must check before they divide.
    float totalVolume = 0;
    const auto visitSphere = [&](const Point& centre, float radius) {
        const float volume = unitSphereVolume * radius * radius * radius;
        visit(Vector(reference.transformToLocal(centre)), radius, volume);
        totalVolume += volume;
    };
    for (const Bone* child : m_children) {
        const Point midpoint = child->m_frame.getOrigin() * 0.5f;
        // The sphere spans the distance from this bone to the child. A child 2 away gives a centre
        // 1 away and a radius of 1; a child at the same origin gives a volume of 0.
        visitSphere(midpoint, Vector(midpoint).getLength());
    }
    for (const auto& info : m_rbElements)
        visitSphere(info->frame.getOrigin(), info->radius);
    return totalVolume;
}

// Adds up this bone and the descendants that ride on it without a simulated bone between. The sums
// are added to, not set, so the caller must start them at zero.
void Bone::computeCenterOfMass(const Frame& reference, Vector& weightedSum, float& totalMass) const {
    forEachRider(reference, [&](const Bone& bone, const Frame& inBone) {
        bone.addOwnMoment(inBone, weightedSum, totalMass);
    });
}

// The mass is shared out by volume. With mass 2 and spheres of volume 1 at x = 0 and volume 3 at x
// = 4, the moment is 12 and 12 * 2 / 4 = 6 is added, which is mass 2 at x = 3.
void Bone::addOwnMoment(const Frame& reference, Vector& weightedSum, float& totalMass) const {
    Vector moment;
    const float totalVolume = forEachPiece(
        reference, [&](const Vector& centre, float, float volume) { moment += centre * volume; });
    // Without any volume, the whole mass counts as a point at the bone's origin.
    weightedSum += totalVolume > 0 ? moment * (m_mass / totalVolume)
                                   : Vector(reference.transformToLocal(Point())) * m_mass;
    totalMass += m_mass;
}

void Bone::computeInertia(const Frame& reference, Vector& inertia) const {
    forEachRider(reference,
                 [&](const Bone& bone, const Frame& inBone) { bone.addOwnInertia(inBone, inertia); });
}

// Uses the parallel axis theorem for the three diagonal moments; products of inertia are not kept.
// A sphere of radius 1 centred at (0, 3, 0) gives 9.4, 0.4 and 9.4 per unit of mass.
void Bone::addOwnInertia(const Frame& reference, Vector& inertia) const {
    Vector moments;
    const float totalVolume = forEachPiece(reference, [&](const Vector& centre, float radius, float volume) {
        const Vector squares = centre.multiplyComponentWise(centre);
        const float own = sphereInertiaFactor * square(radius);
        moments += Vector(squares[1] + squares[2] + own, squares[0] + squares[2] + own,
                          squares[0] + squares[1] + own) *
                   volume;
    });
    if (totalVolume > 0)
        inertia += moments * (m_mass / totalVolume);
}

void Bone::setMass(float mass) {
    m_mass = mass;
    VEK_REPUBLISH(this, "Mass", m_mass);
    invalidateCenterOfMass();
    // A simulated bone carries its own mass, so its ancestors keep their centres. The mass of any
    // other bone counts towards what it rides on, hence the loop below.
    if (isSimulated()) {
        updateCenterOfMass();
        return;
    }
    for (Bone* ancestor = m_parent; ancestor; ancestor = ancestor->m_parent)
        ancestor->invalidateCenterOfMass();
}

// Works from the leaves up. Reseating a child's body reads the velocities of its parent and
// carrier, and this must happen before their own reseating changes them.
void Bone::updateCenterOfMass() {
    walkSubtree([](Bone*) { return true; }, [](Bone* bone) { bone->updateOwnCenterOfMass(); });
}

void Bone::updateOwnCenterOfMass() {
    if (m_centerOfMassValid)
        return;

    Vector weightedSum;
    float mass = 0;
    computeCenterOfMass(Frame(), weightedSum, mass);
    // A simulated bone without noticeable mass gets a body of mass 1. This also keeps the division
    // below from blowing up, and leaves the centre close to the bone's origin.
    if (isSimulated() && mass < epsilon)
        mass = 1;
    m_centerOfMass = mass > 0 ? weightedSum * (1 / mass) : Vector();

    // Only a simulated bone has a body to bring in line. Clearing the flag makes the next
    // synchronize refresh the joint properties.
    if (isSimulated()) {
        reseatRigidBody(mass);
        if (m_character)
            m_character->m_jointPropertiesValid = false;
    }
    m_centerOfMassValid = true;
}

void Bone::reseatRigidBody(float mass) {
    Vector inertia;
    // The reference sits at the new centre of mass, because the body's tensor is about its own
    // origin.
    computeInertia(Frame(Point(m_centerOfMass)), inertia);
    // One vanishing moment is enough to reject the whole tensor, since the body would have no
    // resistance to turning about that axis.
    const bool hasInertia = inertia[0] > epsilon && inertia[1] > epsilon && inertia[2] > epsilon;

    // The body's origin has to follow the centre of mass. This comes before the velocities, which
    // are taken at the new origin.
    m_rigidBody->setFrame(parentToWorld(getBodyFrame(m_frame)));
    if (mass > epsilon)
        m_rigidBody->setMass(mass);
    m_rigidBody->setInertiaTensor(hasInertia ? InertiaTensor(inertia[0], inertia[1], inertia[2])
                                             : InertiaTensor(1.0f));

    // The body goes on as the bone would if it rode on its parent.
    const Point& centre = m_rigidBody->getOrigin();
    Vector velocity = getOwnVirtualVelocity(centre);
    // The root has nothing to ride on, so it keeps the velocity its body already had.
    if (m_character && m_character->getRootBone() == this)
        velocity += m_rigidBody->getVelocity();
    if (m_parent)
        velocity += m_parent->getVirtualVelocity(centre);
    if (const Bone* carrier = getParentCarrier())
        velocity += carrier->m_rigidBody->getGlobalPointVelocity(centre);
    // The body now holds this motion. If the virtual velocities stayed, another reseating before
    // the next update would add them again.
    m_virtualAngularVelocity = m_virtualLinearVelocity = Vector();
    m_rigidBody->setVelocity(velocity, true);
}

// The update

void Bone::updateFrameWithChildren(float dt) {
    // Parents are updated before their children, whose frames are computed from the parent's
    // absolute frame.
    forEachInSubtree([dt](Bone* bone) { bone->updateFrame(dt); });
}

void Bone::updateFrame(float dt) {
    // The centre of mass must be current before followRigidBody subtracts it from the body's
    // frame.
    if (!m_centerOfMassValid)
        updateCenterOfMass();

    m_absoluteFrameValid = false;
    m_character->invalidateBounds();
    // Virtual velocities describe one update only; followAnimationTarget sets them again if the
    // bone is still being driven.
    m_virtualAngularVelocity = m_virtualLinearVelocity = Vector();
    if (isSimulated())
        followRigidBody();
    else if (m_animationStrength > 0)
        followAnimationTarget(dt);
    VEK_REPUBLISH(this, "Frame", m_frame);
}

void Bone::followRigidBody() {
    const Frame& bodyFrame = m_rigidBody->getFrame();
    // Reverses getBodyFrame. With the centre of mass at (0, 1, 0) and an unrotated body at (0, 5,
    // 0), the bone's origin is (0, 4, 0).
    const Frame inWorld(bodyFrame.getBase(), bodyFrame.transformToParent(Point(-m_centerOfMass)));
    if (!m_parent) {
        m_frame = inWorld;
        return;
    }

    const Frame& parentFrame = m_parent->getAbsoluteFrame();
    const Frame local = parentFrame.transformToLocal(inWorld);
    if (m_character->hasJointErrorCompensation()) {
        // Closes the gap by moving the body and keeping the bone's offset. If the offset is (1, 0,
        // 0) and the body suggests (1.2, 0, 0), the body moves by -0.2 along the parent's x axis,
        // and only the rotation is taken over.
        m_rigidBody->translate(parentFrame.transformToParent(m_frame.getOrigin() - local.getOrigin()));
        m_frame.setBase(local.getBase());
    } else {
        m_frame = local;
    }
    // Rounding in repeated transforms would slowly skew the base.
    m_frame.orthonormalize();
    if (isJointInserted())
        m_joint->reposition();
}

void Bone::followAnimationTarget(float dt) {
    // A dt of 0, as in synchronize(0), has no velocity to offer and must not be divided by; the
    // frame still jumps to the target. The velocities come first, because they need the old frame:
    // a shift of 0.1 in 0.02 gives 5.
    if (dt > 0) {
        const Matrix toWorld = m_parent ? m_parent->getAbsoluteFrame().getBase() : Matrix::identity();
        const Vector turn = m_frame.getBase().getRotationVectorTo(m_animationTarget.getBase());
        const Vector shift = m_animationTarget.getOrigin() - m_frame.getOrigin();
        m_virtualAngularVelocity = toWorld.transform(turn * (1 / dt));
        m_virtualLinearVelocity = toWorld.transform(shift * (1 / dt));
    }
    m_frame = m_animationTarget;
}

// Changes of shape

// A cache is kept only where those of all the ancestors up to this bone are, so the caches are sorted out
// before any frame is computed again.
void Bone::reshapeWithChildren(bool keepFrameCaches) {
    m_absoluteFrameValid = keepFrameCaches && m_absoluteFrameValid;
    forEachInSubtree([this](Bone* bone) {
        // Parents are visited first, so one pass carries an invalid cache all the way down the
        // subtree.
        if (bone != this)
            bone->m_absoluteFrameValid = bone->m_absoluteFrameValid && bone->m_parent->m_absoluteFrameValid;
    });
    forEachInSubtree([](Bone* bone) { bone->reshape(); });
}

// Here the body follows the bone, the opposite of followRigidBody.
void Bone::reshape() {
    if (isSimulated()) {
        m_rigidBody->setFrame(getBodyFrame(getAbsoluteFrame()));
        if (isJointInserted())
            m_joint->reposition();
    }
}

void Bone::scale(float factor, bool scaleMass, bool scaleDynamics) {
    // A root's origin is its place in the world, not the length of a limb, so it stays.
    if (m_parent)
        m_frame = withScaledOrigin(m_frame, factor);
    m_absoluteFrameValid = false;
    if (scaleMass)
        setMass(m_mass * factor);
    // The joint takes the origin that was just scaled, so this must follow the change of m_frame.
    if (m_joint)
        m_joint->setJointPosition(m_frame.getOrigin());
    // Damping and strength grow with the square: a factor of 2 makes them four times as large,
    // while the mass above only doubles.
    if (scaleDynamics) {
        if (m_joint)
            m_joint->setDamping(m_joint->getDamping() * square(factor));
        setAnimationStrength(m_animationStrength * square(factor));
    }
    // Needed even if the mass is unchanged, because the distances it is spread over are not.
    invalidateCenterOfMass();
}

void Bone::scaleRBElements(float factor, Set<RBGeometry*>& scaled) {
    for (const auto& info : m_rbElements) {
        // The stored frame and radius feed forEachPiece, so they must scale along with the element
        // or the mass properties would keep the old size.
        info->frame = withScaledOrigin(info->frame, factor);
        info->radius *= factor;
        RBUtil::scale(info->element, factor, &scaled);
    }
}

// Velocities

Vector Bone::getOwnVirtualVelocity(const Point& point) const {
    // Velocity of a point on a turning body: a turn of (0, 0, 2) seen at (1, 0, 0) from the bone's
    // origin adds (0, 2, 0).
    return m_virtualLinearVelocity + m_virtualAngularVelocity.cross(point - getAbsoluteFrame().getOrigin());
}

// Adds up the animated motion until the first simulated bone, whose motion is in its body. For a
// simulated bone the result is therefore zero.
Vector Bone::getVirtualVelocity(const Point& point) const {
    Vector velocity;
    for (const Bone* bone = this; bone && !bone->isSimulated(); bone = bone->m_parent)
        velocity += bone->getOwnVirtualVelocity(point);
    return velocity;
}

void Bone::setDynamicsFromNextFrame(const Frame& next, float dt) {
    // `next` is relative to the parent, while the body needs a world frame at its centre of mass.
    if (m_rigidBody)
        m_rigidBody->setTargetFrame(getBodyFrame(parentToWorld(next)), dt, true);
}

void Bone::setDynamicsFromPreviousFrame(const Frame& previous, float dt) {
    if (!m_rigidBody)
        return;

    // The body is to make the same move once more.
    const Frame from = getBodyFrame(parentToWorld(previous));
    Frame target = m_rigidBody->getFrame();
    // Adds the last move to the present place: a body that went from x = 1 to x = 3 is sent to x =
    // 5. The rotation below is repeated in the same way.
    target.translate(target.getOrigin() - from.getOrigin());
    target.rotate(from.getBase().getRotationVectorTo(target.getBase()));
    m_rigidBody->setTargetFrame(target, dt, true);
}

void Bone::postProcessContacts() {
    forEachInSubtree([](const Bone* bone) {
        for (const auto& info : bone->m_rbElements)
            bone->applyVirtualVelocity(*info->element);
    });
}

void Bone::applyVirtualVelocity(const RBElement& element) const {
    static Scratch<Array<RBConstraint*>> scratch;
    Array<RBConstraint*>& rows = scratch.take();
    for (ElementInteraction* interaction : element.getVolatileInteractions())
        if (auto* detector = itemCast<RBCollisionDetector>(interaction))
            detector->collectConstraints(&rows);

    for (RBConstraint* row : rows) {
        if (auto* contact = itemCast<RBContactConstraint>(row)) {
            const Vector velocity = getVirtualVelocity(contact->getPoint());
            // The velocity is that of side 1 relative to side 2, so the sign flips when this
            // element is on side 2.
            contact->setRelativeSurfaceVelocity(contact->getBody1() == element.getRigidBody() ? velocity
                                                                                              : -velocity);
        }
    }
    // The list is static and would otherwise carry these rows into the next call.
    rows.clear();
}

} // namespace vek
