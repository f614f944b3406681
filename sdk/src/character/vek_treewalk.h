#pragma once

namespace vek {

/// Walks `top` and its descendants depth first, in the order of each node's set of children, without
/// recursion: it climbs back by the parent links, so that no depth of the tree costs stack.
///
/// `enter(node)` runs before the node's children and returns whether to go into them; `leave(node)` runs
/// after them, or at once when they were skipped. Between the two a node may change its own set of children,
/// and each child that the walk goes into must by then have the node as its parent.
template <typename Node, typename ParentOf, typename ChildrenOf, typename Enter, typename Leave>
void walkTree(Node* top, ParentOf parentOf, ChildrenOf childrenOf, Enter enter, Leave leave) {
    Node* node = top;
    bool entering = true;
    for (;;) {
        if (entering && enter(node) && childrenOf(node).getCount() > 0) {
            node = childrenOf(node)[0];
            continue;
        }
        leave(node);
        if (node == top)
            return;
        Node* const parent = parentOf(node);
        const auto& siblings = childrenOf(parent);
        const int index = siblings.find(node);
        if (index < 0)
            return; // The node left its parent: where the walk would go on is unknown.
        const unsigned next = static_cast<unsigned>(index) + 1;
        entering = next < siblings.getCount();
        node = entering ? siblings[next] : parent;
    }
}

/// Runs `visit(node)` on `top` and each of its descendants, parents before their children.
template <typename Node, typename ParentOf, typename ChildrenOf, typename Visit>
void forEachInTree(Node* top, ParentOf parentOf, ChildrenOf childrenOf, Visit visit) {
    walkTree(
        top, parentOf, childrenOf,
        [&](Node* node) {
            visit(node);
            return true;
        },
        [](Node*) {});
}

} // namespace vek
