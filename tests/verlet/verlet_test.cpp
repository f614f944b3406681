#include "support/counting_allocator.h"
#include "support/math_checks.h"
#include "support/test_items.h"
#include "verlet/vek_vltiterativesolver.h"
#include "verlet/vek_vltminmaxangularconstraint.h"
#include "verlet/vek_vltminmaxlinearconstraint.h"
#include "verlet/vek_vltminmaxsimpleangularconstraint.h"
#include "verlet/vek_vltmodule.h"
#include "verlet/vek_vltsoftangularconstraint.h"
#include "verlet/vek_vltsoftlinearconstraint.h"
#include "verlet/vek_vltstiffangularconstraint.h"
#include "verlet/vek_vltstifflinearconstraint.h"
#include "verlet/vek_vltstiffsimpleangularconstraint.h"

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace vek::test {
namespace {

/// Builds a constraint on `object` and inserts it into the list of its kind.
template <typename Constraint, typename... Arguments>
Constraint* constrain(VLTObject& object, Arguments... arguments) {
    auto* constraint = VEK_NEW Constraint(&object, arguments...);
    if constexpr (std::is_base_of_v<VLTLinearConstraint, Constraint>)
        object.insertLinearConstraint(constraint);
    else if constexpr (std::is_base_of_v<VLTAngularConstraint, Constraint>)
        object.insertAngularConstraint(constraint);
    else
        object.insertSimpleAngularConstraint(constraint);
    return constraint;
}

/// Particles 0 to 3 form a fold about the z axis, with unit arms; 0 to 2 alone form a plain angle.
class VerletSolver : public testing::Test {
protected:
    VerletSolver() {
        for (const Point& position : {Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0), Point(0, 0, 1)})
            object.insertParticle(position, 1);
        objects.append(&object);
    }

    void open(float angle) {
        object.setParticlePosition(0, {0, 0, 0});
        object.setParticlePosition(1, {1, 0, 0});
        object.setParticlePosition(2, {std::cos(angle), std::sin(angle), 0});
        object.setParticlePosition(3, {0, 0, 1});
    }

    void stretch(float length) {
        object.setParticlePosition(0, {0, 0, 0});
        object.setParticlePosition(1, {length, 0, 0});
    }

    void solve(unsigned iterations = 1) {
        solver.setMaximumIterations(iterations);
        solver.solve(&objects);
    }

    Vector getMoment() const {
        Vector moment;
        for (unsigned i = 0; i < object.getNumParticles(); ++i)
            moment += Vector(object.getParticlePosition(i)) * object.getParticleMass(i);
        return moment;
    }

    VLTObject object;
    Array<VLTObject*> objects;
    VLTIterativeSolver solver;
};

// Gravity alone brings energy in, and the constraints may only take it out. Kinetic energy is measured
// from the last displacement, so potential energy is measured where that displacement is halfway: in free
// fall the two then add up to the same at every step. Gravity does not pull a particle that is not
// integrated, so its height is no store of energy.
double getEnergy(const VLTObject& object, float dt, const Vector& gravity) {
    double energy = 0;
    for (unsigned i = 0; i < object.getNumParticles(); ++i) {
        const double mass = object.getParticleMass(i);
        if (std::isinf(mass))
            continue;
        const Point& position = object.getParticlePosition(i);
        const Point& previous = object.getParticlePrevPosition(i);
        energy += mass * 0.5 * (position - previous).getLengthSquared() / square(dt);
        if (object.getParticleIsActive(i))
            energy -= mass * 0.5 * (gravity.dot(Vector(position)) + gravity.dot(Vector(previous)));
    }
    return energy;
}

/// The higher of two energies, where one that is not a number wins and stays, so that a check sees it.
double getHigher(double most, double energy) {
    return std::isnan(most) || energy <= most ? most : energy;
}

/// Momentum and angular momentum about the origin, from the last displacement. Free flight keeps both
/// exactly: along a straight line at a steady pace, the previous position times the current one does not
/// change.
std::pair<Vector, Vector> getMomenta(const VLTObject& object, float dt) {
    std::pair<Vector, Vector> momenta;
    for (unsigned i = 0; i < object.getNumParticles(); ++i) {
        const float mass = object.getParticleMass(i) / dt;
        const Point& position = object.getParticlePosition(i);
        const Point& previous = object.getParticlePrevPosition(i);
        momenta.first += (position - previous) * mass;
        momenta.second += Vector(previous).cross(Vector(position)) * mass;
    }
    return momenta;
}

class VerletModule : public testing::Test {
protected:
    VerletModule() {
        module->setDamping(0);
        engine.insert(module);
    }

    VLTObject& addObject(bool stayAwake = true) {
        auto* object = engine.add<VLTObject>();
        engine.add<TestAction>(object)->allowsSleep = !stayAwake;
        return *object;
    }

    void run(int steps, float dt = 0.01f) {
        while (steps-- > 0)
            engine.simulate(dt);
    }

    /// Runs one step and `steps` more, and gives for each object the most by which its energy then rises
    /// above its energy after the first step, as a fraction of it.
    std::vector<double> runForEnergyGains(const std::vector<VLTObject*>& objects, int steps, float dt) {
        run(1, dt);
        std::vector<double> start;
        for (const VLTObject* object : objects)
            start.push_back(getEnergy(*object, dt, engine.getGravity()));
        std::vector<double> most = start;
        while (steps-- > 0) {
            run(1, dt);
            for (std::size_t i = 0; i < objects.size(); ++i)
                most[i] = getHigher(most[i], getEnergy(*objects[i], dt, engine.getGravity()));
        }
        for (std::size_t i = 0; i < objects.size(); ++i)
            most[i] = most[i] / start[i] - 1;
        return most;
    }

    TestEngine engine;
    VLTIterativeSolver* solver = VEK_NEW VLTIterativeSolver();
    VLTModule* module = VEK_NEW VLTModule(solver);
};

/// A world of gravity 10 with a Verlet module and its solver at their defaults, where ropes hang from pins.
class VerletRope : public testing::Test {
protected:
    static constexpr float dt = 1.0f / 60;
    static constexpr float spacing = 0.1f;

    VerletRope() { engine.insert(module); }

    /// A rope of particles linked in a row, `spacing` apart, from a pin at (0, 3, 0), of infinite mass and
    /// not integrated. The first link points along `direction`, and each next one turns by `turn` about z.
    VLTObject& addRope(unsigned count, const Vector& direction, bool stayAwake = true, float turn = 0,
                       float mass = 1) {
        auto* rope = engine.add<VLTObject>();
        if (stayAwake)
            engine.add<TestAction>(rope)->allowsSleep = false;
        Point position(0, 3, 0);
        rope->setParticleIsActive(rope->insertParticle(position, std::numeric_limits<float>::infinity()),
                                  false);
        for (unsigned i = 1; i < count; ++i) {
            const float angle = turn * static_cast<float>(i - 1);
            const Vector link(direction.getX() * std::cos(angle) - direction.getY() * std::sin(angle),
                              direction.getX() * std::sin(angle) + direction.getY() * std::cos(angle), 0);
            position += link * spacing;
            rope->insertParticle(position, mass);
            constrain<VLTStiffLinearConstraint>(*rope, i - 1, i);
        }
        return *rope;
    }

    /// The sum of the lengths of a rope's links, as a fraction of their rest length, less one.
    static double getStretch(const VLTObject& rope) {
        double length = 0;
        for (unsigned i = 1; i < rope.getNumParticles(); ++i)
            length += (rope.getParticlePosition(i) - rope.getParticlePosition(i - 1)).getLength();
        return length / (spacing * (rope.getNumParticles() - 1)) - 1;
    }

    TestEngine engine;
    VLTModule* module = VEK_NEW VLTModule(VEK_NEW VLTIterativeSolver());
};

/// The textbook scheme for a rope, in double precision: position Verlet, then each link projected on its own
/// in one pass, even links first and odd ones next, its ends moved along it by their shares of the inverse
/// mass.
class TextbookRope {
public:
    TextbookRope(const VLTObject& rope, double restLength, double damping)
        : m_restLength(restLength), m_damping(damping) {
        for (unsigned i = 0; i < rope.getNumParticles(); ++i) {
            m_positions.push_back(toDouble(rope.getParticlePosition(i)));
            m_previous.push_back(toDouble(rope.getParticlePrevPosition(i)));
            m_inverseMasses.push_back(rope.getParticleIsActive(i) ? rope.getParticleMassInverted(i) : 0);
        }
    }

    void step(double dt, double gravity) {
        const double carryOver = std::pow(1 - m_damping, dt);
        for (std::size_t i = 0; i < m_positions.size(); ++i) {
            const Position position = m_positions[i];
            if (m_inverseMasses[i] != 0)
                for (int axis = 0; axis < 3; ++axis)
                    m_positions[i][axis] += (position[axis] - m_previous[i][axis]) * carryOver;
            if (m_inverseMasses[i] != 0)
                m_positions[i][1] -= gravity * dt * dt;
            m_previous[i] = position;
        }
        for (const std::size_t first : {0u, 1u})
            for (std::size_t link = first; link + 1 < m_positions.size(); link += 2)
                project(link, link + 1);
    }

    double getStretch() const {
        double length = 0;
        for (std::size_t i = 1; i < m_positions.size(); ++i)
            length += getDistance(i - 1, i);
        return length / (m_restLength * static_cast<double>(m_positions.size() - 1)) - 1;
    }

    double getDistance(std::size_t from, std::size_t to) const {
        double squares = 0;
        for (int axis = 0; axis < 3; ++axis)
            squares += square(m_positions[to][axis] - m_positions[from][axis]);
        return std::sqrt(squares);
    }

private:
    using Position = std::array<double, 3>;

    static Position toDouble(const Point& point) { return {point.getX(), point.getY(), point.getZ()}; }

    void project(std::size_t from, std::size_t to) {
        const double length = getDistance(from, to);
        const double inverseMass = m_inverseMasses[from] + m_inverseMasses[to];
        if (length == 0 || inverseMass == 0)
            return;
        const double factor = (length - m_restLength) / (length * inverseMass);
        for (int axis = 0; axis < 3; ++axis) {
            const double offset = m_positions[to][axis] - m_positions[from][axis];
            m_positions[from][axis] += offset * factor * m_inverseMasses[from];
            m_positions[to][axis] -= offset * factor * m_inverseMasses[to];
        }
    }

    std::vector<Position> m_positions;
    std::vector<Position> m_previous;
    std::vector<double> m_inverseMasses;
    double m_restLength;
    double m_damping;
};

} // namespace

