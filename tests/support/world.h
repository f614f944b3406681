#pragma once

#include "rigidbody/vek_harvanesolver.h"
#include "rigidbody/vek_rbboxelement.h"
#include "rigidbody/vek_rbcapsuleelement.h"
#include "rigidbody/vek_rbmaterial.h"
#include "rigidbody/vek_rbsphereelement.h"
#include "rigidbody/vek_rigidbody.h"
#include "rigidbody/vek_rigidbodymodule.h"
#include "support/math_checks.h"
#include "vek_defaultproximitydetector.h"
#include "vek_engine.h"
#include "vek_event.h"
#include "vek_eventhandler.h"

#include <functional>
#include <utility>

namespace vek::test {

/// Hands the events of one class to a function.
template <typename EventClass>
class Listener final : public EventHandler {
public:
    explicit Listener(std::function<void(EventClass&)> function) : m_function(std::move(function)) {}

    void handleEvent(Event* event) override {
        if (auto* wanted = itemCast<EventClass>(event))
            m_function(*wanted);
    }

private:
    std::function<void(EventClass&)> m_function;
};

/// An engine with a rigid-body module and the default solver, which destroys all that it holds.
///
///     World world;
///     world.addFloor();
///     RigidBody* ball = world.addSphere({0, 2, 0}, 0.5f);
///     world.step(60);
///
/// Gravity is 10. Damping and sleep start switched off, so that motion follows the closed forms. Other
/// modules join through `add`. Declare event handlers before the world, so that they outlive it.
class World {
public:
    static constexpr float dt = 1.0f / 60;
    static constexpr float gravity = 10;

    World() {
        setDamping(0);
        module->setDeactivationThreshold(0);
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World() { engine.destroyAll(); }

    void setDamping(float damping) {
        module->setLinearDamping(damping);
        module->setAngularDamping(damping);
    }

    /// Restores the module's default threshold.
    void allowSleep() { module->setDeactivationThreshold(0.05f); }

    void step(int count = 1) {
        for (int i = 0; i < count; ++i)
            engine.simulate(dt);
    }

    /// Inserts an item, which the world then owns.
    template <typename T>
    T* insert(T* item) {
        engine.insert(item);
        return item;
    }

    /// Creates and inserts an item: `world.add<RBBallJoint>(a, b, Point(), false)`.
    template <typename T, typename... Arguments>
    T* add(Arguments&&... arguments) {
        return insert(VEK_NEW T(std::forward<Arguments>(arguments)...));
    }

    /// A place for a body: `{0, 1, 0}`, a point or a whole frame.
    struct Pose : Frame {
        Pose(float x, float y, float z) : Frame(Point(x, y, z)) {}
        Pose(const Point& origin) : Frame(origin) {}
        Pose(const Frame& frame) : Frame(frame) {}
    };

    /// A body without a shape. Here and below, a mass of 0 makes it static.
    RigidBody* addBody(const Pose& pose, float mass = 1, const InertiaTensor& inertia = InertiaTensor(1.0f)) {
        return insert(newBody(pose, mass, inertia));
    }

    /// A body with one element, made of the world's `material`.
    template <typename ElementClass, typename Geometry>
    RigidBody* addShape(const Pose& pose, Geometry* geometry, float mass = 0,
                        const InertiaTensor& inertia = {}) {
        RigidBody* body = newBody(pose, mass, inertia);
        body->insertElement(VEK_NEW ElementClass(geometry, material));
        return insert(body);
    }

    RigidBody* addSphere(const Pose& pose, float radius, float mass = 1) {
        const InertiaTensor inertia(0.4f * mass * square(radius));
        return addShape<RBSphereElement>(pose, add<RBSphereGeometry>(radius), mass, inertia);
    }

    RigidBody* addBox(const Pose& pose, const Vector& halfExtents, float mass = 1) {
        return addShape<RBBoxElement>(pose, add<RBBoxGeometry>(Point(halfExtents)), mass,
                                      boxInertia(halfExtents, mass));
    }

    /// It has the inertia of the box around it.
    RigidBody* addCapsule(const Pose& pose, const Vector& halfAxis, float radius, float mass = 1) {
        const InertiaTensor inertia = boxInertia(halfAxis.abs() + Vector(radius, radius, radius), mass);
        return addShape<RBCapsuleElement>(pose, add<RBCapsuleGeometry>(halfAxis, radius), mass, inertia);
    }

    /// A static box, 100 wide, with its top at y = 0.
    RigidBody* addFloor() { return addBox({0, -1, 0}, {50, 1, 50}, 0); }

    static InertiaTensor boxInertia(const Vector& halfExtents, float mass) {
        const Vector moments = halfExtents.multiplyComponentWise(halfExtents) * (mass / 3);
        return {moments[1] + moments[2], moments[0] + moments[2], moments[0] + moments[1]};
    }

    Engine engine{VEK_NEW DefaultProximityDetector};
    HarvaneSolver* const solver = VEK_NEW HarvaneSolver;
    RigidBodyModule* const module = add<RigidBodyModule>(solver);

    /// Between two of its kind, friction is 0.5 and nothing bounces.
    RBMaterial* material = add<RBMaterial>(std::sqrt(0.5f), std::sqrt(0.5f), 0.0f);

private:
    static RigidBody* newBody(const Frame& frame, float mass, const InertiaTensor& inertia) {
        return mass > 0 ? VEK_NEW RigidBody(frame, mass, inertia) : VEK_NEW RigidBody(frame);
    }
};

/// The first element of a body.
inline RBElement* elementOf(const RigidBody* body) {
    return static_cast<RBElement*>(body->getElements().getFirst());
}

} // namespace vek::test
