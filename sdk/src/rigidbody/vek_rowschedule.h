#pragma once

#include "rigidbody/vek_float4.h"
#include "rigidbody/vek_recordpool.h"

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

    /// Applies the row's starting impulse and returns its slot.
    unsigned addRow(const Row& row) { return place(row, 0); }
    unsigned addFrictionRow(const Row& row, const Friction& friction);
    unsigned getSlotCount() const { return m_batches.getCount() * width; }
    float getImpulse(unsigned slot) const { return m_batches[slot / width].impulse[slot % width]; }

    /// To be called between the last row and the first sweep.
    void finish();

    /// Visits every row once. Friction is static up to `restSpeed`.
    void sweep(float tolerance, float restSpeed);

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

    unsigned place(const Row& row, unsigned earliestBatch);
    unsigned takeSlot(unsigned earliestBatch);
    void updateFrictionBounds(unsigned index, Float4 speed, float restSpeed);

    RecordPool<Twist> m_velocities{solverBodyTag};
    RecordPool<BodyOrder> m_bodyOrders{solverBodyTag};
    RecordPool<Occupancy> m_occupancies{solverRowTag};
    RecordPool<Batch> m_batches{solverRowTag};
    RecordPool<Effect> m_effects{solverRowTag};
    RecordPool<BatchFriction> m_frictions{solverRowTag};
};

} // namespace vek