TEST_F(VerletSolver, RemovalMovesTheLastIntoTheGap) {
    object.setParticleMass(3, 4);
    object.toggleParticleIsActive(3);
    object.removeParticle(1);
    EXPECT_EQ(object.getNumParticles(), 3u);
    EXPECT_EQ(object.getParticlePosition(1), Point(0, 0, 1));
    EXPECT_EQ(object.getParticleMassInverted(1), 0.25f);
    EXPECT_FALSE(object.getParticleIsActive(1));

    auto* first = constrain<VLTStiffLinearConstraint>(object, 0, 1);
    constrain<VLTStiffLinearConstraint>(object, 1, 2);
    auto* last = constrain<VLTStiffLinearConstraint>(object, 2, 0);
    const std::unique_ptr<VLTConstraint> removed(object.removeLinearConstraint(0));
    EXPECT_EQ(removed.get(), first);
    EXPECT_EQ(object.getLinearConstraint(0), last);
}

TEST_F(VerletSolver, AnglesAreMeasuredWrappedAndFolded) {
    VLTStiffAngularConstraint fold(&object, 0, 1, 2, 3);
    VLTStiffSimpleAngularConstraint corner(&object, 0, 1, 2);
    for (const float angle : {0.0f, 1.0f, 4.0f, 7.0f, -1.0f}) {
        const float wrapped = std::fmod(angle + twoPi, twoPi);
        open(angle);
        fold.setRestAngle(angle);
        corner.setRestAngle(angle);
        EXPECT_NEAR(fold.getAngle(), wrapped, 1e-5f);
        EXPECT_NEAR(fold.getRestAngle(), wrapped, 1e-5f);
        EXPECT_NEAR(corner.getAngle(), std::min(wrapped, twoPi - wrapped), 1e-5f);
        EXPECT_NEAR(corner.getRestAngle(), corner.getAngle(), 1e-5f);
    }

    VLTMinMaxAngularConstraint range(&object, 0, 1, 2, 3, 5, 1, 0);
    EXPECT_FLOAT_EQ(range.getMinAngle(), 5 - twoPi);
    range.setMinAngle(0.5f);
    EXPECT_EQ(range.getMinAngle(), 0.5f);
    range.setMaxAngle(0.25f);
    EXPECT_FLOAT_EQ(range.getMinAngle(), 0.5f - twoPi);
}

