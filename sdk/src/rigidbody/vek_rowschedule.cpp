#include "rigidbody/vek_rowschedule.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vek {

void RowSchedule::clearBodies(unsigned expectedCount) {
    m_velocities.clearFor(expectedCount);
    m_bodyOrders.clearFor(expectedCount);
}

void RowSchedule::addBody(const Twist& velocity, BodyState state) {
    m_velocities.append() = velocity;
    m_bodyOrders.append() = {0, state};
}

void RowSchedule::clearRows() {
    m_occupancies.clear();
    m_batches.clear();
    m_effects.clear();
    m_frictions.clear();
    m_relaxedTargets.clear();
}

void RowSchedule::addFrictionRow(unsigned slot, const Row& row, const Friction& friction) {
    place(slot, row);
    m_occupancies[slot / width].frictionLanes |= 1 << slot % width;
    m_frictions[slot / width].lanes[slot % width] = friction;
}

unsigned RowSchedule::findOpenBatch(unsigned earliestBatch) {
    // Full batches point onward, and each search shortens the path it follows for the next.
    unsigned index = earliestBatch;
    while (index < m_occupancies.getCount() && m_occupancies[index].nextOpen != index) {
        unsigned& next = m_occupancies[index].nextOpen;
        if (next < m_occupancies.getCount())
            next = m_occupancies[next].nextOpen;
        index = next;
    }

    while (m_occupancies.getCount() <= index) {
        const unsigned added = m_occupancies.getCount();
        m_occupancies.append() = {0, 0, added};
        m_batches.append();
        m_effects.append();
        m_frictions.append();
        m_relaxedTargets.append();
    }
    return index;
}

void RowSchedule::finish() {
    for (unsigned index = 0; index < m_batches.getCount(); ++index) {
        const unsigned rowCount = m_occupancies[index].rowCount;
        if (rowCount == 0)
            continue;

        // Spare lanes hold rows that do nothing.
        Batch& batch = m_batches[index];
        Effect& effect = m_effects[index];
        for (unsigned lane = rowCount; lane < width; ++lane) {
            batch.targetSpeed[lane] = batch.effectiveMass[lane] = m_relaxedTargets[index][lane] = 0;
            batch.impulse[lane] = batch.lower[lane] = batch.upper[lane] = 0;
            for (unsigned i = 0; i < 2; ++i) {
                batch.jacobians[lane][i] = effect.responses[lane][i] = Twist{};
                batch.sources[lane][i] = &still;
                effect.destinations[lane][i] = &sink;
            }
        }
    }
}

void RowSchedule::updateFrictionBounds(unsigned index, Float4 speed, float restSpeed) {
    Batch& batch = m_batches[index];
    for (unsigned lanes = m_occupancies[index].frictionLanes; lanes != 0; lanes &= lanes - 1) {
        const int lane = std::countr_zero(lanes);
        const Friction& friction = m_frictions[index].lanes[lane];
        const bool sticks = std::abs(speed[lane]) <= restSpeed;
        const float limit = (sticks ? friction.staticCoefficient : friction.dynamicCoefficient) *
                            getImpulse(friction.normalSlot);
        batch.upper[lane] = limit;
        batch.lower[lane] = -limit;
    }
}

void RowSchedule::relax() {
    for (unsigned index = 0; index < m_batches.getCount(); ++index)
        m_batches[index].targetSpeed = m_relaxedTargets[index];
}

void RowSchedule::sweep(float tolerance, float restSpeed) {
    const Occupancy* const occupancies = m_occupancies.begin();
    Batch* const batches = m_batches.begin();
    const Effect* const effects = m_effects.begin();
    const Float4 tolerances = splat(tolerance);

    for (unsigned index = 0, count = m_batches.getCount(); index < count; ++index) {
        if (occupancies[index].rowCount == 0)
            continue;

        Batch& batch = batches[index];
        const auto speedTerms = [&](unsigned lane) {
            return products(batch.jacobians[lane][0], *batch.sources[lane][0]) +
                   products(batch.jacobians[lane][1], *batch.sources[lane][1]);
        };
        const Float4 speed = sum3(speedTerms(0), speedTerms(1), speedTerms(2), speedTerms(3));
        if (occupancies[index].frictionLanes != 0)
            updateFrictionBounds(index, speed, restSpeed);

        // A row that pushes against the bound it sits on needs no test: the clamp takes its step back.
        const Float4 residual = batch.targetSpeed - speed;
        const Float4 before = batch.impulse;
        const Mask4 violated = (abs(residual) > tolerances) | (before < batch.lower) | (before > batch.upper);
        const Float4 after =
            clamp(before + keep(residual * batch.effectiveMass, violated), batch.lower, batch.upper);
        if (!any(after != before))
            continue;

        batch.impulse = after;
        const Float4 change = after - before;
        const Effect& effect = effects[index];
        const auto apply = [&](unsigned lane) {
            const Float4 impulse = splat(change[lane]);
            for (unsigned i = 0; i < 2; ++i)
                *effect.destinations[lane][i] = *batch.sources[lane][i] + effect.responses[lane][i] * impulse;
        };
        apply(0);
        apply(1);
        apply(2);
        apply(3);
    }
}

} // namespace vek
