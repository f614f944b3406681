/*
 * Builds one sample of each sort of shape, joint, controller, sensor and cast, picked by a number,
 * so that a test can loop from 0 up to the matching count. The geometries and tyre materials are
 * made once, with the world, and shared by the elements and cars built later. Builders that need
 * them are const members, and the others are static and work without a workshop. Solids,
 * characters and cars take their shapes from newShape, so a change there reaches all three.
 */
#pragma once

#include "support/car.h"
#include "support/grounds.h"
#include "support/humanoid.h"
#include "vek.h"

namespace vek::test {

/// A world with every module, which builds an item of every sort. What it builds is in no engine and belongs
/// to the caller; each `kind` is below the count beside its function.
class Workshop : public World {
public:
    // The member initialisers at the end of the class run before this body, so the geometries and
    // wheel materials are added to the world ahead of the modules.
    Workshop() {
        add<ReaderModule>();
        add<SerializeModule>();
        add<CharacterModule>();
        add<SensorModule>();
        add<ShapeCastModule>();
        add<VehicleModule>();
        add<VLTModule>(VEK_NEW VLTIterativeSolver);
    }

    // The count must equal the numbered cases plus the default. A kind past the end is not refused
    // but lands in the default, so 7 also gives a polyhedron. A new sort needs both its own case
    // and a higher count, or loops over the count will miss it.
    static constexpr unsigned shapeCount = 4;
    RBElement* newShape(unsigned kind, const Frame& frame = {}) const {
        switch (kind) {
        case 0:
            return VEK_NEW RBSphereElement(m_sphere, material, frame);
        case 1:
            return VEK_NEW RBCapsuleElement(m_capsule, material, frame);
        case 2:
            return VEK_NEW RBBoxElement(m_box, material, frame);
        default:
            return VEK_NEW RBConvexPolyhedronElement(m_polyhedron, material, frame);
        }
    }

    RigidBody* newSolid(unsigned shape, const Frame& frame) const {
        // The inertia tensor is the same for each shape and is not worked out from the geometry,
        // so solids differ only in their shape and frame.
        auto* body = VEK_NEW RigidBody(frame, 20, InertiaTensor(2.0f));
        body->insertElement(newShape(shape));
        return body;
    }

    static constexpr unsigned jointCount = 12;
    // Anchors come from where the bodies stand at the time of the call, so place both first, and
    // pass neither as null. With origins (0, 0, 0) and (2, 0, 0), middle is (1, 0, 0) and distance
    // is 2. Kinds 0 to 5 pass block on, while kinds 6 and above ignore it.
    static RBJoint* newJoint(unsigned kind, RigidBody* a, RigidBody* b, bool block) {
        const Point pointA = a->getOrigin();
        const Point pointB = b->getOrigin();
        const Point middle = pointA + (pointB - pointA) * 0.5f;
        const float distance = (pointB - pointA).getLength();
        const Direction up(0, 1, 0);
        switch (kind) {
        case 0: {
            auto* joint = VEK_NEW RBBallJoint(a, b, middle, block);
            joint->setBreakThreshold(2);
            return joint;
        }
        case 1:
            return VEK_NEW RBFixedJoint(a, b, middle, block);
        case 2:
            return VEK_NEW RBFixedOrientationJoint(a, b, block);
        case 3:
            return VEK_NEW RBHingeJoint(a, b, middle, up, block);
        case 4:
            return VEK_NEW RBSlidingJoint(a, b, middle, up, block);
        case 5:
            return VEK_NEW RBPrismaticJoint(a, b, middle, up, block);
        case 6:
            return VEK_NEW RBAngularJointLimit(a, up, b, up, 0.3f);
        case 7:
            // The current distance is the limit here and the length given to the spring in the
            // next case, so both start out matching the bodies' placement.
            return VEK_NEW RBLinearJointLimit(a, pointA, b, pointB, distance);
        case 8:
            return VEK_NEW RBSpringDamper(a, pointA, b, pointB, 100, 10, distance);
        case 9:
            return VEK_NEW RBAngularSpringDamper(a, up, b, up, 100, 10);
        case 10: {
            auto* motor = VEK_NEW RBAngularMotor(a, b, up, 1);
            motor->setMaximumTorque(20);
            return motor;
        }
        default: {
            auto* motor = VEK_NEW RBLinearMotor(a, b, up, 1);
            motor->setMaximumForce(50);
            return motor;
        }
        }
    }