TEST_F(VerletSolver, DegenerateAndSoftConstraintsMoveNothing) {
    constrain<VLTSoftLinearConstraint>(object, 0, 2, 1.0f)->setRestLength(5);
    constrain<VLTSoftAngularConstraint>(object, 0, 1, 2, 3, 1.0f)->setRestAngle(3);
    const unsigned twin = object.insertParticle(0, 0, 0, 1);
    constrain<VLTStiffLinearConstraint>(object, 0, twin)->setRestLength(1);
    EXPECT_EQ(constrain<VLTStiffSimpleAngularConstraint>(object, 0, 1, twin)->getRestAngle(), 0);
    EXPECT_EQ(constrain<VLTStiffAngularConstraint>(object, 0, 1, 2, twin)->getRestAngle(), 0);
    EXPECT_EQ(constrain<VLTStiffAngularConstraint>(object, 0, twin, 2, 3)->getRestAngle(), 0);
    // An arm so near the axis that the square of its distance is below the normal range of floats.
    const unsigned nearAxis = object.insertParticle(1e-20f, 0, 0.5f, 1);
    constrain<VLTStiffAngularConstraint>(object, 0, nearAxis, 2, 3);

    solve();
    for (unsigned i = 0; i < object.getNumParticles(); ++i)
        EXPECT_EQ(object.getParticlePosition(i), object.getParticlePrevPosition(i));
    EXPECT_EQ(solver.getLinearError(), 0);
    EXPECT_EQ(solver.getAngularError(), 0);
}

TEST_F(VerletSolver, StiffLengthClosesInOneRelaxationAndKeepsTheCentreOfMass) {
    const auto* rod = constrain<VLTStiffLinearConstraint>(object, 0, 1);
    const struct { float mass0, mass1, start; } cases[] = {{1, 1, 2}, {3, 1, 2}, {1, 4, 0.25f}, {1e6f, 1, 3}};
    for (const auto& row : cases) {
        object.setParticleMass(0, row.mass0);
        object.setParticleMass(1, row.mass1);
        stretch(row.start);
        const Vector moment = getMoment();
        solve();
        EXPECT_NEAR(solver.getLinearError(), std::abs(row.start - 1), 1e-6f);
        EXPECT_NEAR(rod->getLength(), 1, 1e-6f) << row.mass0 << " " << row.start;
        EXPECT_TRUE(isNear(getMoment(), moment, 1e-5f * (row.mass0 + row.mass1)))
            << row.mass0 << " " << row.start;
        EXPECT_NEAR(object.getParticlePosition(0).getX(),
                    (row.start - 1) * row.mass1 / (row.mass0 + row.mass1), 1e-6f);
    }
}

TEST_F(VerletSolver, LengthRangeLimitsAndDamps) {
    object.setParticleMass(0, 1e9f);
    auto* range = constrain<VLTMinMaxLinearConstraint>(object, 0, 1, 1.0f, 3.0f, 0.25f);
    const struct { float start, end, previous; } cases[] = {{4, 3, 3}, {0.5f, 1, 1}, {2, 1.5f, 2}, {2, 2, 2}};
    for (const auto& row : cases) {
        stretch(row.start);
        solve();
        EXPECT_NEAR(range->getLength(), row.end, 1e-5f);
        EXPECT_EQ(range->getPreviousLength(), row.previous);
    }
}

