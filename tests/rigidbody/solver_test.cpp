#include "rigidbody/scripted_rows.h"
#include "rigidbody/vek_rbangularconstraint.h"
#include "rigidbody/vek_rbangularlinearconstraint.h"
#include "rigidbody/vek_rbcontactevent.h"
#include "rigidbody/vek_rblinearconstraint.h"
#include "support/counting_allocator.h"

#include <map>

namespace vek::test {
namespace {

using FrictionModel = HarvaneSolver::FrictionModel;

constexpr float dt = World::dt;

/// Sequential impulses at their plainest: one row after another, straight from the definitions.
class PlainSolver {
public:
    PlainSolver(const HarvaneSolver& settings, const std::vector<RigidBody*>& bodies,
                const std::vector<RBConstraint*>& constraints)
        : m_settings(settings),
          m_restSpeed(settings.getRigidBodyModule()->getRestVelocity()),
          m_collisionEpsilon(settings.getRigidBodyModule()->getCollisionEpsilon()) {
        for (RigidBody* body : bodies)
            motions[body] = {body->getVelocity(), body->getAngularVelocity()};
        // Rows that only push come first, then those that also pull.
        for (const bool pulls : {false, true})
            for (RBConstraint* constraint : constraints)
                if ((constraint->getMinimumMagnitude() < 0) == pulls)
                    addRows(*constraint);

        // A quarter of the sweeps relax the velocities, with no tolerance, once the bodies have moved. Of the
        // others, every one but the first follows a share of the accelerations.
        const unsigned sweeps = std::max(settings.getMaximumIterations(), 1u);
        const unsigned relaxingSweeps = sweeps / 4;
        const unsigned movingSweeps = sweeps - relaxingSweeps;
        const float share = dt / static_cast<float>(std::max(movingSweeps, 2u) - 1);
        const auto accelerateAll = [&](float subStep) {
            for (RigidBody* body : bodies)
                if (body->isDynamic() && body->isActive())
                    accelerate(body, subStep);
        };
        for (unsigned sweep = 0; sweep < movingSweeps; ++sweep) {
            if (sweep > 0 || movingSweeps == 1)
                accelerateAll(share);
            for (Row& row : m_rows)
                relax(row, m_settings.getTolerance());
        }
        accelerateAll(0);
        for (Row& row : m_rows)
            row.target = row.relaxedTarget;
        for (unsigned sweep = 0; sweep < relaxingSweeps; ++sweep)
            for (Row& row : m_rows)
                relax(row, 0);
        accelerateAll(0);
        for (const Row& row : m_rows)
            if (row.normalRow < 0)
                impulses[row.constraint] = row.impulse;
    }

    struct Motion {
        Vector linear, angular;
    };
    std::map<const RigidBody*, Motion> motions;
    std::map<const RBConstraint*, float> impulses;

private:
    struct Row {
        const RBConstraint* constraint;
        Motion axes[2];
        float target, impulse, lower, upper;
        int normalRow = -1;
        float relaxedTarget = 0;

        const RigidBody* body(int side) const {
            return side ? constraint->getBody2() : constraint->getBody1();
        }
    };

    static Motion response(const RigidBody* body, const Motion& axis) {
        if (!body->isDynamic())
            return {};
        return {axis.linear * (1 / body->getMass()),
                body->getInertiaTensor().transformInverted(axis.angular, body->getFrame())};
    }

    static float dot(const Motion& a, const Motion& b) {
        return a.linear.dot(b.linear) + a.angular.dot(b.angular);
    }

    static void actAtPoint(Row& row, const Vector& axis1, const Vector& axis2) {
        const Point& point = static_cast<const RBPointConstraint*>(row.constraint)->getPoint();
        row.axes[0] = {axis1, (point - row.body(0)->getOrigin()).cross(axis1)};
        row.axes[1] = {axis2, (point - row.body(1)->getOrigin()).cross(axis2)};
    }

    void push(const Row& row, float impulse) {
        for (const int side : {0, 1}) {
            const Motion change = response(row.body(side), row.axes[side]);
            motions[row.body(side)].linear += change.linear * (side ? impulse : -impulse);
            motions[row.body(side)].angular += change.angular * (side ? impulse : -impulse);
        }
    }

