#pragma once

#include "rigidbody/vek_float4.h"
#include "rigidbody/vek_recordpool.h"

#include <algorithm>
#include <limits>

namespace vek {

/// The velocities of one solve and the rows of one of its groups, laid out for the sweep.
///
/// Swept one by one, each row would wait for the velocities that the row before it has just changed. But rows
/// that move no body in common commute exactly, so they are packed four to a batch, each into an early batch
/// that follows those of all earlier rows of its bodies. Every body then meets its rows in the order in which
/// they were added, and a sweep of the batches gives, bit for bit, the result of a sweep of the rows.
class RowSchedule {
public:
    /// What a row is to one of its bodies.
    struct Side {
        unsigned body;
        /// Its dot product with the body's velocity is the body's share of the row's velocity.
        Twist jacobian;
        /// The change of the body's velocity for a unit impulse.
        Twist response;
    };

    struct Row {
        Side sides[2];
        float targetSpeed;
        /// The target once the positions have moved, without the share that corrects them.
        float relaxedTargetSpeed;
        float impulse; ///< What the row starts with.
        float lower;
        float upper;
    };

    /// Makes a row's bounds follow the impulse of another.
    struct Friction {
        unsigned normalSlot;
        float staticCoefficient;
        float dynamicCoefficient;
    };

    /// Only an active body changes its velocity. Only a static one may meet its rows in any order.
    enum class BodyState : unsigned char { Static, Active, Asleep };

    void clearBodies(unsigned expectedCount);

    /// Bodies are numbered from 0 as they are added. They all come before the first row.
    void addBody(const Twist& velocity, BodyState state);
    Twist& getVelocity(unsigned body) { return m_velocities[body]; }

    /// Makes way for rows that share only static bodies with the earlier ones.
    void clearRows();

    /// A row is added in two calls. The first takes its slot, so that the caller builds the row only then: a
    /// row built before would be kept in memory across the search for an open batch, which is out of line.
    /// @{
    unsigned takeSlot(unsigned body1, unsigned body2) { return takeSlot(body1, body2, 0); }
    unsigned takeFrictionSlot(unsigned body1, unsigned body2, unsigned normalSlot) {
        return takeSlot(body1, body2, normalSlot / width + 1);
    }
    /// @}

    /// Puts a row in a slot taken for the same two bodies, and applies its starting impulse.
    /// @{
    void addRow(unsigned slot, const Row& row) { place(slot, row); }
    void addFrictionRow(unsigned slot, const Row& row, const Friction& friction);
    /// @}
    unsigned getSlotCount() const { return m_batches.getCount() * width; }
    float getImpulse(unsigned slot) const { return m_batches[slot / width].impulse[slot % width]; }

    /// To be called between the last row and the first sweep.
    void finish();

    /// Visits every row once. Friction is static up to `restSpeed`.
    void sweep(float tolerance, float restSpeed);

    /// Gives every row its relaxed target for the sweeps that follow.
    void relax();

private:
    static constexpr unsigned width = 4;

    /// How many batches apart two rows of one body are kept, so that the processor can overlap neighbours.
    static constexpr unsigned spacing = 3;

    /// What a sweep reads of every batch.
    struct Batch {
        Twist jacobians[width][2];
        const Twist* sources[width][2];
        Float4 targetSpeed;
        Float4 effectiveMass;
        Float4 impulse;
        Float4 lower;
        Float4 upper;
    };

    /// What it reads only of a batch whose impulses change.
    struct Effect {
        Twist responses[width][2];
        Twist* destinations[width][2];
    };

    struct Occupancy {
        unsigned short rowCount;
        unsigned short frictionLanes; ///< One bit for each lane.
        unsigned nextOpen;            ///< The batch itself, or if it is full a later one that may not be.
    };

    struct BodyOrder {
        unsigned earliestBatch;
        BodyState state;
    };

    struct BatchFriction {
        Friction lanes[width];
    };

    /// Defined below, inline, so that a caller's row need not be built in memory and copied.
    /// @{
    unsigned takeSlot(unsigned body1, unsigned body2, unsigned earliestBatch);
    void place(unsigned slot, const Row& row);
    /// @}
    /// The slow path of `takeSlot`, for a batch that is full.
    [[gnu::noinline]] unsigned findOpenBatch(unsigned earliestBatch);
    void updateFrictionBounds(unsigned index, Float4 speed, float restSpeed);

    RecordPool<Twist> m_velocities{solverBodyTag};
    RecordPool<BodyOrder> m_bodyOrders{solverBodyTag};
    RecordPool<Occupancy> m_occupancies{solverRowTag};
    RecordPool<Batch> m_batches{solverRowTag};
    RecordPool<Effect> m_effects{solverRowTag};
    RecordPool<BatchFriction> m_frictions{solverRowTag};
    RecordPool<Float4> m_relaxedTargets{solverRowTag};

    /// What the spare lanes of a batch read.
    static constexpr Twist still{};

    /// Takes the place of unmoving bodies when a sweep writes velocities. Writing even an unchanged value to
    /// the floor would make every row that reads the floor wait.
    static inline Twist sink;
};

inline unsigned RowSchedule::takeSlot(unsigned body1, unsigned body2, unsigned earliestBatch) {
    unsigned index =
        std::max({earliestBatch, m_bodyOrders[body1].earliestBatch, m_bodyOrders[body2].earliestBatch});
    if (index >= m_occupancies.getCount() || m_occupancies[index].nextOpen != index) [[unlikely]]
        index = findOpenBatch(index);

    Occupancy& occupancy = m_occupancies[index];
    const unsigned lane = occupancy.rowCount++;
    if (occupancy.rowCount == width)
        occupancy.nextOpen = index + 1;
    return index * width + lane;
}

inline void RowSchedule::place(unsigned slot, const Row& row) {
    const auto& [first, second] = row.sides;
    const unsigned index = slot / width;
    const unsigned lane = slot % width;
    Batch& batch = m_batches[index];
    Effect& effect = m_effects[index];

    // A row that no impulse can change is left in place without one.
    const float compliance =
        sum3(products(first.jacobian, first.response) + products(second.jacobian, second.response));
    const bool solvable = compliance >= std::numeric_limits<float>::min();
    const float impulse = solvable ? row.impulse : 0;
    batch.targetSpeed[lane] = row.targetSpeed;
    m_relaxedTargets[index][lane] = row.relaxedTargetSpeed;
    batch.effectiveMass[lane] = solvable ? 1 / compliance : 0;
    batch.impulse[lane] = impulse;
    batch.lower[lane] = solvable ? row.lower : 0;
    batch.upper[lane] = solvable ? row.upper : 0;

    // Side by side rather than in a loop over the row's array, so that the row need not be built in memory.
    const auto placeSide = [&](unsigned i, const Side& side) {
        BodyOrder& order = m_bodyOrders[side.body];
        Twist& velocity = m_velocities[side.body];
        batch.jacobians[lane][i] = side.jacobian;
        batch.sources[lane][i] = &velocity;
        effect.responses[lane][i] = side.response;
        effect.destinations[lane][i] = order.state == BodyState::Active ? &velocity : &sink;
        if (order.state != BodyState::Static)
            order.earliestBatch = index + spacing;
        if (order.state == BodyState::Active)
            velocity += side.response * splat(impulse);
    };
    placeSide(0, first);
    placeSide(1, second);
}

} // namespace vek
