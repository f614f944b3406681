#pragma once

#include "rigidbody/vek_float4.h"
#include "rigidbody/vek_recordpool.h"

namespace vek {

inline constexpr const char* solverBodyTag = "Harvane/SolverBody";
inline constexpr const char* solverRowTag = "Harvane/SolverConstraint";

/// The velocities and rows of one solve, laid out for the sweep.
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

    RowSchedule() { clear(); }

    void clear();

    /// Bodies are numbered from 0 as they are added. One that is not movable keeps its velocity.
    void addBody(const Twist& velocity, bool movable);
    Twist& getVelocity(unsigned body) { return m_velocities[body + firstBodySlot]; }

    /// Applies the row's starting impulse and returns its slot.
    unsigned addRow(const Row& row) { return place(row, 0); }
    unsigned addFrictionRow(const Row& row, const Friction& friction);
    float getImpulse(unsigned slot) const { return m_batches[slot / width].impulse[slot % width]; }

    /// To be called between the last row and the first sweep.
    void finish();

    /// Visits every row once. Friction is static up to `restSpeed`.
    void sweep(float tolerance, float restSpeed);

private:
    static constexpr unsigned width = 4;

    /// Takes the place of immovable bodies when a sweep writes velocities. Writing even an unchanged value to
    /// the floor would make every row that reads the floor wait.
    static constexpr unsigned sinkSlot = 0;
    /// A velocity of zero that is never written, for spare lanes to read.
    static constexpr unsigned stillSlot = 1;
    static constexpr unsigned firstBodySlot = 2;

    /// How many batches apart two rows of one body are kept, so that the processor can overlap neighbours.
    static constexpr unsigned spacing = 2;

    /// What a sweep reads of every batch.
    struct Batch {
        Twist jacobians[width][2];
        unsigned sources[width][2];
        Float4 targetSpeed;
        Float4 effectiveMass;
        Float4 impulse;
        Float4 lower;
        Float4 upper;
    };

    /// What it reads only of a batch whose impulses change.
    struct Effect {
        Twist responses[width][2];
        unsigned destinations[width][2];
    };

    struct Occupancy {
        unsigned short rowCount;
        unsigned short frictionLanes; ///< One bit for each lane.
        unsigned nextOpen;            ///< The batch itself, or if it is full a later one that may not be.
    };

    struct BodyOrder {
        unsigned earliestBatch;
        bool movable;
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