    void addRows(const RBConstraint& c) {
        if (!c.getBody1()->isActive() && !c.getBody2()->isActive())
            return;

        const float correction = m_settings.getErrorReduction() * c.getConstraintError();
        Row row{&c,
                {},
                -c.getTarget() - correction,
                c.getMagnitude() * (c.getMinimumMagnitude() < 0 ? 0.65f : 0.5f),
                c.getMinimumMagnitude(),
                c.getMaximumMagnitude()};
        if (c.isPointConstraint()) {
            actAtPoint(row, c.getAxis1(), c.getAxis2());
            row.target = c.getTarget() - correction;
        } else {
            (c.isLinearConstraint() ? row.axes[0].linear : row.axes[0].angular) = c.getAxis1();
            (c.isAngularConstraint() ? row.axes[1].angular : row.axes[1].linear) = c.getAxis2();
        }
        row.relaxedTarget = c.isKeepingCorrectionSpeed() ? row.target : row.target + correction;
        m_rows.push_back(row);
        push(row, row.impulse);
        if (const auto* contact = itemCast<RBContactConstraint>(&c))
            completeContact(*contact);
    }

    void completeContact(const RBContactConstraint& contact) {
        const Vector normal = contact.getAxis();
        const Vector surface = contact.getRelativeSurfaceVelocity();
        // Bodies that are apart may just close the gap in the step; those that rest close it at the error
        // reduction. Those that meet in the step, or touch, bounce; those that overlap are also pushed apart.
        const float approach = -contact.getRelativeVelocity().dot(normal);
        const float gap = contact.getConstraintError();
        const bool meets = approach * dt >= gap;
        const bool rests = gap <= m_collisionEpsilon && approach <= m_restSpeed;
        const float bounce = meets && approach > m_restSpeed ? approach * contact.getRestitution() : 0;
        // Only while the bodies move is an overlap pushed out.
        float separation = bounce - m_settings.getErrorReduction() * gap;
        float relaxedSeparation = bounce;
        if (gap > 0)
            separation = relaxedSeparation = rests ? -std::min(m_settings.getErrorReduction() * gap, gap / dt)
                                             : bounce > 0 ? bounce
                                                          : -gap / dt;
        m_rows.back().target = separation + surface.dot(normal);
        m_rows.back().relaxedTarget = relaxedSeparation + surface.dot(normal);

        std::vector<Vector> tangents;
        const Vector perpendicular = Direction(normal).getPerpendicular();
        if (m_settings.getFrictionModel() == FrictionModel::OneDirection)
            tangents = {
                normal.getPerpendicularProjection(contact.getRelativeVelocity() - surface).normalize()};
        if (m_settings.getFrictionModel() == FrictionModel::TwoDirections)
            tangents = {perpendicular, perpendicular.cross(normal)};

        const int normalRow = static_cast<int>(m_rows.size()) - 1;
        for (const Vector& tangent : tangents) {
            m_rows.push_back({&contact, {}, surface.dot(tangent), 0, 0, 0, normalRow, surface.dot(tangent)});
            actAtPoint(m_rows.back(), tangent, tangent);
        }
    }

    void relax(Row& row, float tolerance) {
        float speed = 0;
        float compliance = 0;
        for (const int side : {0, 1}) {
            const RigidBody* body = row.body(side);
            compliance += dot(row.axes[side], response(body, row.axes[side]));
            if (body->isActive() || !body->isDynamic())
                speed += dot(row.axes[side], motions[body]) * (side ? 1.0f : -1.0f);
        }
        if (row.normalRow >= 0) {
            const auto& contact = static_cast<const RBContactConstraint&>(*row.constraint);
            const bool sticks = std::abs(speed) <= m_restSpeed;
            row.upper = (sticks ? contact.getStaticFriction() : contact.getDynamicFriction()) *
                        m_rows[row.normalRow].impulse;
            row.lower = -row.upper;
        }

        const float residual = row.target - speed;
        if (row.impulse < row.lower || row.impulse > row.upper ||
            (residual < -tolerance && row.impulse > row.lower) ||
            (residual > tolerance && row.impulse < row.upper)) {
            const float impulse = std::clamp(row.impulse + residual / compliance, row.lower, row.upper);
            push(row, impulse - std::exchange(row.impulse, impulse));
        }
    }