TEST_F(VerletSolver, StiffCornerMovesItsLighterParticlesMoreAndKeepsBothMomenta) {
    object.setParticleMass(2, 3);
    open(0.5f);
    auto* corner = constrain<VLTStiffSimpleAngularConstraint>(object, 0, 1, 2);
    open(2.5f);
    const std::array<Point, 3> before{object.getParticlePosition(0), object.getParticlePosition(1),
                                      object.getParticlePosition(2)};
    const Vector moment = getMoment();

    solve();
    EXPECT_EQ(solver.getAngularError(), 1.5f);
    EXPECT_LT(corner->getAngle(), 2.5f - 1);
    // Each particle moves against the angle's gradient, by its inverse mass; unit arms have equal gradients.
    const auto moved = [&](unsigned i) { return object.getParticlePosition(i) - before[i]; };
    EXPECT_NEAR(moved(1).getLength(), 3 * moved(2).getLength(), 1e-5f);
    EXPECT_TRUE(isNear(getMoment(), moment));
    Vector angularMomentum;
    for (unsigned i = 0; i < 3; ++i)
        angularMomentum += Vector(before[i]).cross(moved(i)) * object.getParticleMass(i);
    EXPECT_TRUE(isNear(angularMomentum, Vector()));

    solve(4);
    EXPECT_NEAR(corner->getAngle(), 0.5f, 1e-5f);
    EXPECT_TRUE(isNear(getMoment(), moment));

    // A small error closes in one relaxation, up to a remainder of second order in it, for a fold as for a
    // corner.
    auto* fold = constrain<VLTStiffAngularConstraint>(object, 0, 1, 2, 3);
    fold->setRestAngle(0.5f);
    for (const bool ofFold : {false, true}) {
        corner->setActive(!ofFold);
        fold->setActive(ofFold);
        open(0.51f);
        solve();
        EXPECT_NEAR(ofFold ? fold->getAngle() : corner->getAngle(), 0.5f, 1e-4f) << ofFold;
    }
}

TEST_F(VerletSolver, CornerRangeLimitsAndDamps) {
    // Beyond the range it takes the way to the nearer end, and within it back half of the change since the
    // last relaxation; each moves the particles as a stiff corner would with that error.
    auto* range = constrain<VLTMinMaxSimpleAngularConstraint>(object, 0, 1, 2, 1.0f, 2.0f, 0.5f);
    auto* stiff = constrain<VLTStiffSimpleAngularConstraint>(object, 0, 1, 2);
    struct Row {
        float previous, start, error, previousAfter;
    };
    for (const Row row : {Row{1.5f, 2.5f, 0.5f, 2},
                          {1.5f, 0.25f, -0.75f, 1},
                          {1, 1.5f, 0.25f, 1.5f},
                          {1.5f, 1.5f, 0, 1.5f}}) {
        std::array<Point, 2> tips;
        for (unsigned i = 0; i < 2; ++i) {
            range->setActive(i == 0);
            stiff->setActive(i == 1);
            range->setPreviousAngle(row.previous);
            stiff->setRestAngle(row.start - row.error);
            open(row.start);
            solve();
            EXPECT_NEAR(solver.getAngularError(), std::abs(row.error), 1e-6f);
            tips[i] = object.getParticlePosition(2);
            if (i == 0) {
                EXPECT_FLOAT_EQ(range->getPreviousAngle(), row.previousAfter);
            }
        }
        EXPECT_TRUE(isNear(tips[0], tips[1], 1e-6f)) << row.start;
        if (row.error == 0) {
            open(row.start);
            EXPECT_EQ(tips[0], object.getParticlePosition(2)) << "At rest within the range nothing moves.";
        }
    }

    range->setActive(true);
    stiff->setActive(false);
    open(2.5f);
    solve(4);
    EXPECT_NEAR(range->getAngle(), 2, 1e-5f) << "It comes to rest at the end of the range.";
}

TEST_F(VerletSolver, StiffFoldReturnsTheShortWay) {
    auto* fold = constrain<VLTStiffAngularConstraint>(object, 0, 1, 2, 3);
    for (const auto& [rest, start] : {std::pair(1.0f, 1.5f), {1.0f, 0.5f}, {0.2f, -0.3f}, {6.0f, 6.5f}}) {
        fold->setRestAngle(rest);
        open(start);
        const Vector moment = getMoment();
        solve(5);
        EXPECT_NEAR(solver.getAngularError(), 0.5f, 1e-5f);
        EXPECT_NEAR(fold->getAngle(), rest, 1e-3f);
        EXPECT_TRUE(isNear(getMoment(), moment));
    }
}

TEST_F(VerletSolver, FoldRangeSendsAnAngleToItsNearerEnd) {
    const struct {
        float min, max, start, end;
    } cases[] = {{5, 6, 0.1f, 6}, {5, 6, 4.5f, 5}, {0.2f, 1, 6.1f, 0.2f},
                 {5, 1, 1.4f, 1}, {5, 1, 4.6f, 5}, {5, 1, 6, 6}};
    auto* range = constrain<VLTMinMaxAngularConstraint>(object, 0, 1, 2, 3, 0.0f, 0.0f, 0.0f);
    for (const auto& row : cases) {
        range->setMaxAngle(row.max);
        range->setMinAngle(row.min);
        open(row.start);
        solve(5);
        EXPECT_NEAR(range->getAngle(), row.end, 0.01f) << "from " << row.start;
    }
}

TEST_F(VerletSolver, DampedFoldAtRestGetsNoKick) {
    open(6);
    constrain<VLTMinMaxAngularConstraint>(object, 0, 1, 2, 3, 5.0f, 1.0f, 0.5f);
    solve();
    EXPECT_NEAR(solver.getAngularError(), 0, 1e-5f);

    open(0.2f);
    solve();
    EXPECT_NEAR(solver.getAngularError(), 0.5f * (0.2f + twoPi - 6), 1e-5f);
}