    /// It holds a shape in its left hand, which sensors see.
    Character* newCharacter(unsigned shape, const Point& feet) const {
        Character* character = newHumanoid(feet);
        character->getBone("leftHand")->insertRBElement(newShape(shape), true);
        return character;
    }

    static constexpr unsigned controllerCount = 5;
    static Action* newController(unsigned kind, Character* character) {
        Bone* const root = character->getRootBone();
        const Direction up(0, 1, 0);
        switch (kind) {
        case 0:
            return VEK_NEW CharacterAnimator(character);
        case 1:
            return VEK_NEW CharacterHeightLock(root, -up, 1, 5000, 500);
        case 2:
            return VEK_NEW CharacterUprightLock(root, up, 500, 50, 10);
        // The same class as kind 2, built without the three figures, so that both ways of
        // constructing it are covered.
        case 3:
            return VEK_NEW CharacterUprightLock(root, up);
        default:
            return VEK_NEW CharacterLimbController(character->getBone("rightForearm"), root, Point(),
                                                   Point(0, 2, 0), 50, 2);
        }
    }

    static constexpr unsigned driveCount = 3;
    VCar* newCar(unsigned drive, const Frame& frame) const {
        // The qualifier is needed because this method hides the free function of the same name.
        // Note that the two take their arguments in opposite order.
        VCar* car = test::newCar(frame, drive);
        car->insertElement(newShape(2, Frame(Point(0, 0.3f, 0))));
        // Only these two wheels change, so one car carries both tyre materials while its other
        // wheels stay as test::newCar left them.
        car->getWheel(VCar::leftFront)->setMaterial(m_plainTyre);
        car->getWheel(VCar::leftRear)->setMaterial(m_brushTyre);
        return car;
    }

    static constexpr unsigned sensorCount = 3;
    static Sensor* newSensor(unsigned kind, const Frame& frame) {
        switch (kind) {
        case 0:
            return VEK_NEW SphereSensor(2.5f, frame);
        case 1:
            return VEK_NEW BoxSensor(Point(3, 2, 2), frame);
        default:
            return VEK_NEW LineSensor(6, frame);
        }
    }

    static constexpr unsigned castCount = 4;
    static ShapeCast* newCast(unsigned kind, const Frame& frame, const Direction& direction) {
        auto* cast = VEK_NEW ShapeCast(frame, direction, 8);
        switch (kind) {
        case 0:
            cast->insertElement(VEK_NEW PointShapeCastElement);
            break;
        case 1:
            cast->insertElement(VEK_NEW SphereShapeCastElement(0.4f));
            break;
        case 2:
            cast->insertElement(VEK_NEW CapsuleShapeCastElement(0.3f, 1));
            break;
        default:
            cast->insertElement(VEK_NEW BoxShapeCastElement(1, 0.5f, 0.8f));
        }
        return cast;
    }

    static VLTObject* newRope(const Point& top) {
        auto* rope = VEK_NEW VLTObject;
        // Particle 0 is made inactive at the top. The loop adds particles 1 to 4 in a level row,
        // the last at top + (1.2, 0, 0). Each constraint names its particles by index, so a
        // particle must be inserted before the constraint that ties it to the one before.
        rope->setParticleIsActive(rope->insertParticle(top, 1e6f), false);
        for (unsigned link = 1; link < 5; ++link) {
            rope->insertParticle(top + Vector(0.3f, 0, 0) * static_cast<float>(link), 1);
            rope->insertLinearConstraint(VEK_NEW VLTStiffLinearConstraint(rope, link - 1, link));
        }
        return rope;
    }

private:
    RBSphereGeometry* m_sphere = add<RBSphereGeometry>(0.4f);
    RBCapsuleGeometry* m_capsule = add<RBCapsuleGeometry>(Vector(0.3f, 0, 0), 0.25f);
    RBBoxGeometry* m_box = add<RBBoxGeometry>(Point(0.5f, 0.25f, 0.4f));
    // Passing the world from an initialiser works because the World base is fully built before the
    // members of this class.
    RBConvexPolyhedronGeometry* m_polyhedron = addBoxPolyhedron(*this, {0.3f, 0.4f, 0.35f});
    VWheelMaterial* m_plainTyre = add<VWheelMaterial>();
    VBrushWheelMaterial* m_brushTyre = add<VBrushWheelMaterial>();
};

} // namespace vek::test