    void accelerate(const RigidBody* body, float subStep) {
        Motion& motion = motions[body];
        motion.linear += body->getAcceleration() * subStep;
        const Vector start = body->getFrame().transformToLocal(body->getAngularVelocity());
        Vector spin =
            body->getFrame().transformToLocal(motion.angular + body->getAngularAcceleration() * subStep);
        const float allowance = m_settings.getRotationEpsilon() / dt;
        for (int i = 0; i < 3; ++i)
            spin[i] = std::clamp(spin[i], std::min(start[i], 0.0f) - allowance,
                                 std::max(start[i], 0.0f) + allowance);
        motion.angular = body->getFrame().transformToParent(spin);
    }

    const HarvaneSolver& m_settings;
    float m_restSpeed;
    float m_collisionEpsilon;
    std::vector<Row> m_rows;
};

RigidBody* addRandomBody(World& world, Random& random, unsigned index) {
    const Frame frame = random.frame();
    const Vector moments = random.vector(1, 3);
    RigidBody* body =
        world.addBody(frame, index % 9 == 0 ? 0 : random.real(1, 4), {moments[0], moments[1], moments[2]});
    body->setVelocity(random.vector(), false);
    body->setAngularVelocity(random.vector(), false);
    body->setAcceleration(random.vector(20), false);
    body->setAngularAcceleration(random.vector(20), false);
    if (index % 9 == 1)
        body->setActive(false);
    return body;
}

RBConstraint* addRandomRow(World& world, Random& random, const std::vector<RigidBody*>& bodies) {
    const unsigned classIDs[] = {RBPointConstraint::classID(), RBLinearConstraint::classID(),
                                 RBAngularConstraint::classID(), RBAngularLinearConstraint::classID(),
                                 RBContactConstraint::classID()};
    auto* row =
        static_cast<RBConstraint*>(world.insert(world.engine.createInstanceOf(classIDs[random.index(5)])));
    const auto count = static_cast<unsigned>(bodies.size());
    const unsigned first = random.index(count);
    const unsigned second = (first + 1 + random.index(count - 1)) % count;
    connect(*row, bodies[first], bodies[second], random.direction());
    row->setTarget(random.real());
    row->setConstraintError(random.real(-0.05f, 0.05f));
    row->setMagnitude(random.real(0, 1));
    if (auto* pointRow = itemCast<RBPointConstraint>(row))
        pointRow->setPoint(random.point());

    if (auto* contact = itemCast<RBContactConstraint>(row)) {
        contact->setStaticFriction(random.real(0.5f, 1));
        contact->setDynamicFriction(random.real(0, 0.5f));
        contact->setRestitution(random.real(0, 1));
        contact->setRelativeSurfaceVelocity(random.vector(0.5f));
    } else {
        row->setAxis2(random.direction() * 1.5f);
        row->setMinimumMagnitude(random.real(-4, 0));
        row->setMaximumMagnitude(random.real(0, 4));
    }
    return row;
}

// So few sweeps are far from converged, which makes the result depend on the order of the rows.
TEST(HarvaneSolver, AgreesWithAPlainSweepOfTheRowsInOrder) {
    for (const FrictionModel model :
         {FrictionModel::None, FrictionModel::OneDirection, FrictionModel::TwoDirections}) {
        // The last two have enough islands to be solved in several groups. In the very last, rows come in
        // runs on one pair of bodies, as those of a joint do.
        for (const auto& [bodyCount, islandCount, runLength] :
             {std::tuple{3u, 1u, 1u}, {12, 1, 1}, {90, 1, 1}, {1300, 130, 1}, {1300, 130, 3}}) {
            SCOPED_TRACE(testing::Message() << "model " << static_cast<int>(model) << ", bodies " << bodyCount
                                            << ", runs of " << runLength);
            World world;
            world.solver->setFrictionModel(model);
            world.solver->setMaximumIterations(3);
            world.solver->setTolerance(0.1f);
            world.solver->setRotationEpsilon(0.01f);

            Random random(bodyCount);
            std::vector<RigidBody*> bodies;
            std::vector<RBConstraint*> rows;
            for (unsigned i = 0; i < bodyCount; ++i)
                bodies.push_back(addRandomBody(world, random, i));
            // The islands are interleaved, and all have the first body, which is static.
            std::vector<std::vector<RigidBody*>> islands(islandCount, {bodies[0]});
            for (unsigned i = 1; i < bodyCount; ++i)
                islands[i % islandCount].push_back(bodies[i]);
            for (unsigned i = 0; i < 3 * bodyCount; i += runLength) {
                const std::vector<RigidBody*>& island = islands[i / runLength % islandCount];
                if (runLength == 1) {
                    rows.push_back(addRandomRow(world, random, island));
                    continue;
                }
                const unsigned first = random.index(static_cast<unsigned>(island.size()));
                const unsigned second = (first + 1) % static_cast<unsigned>(island.size());
                for (unsigned row = 0; row < runLength; ++row)
                    rows.push_back(addRandomRow(world, random, {island[first], island[second]}));
            }

            PlainSolver expected(*world.solver, bodies, rows);
            for (const RigidBody* body : bodies)
                if (!body->isActive())
                    expected.motions[body] = {body->getVelocity(), body->getAngularVelocity()};
            for (const RBConstraint* row : rows)
                expected.impulses.try_emplace(row, row->getMagnitude());
            keepSolving(world, rows);
            world.step();

            for (const auto& [body, motion] : expected.motions) {
                EXPECT_TRUE(isNear(body->getVelocity(), motion.linear, 2e-4f));
                EXPECT_TRUE(isNear(body->getAngularVelocity(), motion.angular, 2e-4f));
            }
            for (const auto& [row, impulse] : expected.impulses)
                EXPECT_NEAR(row->getMagnitude(), impulse, 2e-4f);
        }
    }
}

TEST(HarvaneSolver, HeadOnCollisionKeepsMomentumAndReportsItsVelocities) {
    int events = 0;
    Listener<RBContactEvent> listener([&](RBContactEvent& event) {
        ++events;
        EXPECT_TRUE(isNear(event.getNormalImpulse(), {4.5f, 0, 0}, 1e-3f));
        EXPECT_NEAR(event.getRelativeNormalVelocityBefore(), -4, 1e-3f);
        EXPECT_NEAR(event.getRelativeNormalVelocityAfter(), 2, 1e-3f);
        EXPECT_TRUE(isNear(event.getRelativeTangentialVelocityBefore(), {}, 1e-3f));
    });
    RBContactConstraint contact;
    World world;
    world.module->setContactEventHandler(&listener);
    RigidBody* light = world.addBody({-1, 0, 0}, 1);
    RigidBody* heavy = world.addBody({1, 0, 0}, 3);
    light->setVelocity(4, 0, 0, false);
    connect(contact, light, heavy, {1, 0, 0});
    contact.setRestitution(0.5f);
    keepSolving(world, {&contact});
    world.step();

    EXPECT_EQ(events, 1);
    EXPECT_TRUE(isNear(light->getVelocity(), {-0.5f, 0, 0}, 1e-3f));
    EXPECT_TRUE(isNear(heavy->getVelocity(), {1.5f, 0, 0}, 1e-3f));
}

// A body approaches a fixed plane along its normal, with nothing else acting on it. It may close a gap within
// the step, but no further. It bounces only where it meets the plane within the step, or touches it already.
TEST(HarvaneSolver, AContactLetsAGapCloseAndBouncesOnlyWhereTheBodiesMeet) {
    struct Case {
        const char* name;
        float gap, approach, restitution;
        float speedAfter;    ///< Along the normal, away from the plane.
        float pushSpeed = 0; ///< How fast the body moved out of the plane in the step, beyond `speedAfter`.
    };
    const Case cases[] = {
        {"meets it without restitution, and just closes the gap", 0.1f, 9.7f, 0, -0.1f / dt},
        {"short of the plane, keeps its speed", 0.018f, 0.97f, 1, -0.97f},
        {"meets it, and bounces", 0.01f, 0.97f, 1, 0.97f},
        {"meets it, and bounces at half its speed", 0.15f, 9.7f, 0.5f, 4.85f},
        {"rests on it, and closes the gap at the error reduction", 0.002f, 0.2f, 1, -20 * 0.002f},
        {"short of it by more than the collision epsilon, slowly", 0.05f, 0.2f, 1, -0.2f},
        {"touches, and bounces", 0, 5, 0.8f, 4},
        {"sunk in, is pushed out at the error reduction, and keeps no speed", -0.01f, 0, 1, 0, 0.2f},
        {"sunk in, bounces and is pushed out", -0.01f, 5, 1, 5, 0.2f},
        {"moving away", 0.01f, -1, 1, 1},
    };
    const Direction normals[] = {{0, 1, 0}, Random(3).direction()};
    for (const Direction& normal : normals) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", normal " << testing::PrintToString(normal));
            RBContactConstraint contact;
            World world;
            world.engine.setGravity(0);
            RigidBody* body = world.addBody(Point(normal * 5), 3);
            body->setVelocity(normal * -c.approach, true);
            connect(contact, world.module->getWorldAnchor(), body, normal);
            contact.setPoint(body->getOrigin());
            contact.setConstraintError(c.gap);
            contact.setRestitution(c.restitution);
            keepSolving(world, {&contact});
            world.step();

