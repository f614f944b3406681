/*
 * Walks a bone's subtree without recursion in the callers, on top of walkTree. forEachInSubtree
 * drops the leaving callback, while forEachRider stays out of simulated bones below its start and
 * carries a reference frame down. These templates are defined here, so a source that uses them
 * must include this header.
 */
#pragma once

#include "character/vek_bone.h"
#include "character/vek_treewalk.h"

namespace vek {

template <typename Enter, typename Leave>
void Bone::walkSubtree(Enter enter, Leave leave) {
    walkTree(
        this, [](Bone* bone) { return bone->m_parent; },
        [](Bone* bone) -> const Set<Bone*>& { return bone->m_children; }, enter, leave);
}

template <typename Visit>
void Bone::forEachInSubtree(Visit visit) {
    walkSubtree(
        [&](Bone* bone) {
            visit(bone);
            return true;
        },
        [](Bone*) {});
}

template <typename Visit>
void Bone::forEachRider(const Frame& reference, Visit visit) const {
    const auto isRider = [this](const Bone* bone) { return bone == this || !bone->isSimulated(); };
    // The references of the bones from this one down to the one being visited.
    Array<Frame> references(noStorage);
    const_cast<Bone*>(this)->walkSubtree(
        [&](const Bone* bone) {
            if (!isRider(bone))
                return false;
            // Re-expresses the parent's reference in this bone's coordinates.
            references.append(bone == this ? reference
                                           : bone->m_frame.transformToLocal(references.getLast()));
            visit(*bone, references.getLast());
            return true;
        },
        [&](const Bone* bone) {
            // A refused bone appended nothing, so popping for it would lose its parent's
            // reference.
            if (isRider(bone))
                references.resize(references.getCount() - 1);
        });
}

} // namespace vek