TEST_F(VerletSolver, AParticleOfInfiniteMassTakesNoShare) {
    constexpr float infinite = std::numeric_limits<float>::infinity();
    const auto* rod = constrain<VLTStiffLinearConstraint>(object, 0, 1);
    object.setParticleMass(0, infinite);
    stretch(2);
    solve();
    EXPECT_EQ(object.getParticlePosition(0), Point(0, 0, 0));
    EXPECT_NEAR(rod->getLength(), 1, 1e-6f) << "The other end takes the whole correction.";

    object.setParticleMass(1, infinite);
    stretch(2);
    solve();
    EXPECT_EQ(rod->getLength(), 2) << "Between two pins nothing moves.";

    object.removeLinearConstraint(0);
    delete rod;
    for (const unsigned pinned : {0u, 1u, 2u, 3u}) {
        for (unsigned i = 0; i < 4; ++i)
            object.setParticleMass(i, i == pinned ? infinite : 1);
        open(1);
        auto* corner = constrain<VLTStiffSimpleAngularConstraint>(object, 0, 1, 2);
        auto* fold = constrain<VLTStiffAngularConstraint>(object, 0, 1, 2, 3);
        // Here the two measure nearly the same angle once the fold's axis tips, and relaxed together they
        // take hundreds of sweeps to agree: so each is checked to close alone, and together only to keep the
        // pin.
        for (const bool ofFold : {false, true}) {
            corner->setActive(!ofFold);
            fold->setActive(ofFold);
            open(1.5f);
            const Point pin = object.getParticlePosition(pinned);
            solve(20);
            EXPECT_EQ(object.getParticlePosition(pinned), pin) << pinned;
            EXPECT_NEAR(ofFold ? fold->getAngle() : corner->getAngle(), 1, 1e-4f) << pinned;
        }
        corner->setActive(true);
        open(1.5f);
        const Point pin = object.getParticlePosition(pinned);
        solve(20);
        EXPECT_EQ(object.getParticlePosition(pinned), pin) << pinned << " with both";
        delete object.removeSimpleAngularConstraint(0);
        delete object.removeAngularConstraint(0);
    }
}

TEST_F(VerletSolver, PassesInterlaceAndStopEarlyOnlyWithoutErrors) {
    EXPECT_EQ(solver.getNumberOfIterations(), 0u);
    solve(0x80000000);
    EXPECT_EQ(solver.getNumberOfIterations(), 2u);
    EXPECT_EQ(solver.getLinearError(), -1);

    // Three rods disagree about one length, and the one relaxed last has its way.
    object.setParticleMass(0, 1e9f);
    for (const float length : {2.0f, 3.0f, 4.0f})
        constrain<VLTStiffLinearConstraint>(object, 0, 1)->setRestLength(length);
    VLTLinearConstraint* odd = object.getLinearConstraint(1);
    VLTObject empty;
    objects.append(&empty);
    solve(4);
    EXPECT_NEAR(odd->getLength(), 3, 1e-5f);
    EXPECT_EQ(solver.getNumberOfIterations(), 8u);

    odd->setActive(false);
    solve();
    EXPECT_NEAR(odd->getLength(), 4, 1e-5f);
    object.setAllConstraintsAsActive(true);
    solve();
    EXPECT_NEAR(odd->getLength(), 3, 1e-5f);
}

TEST_F(VerletModule, FreeFallSurvivesAZeroFirstStepAndReinsertion) {
    VLTObject& object = addObject();
    object.insertParticle(0, 0, 0, 1);
    run(1, 0);
    run(50);
    engine.remove(module);
    engine.insert(module);
    run(50);
    EXPECT_TRUE(isNear(object.getParticlePosition(0), {0, -5.05f, 0}, 0.002f)); // -g·dt²·n(n + 1)/2
}

TEST_F(VerletModule, VelocityCarriesOverChangesOfStepAndIsDamped) {
    engine.setGravity(0);
    VLTObject& object = addObject();
    object.insertParticle(0, 0, 0, 1);
    object.addToParticleAcceleration(0, {8, 0, 0});
    for (const float dt : {0.25f, 0.5f, 0.125f}) {
        run(1, dt);
        run(1, 0);
        EXPECT_TRUE(isNear(object.getParticleVelocity(0, dt), {2, 0, 0}));
    }

    module->setDamping(0.75f);
    object.setParticleVelocity(0, {0, 4, 0}, 0.125f);
    run(8, 0.125f);
    EXPECT_TRUE(isNear(object.getParticleVelocity(0, 0.125f), {0, 1, 0}));

    object.setParticleIsActive(0, false);
    run(1);
    EXPECT_EQ(object.getParticleVelocity(0, 0.01f), Vector());
    object.setAllParticlesAsActive(true);
    object.setParticleAcceleration(0, {0, 0, 1});
    run(1);
    EXPECT_GT(object.getParticleVelocity(0, 0.01f).getZ(), 0);
}