            EXPECT_TRUE(isNear(body->getVelocity(), normal * c.speedAfter, 1e-4f))
                << testing::PrintToString(body->getVelocity());
            EXPECT_TRUE(isNear(body->getAngularVelocity(), {}));
            EXPECT_TRUE(
                isNear(body->getOrigin(), Point(normal * (5 + (c.speedAfter + c.pushSpeed) * dt)), 1e-5f));

            // In a step without time, no gap closes and nothing meets.
            if (c.gap > 0) {
                body->setVelocity(normal * -c.approach, true);
                world.engine.simulate(0);
                EXPECT_TRUE(isNear(body->getVelocity(), normal * -c.approach, 1e-4f));
            }
        }
    }
}

/// A body that has settled on the plane y = 0, which it touches one unit below its origin.
struct Puck {
    explicit Puck(FrictionModel model, const InertiaTensor& inertia = {})
        : body(world.addBody({0, 1, 0}, 1, inertia)) {
        world.solver->setFrictionModel(model);
        connect(contact, world.module->getWorldAnchor(), body, {0, 1, 0});
        contact.setStaticFriction(0.5f);
        contact.setDynamicFriction(0.5f);
        world.add<RowSource>([this] {
            if (!body)
                return;
            contact.setPoint(body->getOrigin() - Vector(0, 1, 0));
            contact.setConstraintError(contact.getPoint().getY());
            world.module->insertConstraint(&contact);
        });
        world.step(30);
    }

