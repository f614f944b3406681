/*
 * Brings the axis lists up to date by shifting the endpoints of each dirty object past their
 * neighbours, which is cheap while few are passed. `walkEndpoints` runs one `Walk` per dirty
 * object and axis, and a walk reports each minimum and maximum that pass one another as a possible
 * change of pairs in the shared `Context`. Separation on one axis is enough to remove a pair,
 * whereas adding one takes a test of the whole boxes.
 */
#include "vek_sweepandprunecontext.h"

namespace vek::SweepAndPrune {
namespace {

// Of two equal endpoints of the same kind neither precedes the other, so a move stops there
// instead of passing.
bool precedes(const Endpoint& a, const Endpoint& b) {
    return a.value < b.value || (a.value == b.value && !a.isMin && b.isMin);
}

/// Brings the endpoints of one object up to date on one axis.
class Walk {
public:
    Walk(Context& context, int id, int axis)
        : m_context(context),
          m_axis(context.axes[axis]),
          m_id(id),
          m_object(context.objects[id]),
          m_min(*m_object.minEndpoints[axis]),
          m_max(*m_object.maxEndpoints[axis]) {}

    /// Takes the maximum along, in the order that keeps the two from crossing.
    void updateMinEndpoint() {
        if (m_min.ownCached > m_min.value) {
            updateMaxEndpoint();
            moveUp(m_min, [this](const Endpoint& otherMax) {
                if (otherMax.ownCached <= m_min.value)
                    m_context.removePair(m_id, otherMax.owner);
            });
            return;
        }
        if (m_min.ownCached < m_min.value) {
            moveDown(m_min, [this](const Endpoint& otherMax) {
                // Going from [4, 6] to [1, 3] passes the maximum of [0, 2], and 0 < 3 calls for
                // the full test. Going on to [-3, -1] fails it with 0 < -1: the object has jumped
                // clear over the other.
                if (otherMax.oppositeCached < m_min.oppositeCached)
                    pairIfOverlapping(otherMax.owner);
            });
        }
        updateMaxEndpoint();
    }

    int getPassedCount() const { return m_passedCount; }

private:
    void updateMaxEndpoint() {
        if (m_max.ownCached > m_max.value) {
            moveUp(m_max, [this](const Endpoint& otherMin) {
                if (m_max.oppositeCached < otherMin.oppositeCached)
                    pairIfOverlapping(otherMin.owner);
            });
        } else if (m_max.ownCached < m_max.value) {
            moveDown(m_max, [this](const Endpoint& otherMin) {
                if (m_max.value <= otherMin.ownCached)
                    m_context.removePair(m_id, otherMin.owner);
            });
        }
    }

    void pairIfOverlapping(int otherId) {
        const Object& other = m_context.objects[otherId];
        // The group test also turns away the object itself, whose maximum passes its own minimum
        // when both start from the same value. A pair met on several axes is recorded once, by
        // `addPair`.
        if (overlaps(m_object, other) && m_object.group != other.group)
            m_context.addPair(m_id, otherId);
    }

    /// `cross` is called for each endpoint of the opposite kind that is passed.
    template <typename Cross>
    void moveUp(Endpoint& endpoint, Cross cross) {
        endpoint.value = endpoint.ownCached;
        Endpoint* lastPassed = nullptr;
        for (Endpoint* other = endpoint.next; other && precedes(*other, endpoint); other = other->next) {
            if (other->isMin != endpoint.isMin)
                cross(*other);
            lastPassed = other;
            ++m_passedCount;
        }
        if (lastPassed)
            relinkAfter(lastPassed, endpoint);
    }

    template <typename Cross>
    void moveDown(Endpoint& endpoint, Cross cross) {
        endpoint.value = endpoint.ownCached;
        Endpoint* other = endpoint.previous;
        for (; other && precedes(endpoint, *other); other = other->previous) {
            if (other->isMin != endpoint.isMin)
                cross(*other);
            ++m_passedCount;
        }
        // Compared with the old neighbour rather than null, because null here means the front of
        // the list.
        if (other != endpoint.previous)
            relinkAfter(other, endpoint);
    }

    void relinkAfter(Endpoint* previous, Endpoint& endpoint) {
        m_axis.unlink(endpoint);
        m_axis.linkAfter(previous, endpoint);
    }

    Context& m_context;
    Axis& m_axis;
    int m_id;
    const Object& m_object;
    Endpoint& m_min;
    Endpoint& m_max;
    int m_passedCount = 0;
};

} // namespace

// The budget is paid out as the work proceeds, so that a walk that is going to overrun it gives up early.
bool walkEndpoints(Context& context, std::int64_t budget) {
    // Also keeps the division below from dividing by zero.
    if (context.dirty.isEmpty())
        return true;
    std::int64_t credit = budget / 8;
    const std::int64_t instalment = (budget - credit) / (axisCount * context.dirty.getCount());
    for (int axis = 0; axis < axisCount; ++axis) {
        for (const int id : context.dirty) {
            // With a budget of 8000 and 10 dirty objects, the credit starts at 1000 and each walk
            // earns 233, so one that passes 1300 endpoints leaves -67 and ends the work here.
            // Overdrawing on the very last walk still returns true, as everything is in place by
            // then.
            if (credit < 0)
                return false;
            Walk walk(context, id, axis);
            walk.updateMinEndpoint();
            credit += instalment - walk.getPassedCount();
        }
    }
    return true;
}

} // namespace vek::SweepAndPrune