TEST_F(VerletModule, ObjectsSleepOnceStillForTheDeactivationTimeUnlessKeptAwake) {
    VLTObject& sleeper = addObject(false);
    VLTObject& second = addObject();
    VLTObject& third = addObject();
    sleeper.insertParticle(0, 0, 0, 1);
    second.setParticleIsActive(second.insertParticle(0, 0, 0, 1), false);
    engine.insert(VEK_NEW BoundedEntity());
    run(100);
    EXPECT_TRUE(sleeper.isActive()) << "A falling particle keeps its object awake.";
    EXPECT_TRUE(isNear(sleeper.getParticlePosition(0), {0, -5.05f, 0}, 0.002f));

    // Held still, it sleeps after the deactivation time of half a second, and not before; one that an action
    // keeps awake never does.
    sleeper.setParticleIsActive(0, false);
    run(48);
    EXPECT_TRUE(sleeper.isActive());
    run(4);
    EXPECT_FALSE(sleeper.isActive());
    EXPECT_TRUE(second.isActive());

    sleeper.setActive(true);
    ASSERT_EQ(module->getNumberOfActiveObjects(), 3u);
    EXPECT_EQ(module->getActiveObject(0), &third);
    EXPECT_EQ(module->getActiveObject(2), &sleeper);
    run(1);
    EXPECT_TRUE(sleeper.isActive()) << "Woken, it must rest again for the whole time.";
    third.setActive(false);
    sleeper.setActive(false);
    ASSERT_EQ(module->getNumberOfActiveObjects(), 1u);
    EXPECT_EQ(module->getActiveObject(0), &second);
}

TEST_F(VerletModule, AReplacedSolverBelongsToTheCaller) {
    VLTObject& object = addObject();
    object.insertParticle(0, 0, 0, 1);
    object.insertParticle(2, 0, 0, 1);
    auto* rod = constrain<VLTStiffLinearConstraint>(object, 0, 1);
    rod->setRestLength(1);
    module->setSolver(nullptr);
    run(1, 0);
    EXPECT_EQ(rod->getLength(), 2);

    module->setSolver(solver);
    run(1, 0);
    EXPECT_NEAR(rod->getLength(), 1, 1e-6f);
}

TEST_F(VerletModule, APinStaysExactlyWhereItIsUnderAHangingRope) {
    constexpr unsigned links = 8;
    constexpr float spacing = 0.25f;
    const Point pin(1, 5, -2);
    VLTObject& rope = addObject();
    rope.setParticleIsActive(rope.insertParticle(pin, std::numeric_limits<float>::infinity()), false);
    for (unsigned i = 1; i <= links; ++i) {
        rope.insertParticle(pin + Vector(spacing * i, 0, 0), 1);
        constrain<VLTStiffLinearConstraint>(rope, i - 1, i);
        if (i > 1)
            constrain<VLTMinMaxSimpleAngularConstraint>(rope, i - 1, i - 2, i, 2.5f, pi, 0.1f);
    }
    solver->setMaximumIterations(30);
    module->setDamping(0.5f);
    run(2000);

    EXPECT_EQ(rope.getParticlePosition(0), pin);
    // It comes to hang straight down, with every link at its length.
    for (unsigned i = 1; i <= links; ++i)
        EXPECT_TRUE(isNear(rope.getParticlePosition(i), pin - Vector(0, spacing * i, 0), 0.01f)) << i;
}

TEST_F(VerletModule, AnglesNeverAddEnergy) {
    constexpr float dt = 1.0f / 60;
    constexpr float infinite = std::numeric_limits<float>::infinity();
    // A chain of four held straight by its angles, hanging from its last particle by a stiff link, or
    // falling with soft links and its angles kept within a range. Beside a pin or a particle a million
    // times heavier, the light apex of the last angle must still take its share of the reaction, or the chain
    // pumps itself up without bound.
    struct Chain {
        float pinMass;
        bool soft;
    };
    for (const Chain chain : {Chain{infinite, false}, {1e6f, false}, {infinite, true}, {1e6f, true}}) {
        TestEngine world;
        auto* chainModule = VEK_NEW VLTModule(VEK_NEW VLTIterativeSolver());
        world.insert(chainModule);
        auto* object = world.add<VLTObject>();
        world.add<TestAction>(object)->allowsSleep = false;
        for (unsigned i = 0; i < 4; ++i)
            object->insertParticle(Point(0.3f * i, 1, 0), i == 3 ? chain.pinMass : 1);
        object->setParticleIsActive(3, false);
        for (unsigned i = chain.soft ? 0 : 2; i < 3; ++i) {
            if (chain.soft)
                constrain<VLTSoftLinearConstraint>(*object, i, i + 1, 0.5f);
            else
                constrain<VLTStiffLinearConstraint>(*object, i, i + 1);
        }
        for (unsigned apex = 1; apex < 3; ++apex) {
            if (chain.soft)
                constrain<VLTMinMaxSimpleAngularConstraint>(*object, apex, apex - 1, apex + 1, 2.5f, pi,
                                                            0.1f);
            else
                constrain<VLTStiffSimpleAngularConstraint>(*object, apex, apex - 1, apex + 1);
        }

        const Point pin = object->getParticlePosition(3);
        world.simulate(dt);
        const double start = getEnergy(*object, dt, world.getGravity());
        double most = start;
        for (int step = 0; step < 120; ++step) {
            world.simulate(dt);
            most = getHigher(most, getEnergy(*object, dt, world.getGravity()));
        }
        EXPECT_LE(most, start + 1e-4) << chain.pinMass << (chain.soft ? " soft" : " stiff");
        // The heavy pin takes no more momentum than the chain's weight gives in the time, and so moves by
        // some millionths of a metre.
        EXPECT_LT((object->getParticlePosition(3) - pin).getLength(), 1e-4f) << chain.pinMass;
    }

    // Free corners of equal masses with arms of unequal length, spinning and tumbling in no gravity.
    engine.setGravity(0);
    Random random(27);
    std::vector<VLTObject*> corners;
    for (int corner = 0; corner < 20; ++corner) {
        VLTObject& object = addObject();
        const Point apex = random.point();
        object.insertParticle(apex, apex - random.vector() * dt, 1);
        for (const float length : {1.0f, 0.3f}) {
            const Point tip = apex + random.direction() * length;
            object.insertParticle(tip, tip - random.vector() * dt, 1);
        }
        constrain<VLTStiffSimpleAngularConstraint>(object, 0, 1, 2);
        corners.push_back(&object);
    }
    const std::vector<double> gains = runForEnergyGains(corners, 300, dt);
    for (std::size_t i = 0; i < gains.size(); ++i)
        EXPECT_LE(gains[i], 0.001) << i;
}

