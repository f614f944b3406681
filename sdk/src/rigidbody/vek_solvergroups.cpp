/*
 * Joins bodies tied by rows into islands with a union-find forest, packs whole islands into
 * groups, then sorts bodies and rows by group. A row's bodies must be added before it, and
 * `finish` must follow the last row, since it fills what the queries read.
 */
#include "rigidbody/vek_solvergroups.h"

#include <algorithm>
#include <numeric>

namespace vek {

void SolverGroups::clear() {
    m_nodes.clear();
    m_bodies.clear();
    m_rows.clear();
}

void SolverGroups::addBody() {
    const unsigned body = m_nodes.getCount();
    m_nodes.append() = {body, 1, 0};
    m_bodies.add({body, body});
}

inline unsigned SolverGroups::findRoot(unsigned body) {
    while (m_nodes[body].parent != body) {
        // Hanging the body under its grandparent shortens later searches and never makes a
        // parent's number higher than its child's.
        unsigned& parent = m_nodes[body].parent;
        parent = m_nodes[parent].parent;
        body = parent;
    }
    return body;
}

void SolverGroups::addRow(unsigned row, unsigned body1, unsigned body2) {
    // The lower root wins, which `finish` relies on. Rows count towards the size too: two lone
    // bodies and one row make 3.
    const auto [root, other] = std::minmax({findRoot(body1), findRoot(body2)});
    if (other != root) {
        m_nodes[other].parent = root;
        m_nodes[root].islandSize += m_nodes[other].islandSize;
    }
    ++m_nodes[root].islandSize;
    m_rows.add({row, root});
}

void SolverGroups::finish() {
    unsigned groupCount = 0;
    // Starts as full so that the first root opens group 0. Islands are never split: sizes 2000,
    // 100 and 10 put two islands in group 0 and the third in group 1.
    unsigned filled = groupSize;
    for (unsigned body = 0; body < m_nodes.getCount(); ++body) {
        Node& node = m_nodes[body];
        if (node.parent != body) {
            node.group = m_nodes[node.parent].group; // A parent comes before its children.
            continue;
        }
        if (filled >= groupSize) {
            ++groupCount;
            filled = 0;
        }
        node.group = groupCount - 1;
        filled += node.islandSize;
    }
    m_bodies.sortByGroup(m_nodes, groupCount);
    m_rows.sortByGroup(m_nodes, groupCount);
}

// A counting sort. Each entry of `m_ends` is first its group's size, then its start, and moves to its end as
// the group is filled.
void SolverGroups::MemberList::sortByGroup(const RecordPool<Node>& nodes, unsigned groupCount) {
    m_ends.assign(groupCount, 0);
    for (const Member& member : m_added)
        ++m_ends[nodes[member.body].group];
    // Sizes 2 and 3 become starts 0 and 2, then ends 2 and 5 once the groups are filled.
    std::exclusive_scan(m_ends.begin(), m_ends.end(), m_ends.begin(), 0u);

    m_sorted.assign(m_added.getCount(), 0);
    for (const Member& member : m_added)
        m_sorted[m_ends[nodes[member.body].group]++] = member.number;
}

} // namespace vek
