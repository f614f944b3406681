#pragma once

#include "rigidbody/vek_recordpool.h"

#include <span>

namespace vek {

/// Divides the bodies and rows of a solve into groups that cannot affect each other.
///
/// Solving group after group gives exactly the result of solving all at once, but a group stays in the
/// processor's cache from its set-up to its last sweep, however large the world is.
class SolverGroups {
public:
    void clear();

    /// Bodies are numbered from 0 as they are added.
    void addBody();

    /// Ties two bodies together by a row, which the caller knows as `row`. A row that can move only one of
    /// its bodies names that one twice.
    void addRow(unsigned row, unsigned body1, unsigned body2);

    /// Adds a row that ties the same bodies as the last one: their island is already known.
    void addRowBesideLast(unsigned row) {
        // No row has joined islands since, so the last one's root still is one.
        const unsigned root = m_rows.getLast().body;
        ++m_nodes[root].islandSize;
        m_rows.add({row, root});
    }

    /// To be called between the last row and the first query.
    void finish();

    unsigned getCount() const { return m_bodies.getGroupCount(); }

    /// The members of a group, in the order in which they were added.
    /// @{
    std::span<const unsigned> getBodies(unsigned group) const { return m_bodies.get(group); }
    std::span<const unsigned> getRows(unsigned group) const { return m_rows.get(group); }
    /// @}

private:
    /// A group takes islands until it has this many bodies and rows: enough that a sweep finds rows to work
    /// on side by side.
    static constexpr unsigned groupSize = 2048;

    /// A body in a union-find forest. The root of an island is its first body.
    struct Node {
        unsigned parent;
        unsigned islandSize; ///< Only valid in a root.
        unsigned group;
    };

    /// A body or a row, and a body of its island.
    struct Member {
        unsigned number;
        unsigned body;
    };

    class MemberList {
    public:
        explicit MemberList(const char* tag) : m_added(tag), m_sorted(tag), m_ends(tag) {}

        void clear() { m_added.clear(); }
        void add(const Member& member) { m_added.append() = member; }
        const Member& getLast() const { return m_added[m_added.getCount() - 1]; }
        void sortByGroup(const RecordPool<Node>& nodes, unsigned groupCount);

        unsigned getGroupCount() const { return m_ends.getCount(); }
        std::span<const unsigned> get(unsigned group) const {
            return {m_sorted.begin() + (group == 0 ? 0 : m_ends[group - 1]),
                    m_sorted.begin() + m_ends[group]};
        }

    private:
        RecordPool<Member> m_added;
        RecordPool<unsigned> m_sorted;
        RecordPool<unsigned> m_ends;
    };

    unsigned findRoot(unsigned body);

    RecordPool<Node> m_nodes{solverBodyTag};
    MemberList m_bodies{solverBodyTag};
    MemberList m_rows{solverRowTag};
};

} // namespace vek