TEST_F(VerletModule, FoldsClearOfTheirAxisAddNoEnergyAndKeepBothMomenta) {
    // Free folds of unequal masses, with their arms across the axis, spinning, tumbling and bending in no
    // gravity. Their arms start 0.5 to 1.2 from an axis of length 1, and none passes through it: where an arm
    // does, the angle jumps by half a turn, and turning it back can add energy.
    constexpr float dt = 1.0f / 60;
    engine.setGravity(0);
    Random random(10);
    std::vector<VLTObject*> folds;
    std::vector<std::pair<Vector, Vector>> momenta;
    for (int fold = 0; fold < 20; ++fold) {
        VLTObject& object = addObject();
        const Point start = random.point();
        const Direction axis = random.direction();
        const Vector spin = random.vector(2);
        const Vector drift = random.vector();
        std::array<Point, 4> positions{start, start, start, start + axis};
        for (unsigned tip = 1; tip <= 2; ++tip) {
            const Vector across = axis.cross(random.direction()).normalize();
            const float along = random.real(0, 1);
            positions[tip] += axis * along + across * random.real(0.5f, 1.2f);
        }
        for (const Point& position : positions) {
            const Vector velocity = spin.cross(position - start) + drift + random.vector(0.25f);
            object.insertParticle(position, position - velocity * dt, random.real(1, 10));
        }
        constrain<VLTStiffAngularConstraint>(object, 0, 1, 2, 3);
        folds.push_back(&object);
        momenta.push_back(getMomenta(object, dt));
    }
    const std::vector<double> gains = runForEnergyGains(folds, 120, dt);
    for (std::size_t i = 0; i < folds.size(); ++i) {
        EXPECT_LE(gains[i], 0.001) << i;
        // The steps round toward zero, and a correction is made where a step ends rather than along it, so
        // both drift a little, though far less than a correction that turned the whole fold would.
        const auto& [momentum, angularMomentum] = momenta[i];
        const auto [momentumAfter, angularMomentumAfter] = getMomenta(*folds[i], dt);
        EXPECT_TRUE(isNear(momentumAfter, momentum, 0.05f)) << i;
        EXPECT_LE((angularMomentumAfter - angularMomentum).getLength(), 0.01f * angularMomentum.getLength())
            << i;
    }
}

TEST_F(VerletModule, ALinkedBodyKeepsItsMomentum) {
    // Four particles of unlike masses, linked on all six pairs, drifting and spinning at about 4 rad/s.
    // Rounding a correction toward zero would pull each particle toward the origin, and the body would slow.
    constexpr float dt = 1.0f / 60;
    engine.setGravity(0);
    VLTObject& body = addObject();
    const Point centre(1, 2, -1);
    const Vector spin(0.5f, 1, 3.9f);
    const Vector drift(0.3f, -0.2f, 0.1f);
    const std::pair<Vector, float> particles[] = {
        {{0, 0, 0}, 0.2f}, {{1, 0, 0}, 1}, {{0, 1, 0.2f}, 2.5f}, {{0.3f, 0.2f, 1}, 5}};
    for (const auto& [offset, mass] : particles)
        body.insertParticle(centre + offset, centre + offset - (spin.cross(offset) + drift) * dt, mass);
    for (unsigned i = 0; i < 4; ++i)
        for (unsigned j = i + 1; j < 4; ++j)
            constrain<VLTStiffLinearConstraint>(body, i, j);

    run(1, dt);
    const Vector momentum = getMomenta(body, dt).first;
    run(600, dt);
    EXPECT_LE((getMomenta(body, dt).first - momentum).getLength(), 0.001f * momentum.getLength())
        << "from " << testing::PrintToString(momentum);
}

TEST_F(VerletModule, ASheetPinnedAlongOneEdgeComesToHangWithoutAllocating) {
    constexpr unsigned side = 6;
    constexpr float spacing = 0.2f;
    VLTObject& sheet = addObject();
    for (unsigned row = 0; row < side; ++row) {
        for (unsigned column = 0; column < side; ++column) {
            const unsigned i = sheet.insertParticle(Point(column, 0, row) * spacing, row == 0 ? 1e9f : 1);
            sheet.setParticleIsActive(i, row > 0);
            if (row > 0)
                constrain<VLTStiffLinearConstraint>(sheet, i - side, i);
            if (column > 0)
                constrain<VLTStiffLinearConstraint>(sheet, i - 1, i);
        }
    }
    module->setDamping(0.95f);
    solver->setMaximumIterations(10);
    run(10);
    const std::size_t requests = testAllocator().requests;
    run(600);

    EXPECT_EQ(testAllocator().requests, requests);
    for (unsigned i = 0; i < side * side; ++i)
        EXPECT_TRUE(isNear(sheet.getParticlePosition(i),
                           Point(i % side, -static_cast<int>(i / side), 0) * spacing, 0.01f));
}