    RBContactConstraint contact;
    World world;
    RigidBody* body;
};

constexpr FrictionModel modelsWithFriction[] = {FrictionModel::OneDirection, FrictionModel::TwoDirections,
                                                FrictionModel::Fast};

TEST(HarvaneSolver, FrictionStopsASlidingBodyWhereItShould) {
    for (const FrictionModel model : modelsWithFriction) {
        SCOPED_TRACE(static_cast<int>(model));
        Puck puck(model);
        EXPECT_NEAR(puck.contact.getMagnitude(), 10 * dt, 0.1f * dt);

        puck.body->setVelocity(5, puck.body->getVelocity().getY(), 0, false);
        puck.world.step(10);
        const Vector friction = puck.contact.getFrictionDirection() * puck.contact.getFrictionMagnitude();
        EXPECT_TRUE(isNear(friction, {-5 * dt, 0, 0}, 0.1f * dt));
        puck.world.step(80);
        EXPECT_NEAR(puck.body->getOrigin().getX(), 2.5f, 0.06f);

        puck.body->setVelocity(1, 3, 0, false);
        puck.world.step();
        EXPECT_EQ(puck.contact.getMagnitude(), 0) << "A contact that parts has stopped pushing.";
        puck.world.step();
        EXPECT_EQ(puck.contact.getFrictionMagnitude(), 0);
    }
}