TEST_F(VerletRope, StretchesNoMoreThanTheTextbookScheme) {
    // Ropes hanging still from their pins, and one that falls from the horizontal and swings.
    const std::pair<unsigned, Vector> shapes[] = {
        {14, {0, -1, 0}}, {16, {0, -1, 0}}, {20, {0, -1, 0}}, {12, {1, 0, 0}}};
    std::vector<VLTObject*> ropes;
    std::vector<TextbookRope> textbooks;
    for (const auto& [count, direction] : shapes) {
        ropes.push_back(&addRope(count, direction));
        textbooks.emplace_back(*ropes.back(), spacing, module->getDamping());
    }
    std::vector<double> most(ropes.size()), mostOfTextbook(ropes.size());
    for (int step = 0; step < 300; ++step) {
        engine.simulate(dt);
        for (std::size_t i = 0; i < ropes.size(); ++i) {
            textbooks[i].step(dt, 10);
            most[i] = std::max(most[i], getStretch(*ropes[i]));
            mostOfTextbook[i] = std::max(mostOfTextbook[i], textbooks[i].getStretch());
        }
    }
    for (std::size_t i = 0; i < ropes.size(); ++i) {
        const unsigned last = shapes[i].first - 1;
        EXPECT_LE(most[i], 1.25 * mostOfTextbook[i]) << last;
        const double rest = spacing * last;
        const double reach =
            (ropes[i]->getParticlePosition(last) - ropes[i]->getParticlePosition(0)).getLength();
        EXPECT_LE(reach - rest, 1.25 * (textbooks[i].getDistance(0, last) - rest)) << last;
    }
}

TEST_F(VerletRope, StaysAwakeUntilItHangsStill) {
    VLTObject& rope = addRope(12, {1, 0, 0}, false);
    const auto getFastestMove = [&rope] {
        float most = 0;
        for (unsigned i = 0; i < rope.getNumParticles(); ++i)
            most =
                std::max(most, (rope.getParticlePosition(i) - rope.getParticlePrevPosition(i)).getLength());
        return most;
    };
    int step = 0;
    for (; step < 600 && rope.isActive(); ++step)
        engine.simulate(dt);
    EXPECT_EQ(step, 600) << "It falls and swings for 10 s.";

    // Damped hard, it comes to rest, and sleeps once it has rested for the deactivation time.
    module->setDamping(0.999f);
    int lastMove = step;
    for (; step < 6000 && rope.isActive(); ++step) {
        engine.simulate(dt);
        if (getFastestMove() > module->getRestDistance())
            lastMove = step;
    }
    ASSERT_FALSE(rope.isActive());
    EXPECT_GE((step - lastMove) * dt, module->getDeactivationTimer() - dt);
    const Point& end = rope.getParticlePosition(11);
    EXPECT_LT(std::hypot(end.getX(), end.getZ()), 0.01f) << "It hangs straight down.";
    EXPECT_LT(end.getY(), 3 - 11 * spacing);
}

TEST_F(VerletRope, AnglesAddNoEnergyAndLeaveTheLinksHeld) {
    // Ropes of particles of 0.1 kg that curve at every link, pinned at one end and falling from the
    // horizontal, with stiff angles, angles kept within a range, or links alone.
    enum class Angles { Stiff, Ranged, None };
    struct Rope {
        unsigned count;
        float turn;
        Angles angles;
        VLTObject* object;
    };
    std::vector<Rope> ropes;
    for (const auto& [count, turn] : {std::pair(5u, 0.8f), {11u, 0.12f}})
        for (const Angles angles : {Angles::Stiff, Angles::Ranged, Angles::None}) {
            VLTObject& rope = addRope(count, {1, 0, 0}, true, turn, 0.1f);
            for (unsigned apex = 1; apex + 1 < count && angles != Angles::None; ++apex) {
                if (angles == Angles::Stiff)
                    constrain<VLTStiffSimpleAngularConstraint>(rope, apex, apex - 1, apex + 1);
                else
                    constrain<VLTMinMaxSimpleAngularConstraint>(rope, apex, apex - 1, apex + 1,
                                                                pi - turn - 0.2f,
                                                                std::min(pi, pi - turn + 0.2f), 0.1f);
            }
            ropes.push_back({count, turn, angles, &rope});
        }

    engine.simulate(dt);
    std::vector<double> start, most, stretch(ropes.size());
    for (const Rope& rope : ropes)
        start.push_back(getEnergy(*rope.object, dt, engine.getGravity()));
    most = start;
    for (int step = 0; step < 1800; ++step) {
        engine.simulate(dt);
        for (std::size_t i = 0; i < ropes.size(); ++i) {
            most[i] = getHigher(most[i], getEnergy(*ropes[i].object, dt, engine.getGravity()));
            stretch[i] = std::max(stretch[i], getStretch(*ropes[i].object));
        }
    }
    for (std::size_t i = 0; i < ropes.size(); ++i) {
        const Rope& rope = ropes[i];
        const double weight = 0.1 * (rope.count - 1) * 10;
        EXPECT_LE(most[i] - start[i], 0.002 * weight * spacing * (rope.count - 1))
            << rope.count << " with angles " << static_cast<int>(rope.angles);
        const std::size_t linksAlone = i - i % 3 + 2;
        EXPECT_LE(stretch[i], 1.5 * stretch[linksAlone])
            << rope.count << " with angles " << static_cast<int>(rope.angles);
    }
}

} // namespace vek::test