TEST(HarvaneSolver, ASlidingBallEndsUpRollingAtFiveSeventhsOfItsSpeed) {
    for (const FrictionModel model : modelsWithFriction) {
        SCOPED_TRACE(static_cast<int>(model));
        Puck ball(model, InertiaTensor(0.4f));
        ball.body->setVelocity(0, 0, 7, false);
        ball.world.step(60);
        EXPECT_NEAR(ball.body->getVelocity().getZ(), 5, 0.01f);
        EXPECT_NEAR(ball.body->getAngularVelocity().getX(), 5, 0.01f);
    }
}

TEST(HarvaneSolver, AMovingSurfaceCarriesABodyAlong) {
    for (const FrictionModel model : modelsWithFriction) {
        SCOPED_TRACE(static_cast<int>(model));
        Puck puck(model);
        puck.contact.setRelativeSurfaceVelocity({1, 0, 2});
        puck.world.step(60);
        EXPECT_TRUE(isNear(puck.body->getVelocity(), {1, 0, 2}, 0.011f));
    }
}

TEST(HarvaneSolver, FastFrictionLeavesAloneWhatHasChangedSinceTheLastSolve) {
    Puck frozen(FrictionModel::Fast);
    frozen.body->setDynamic(false);
    frozen.body->setVelocity(5, 0, 0, false);
    frozen.world.step();
    EXPECT_EQ(frozen.body->getVelocity(), Vector(5, 0, 0));

    // The address sanitizer watches these two.
    Puck deleted(FrictionModel::TwoDirections);
    deleted.world.engine.destroy(std::exchange(deleted.body, nullptr));
    deleted.world.solver->setFrictionModel(FrictionModel::Fast);
    deleted.world.step();

    Puck unanchored(FrictionModel::Fast);
    RigidBody* body = std::exchange(unanchored.body, nullptr);
    body->setVelocity(5, 0, 0, false);
    unanchored.world.engine.remove(unanchored.world.module);
    unanchored.world.engine.insert(unanchored.world.module);
    unanchored.world.step();
    EXPECT_NEAR(body->getVelocity().getX(), 5, 1e-4f);
}

TEST(HarvaneSolver, FastFrictionIsReportedAlikeWhetherOrNotABodyHasBeenForgotten) {
    Puck kept(FrictionModel::Fast);
    Puck forgetting(FrictionModel::Fast);
    RigidBody* bystander = nullptr; // Touches nothing, but has a record in every solve.
    for (Puck* puck : {&kept, &forgetting}) {
        bystander = puck->world.addBody({10, 5, 0});
        puck->body->setVelocity(5, puck->body->getVelocity().getY(), 0, false);
        puck->world.step(3);
    }
    forgetting.world.engine.destroy(bystander);
    for (Puck* puck : {&kept, &forgetting}) {
        puck->body->setVelocity(0, puck->body->getVelocity().getY(), 5, false); // Unlike the last report.
        puck->world.step();
    }

    EXPECT_GT(kept.contact.getFrictionMagnitude(), 0);
    EXPECT_EQ(forgetting.contact.getFrictionMagnitude(), kept.contact.getFrictionMagnitude());
    EXPECT_EQ(Vector(forgetting.contact.getFrictionDirection()), Vector(kept.contact.getFrictionDirection()));
    EXPECT_EQ(forgetting.body->getVelocity(), kept.body->getVelocity());
}

TEST(HarvaneSolver, DegenerateRowsAndSettingsStayFinite) {
    RBAngularConstraint row;
    World world;
    world.solver->setMaximumIterations(0);
    RigidBody* body = world.addBody({0, 0, 0}, 1, InertiaTensor());
    connect(row, world.module->getWorldAnchor(), body, {1, 0, 0});
    row.setConstraintError(1);
    row.setMagnitude(3);
    keepSolving(world, {&row});
    world.step(2);

    EXPECT_EQ(row.getMagnitude(), 0) << "Nothing can turn a body without inertia.";
    EXPECT_TRUE(isNear(body->getVelocity(), {0, -10 * dt, 0}));
    EXPECT_EQ(body->getAngularVelocity(), Vector());
}

TEST(HarvaneSolver, ASteadySceneAllocatesNothing) {
    Puck puck(FrictionModel::Fast);
    const std::size_t requests = testAllocator().requests;
    puck.world.step(10);
    EXPECT_EQ(testAllocator().requests, requests);
}

} // namespace
} // namespace vek::test
