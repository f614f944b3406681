#pragma once

#include "character/vek_character.h"
#include "character/vek_characterrigidbody.h"

namespace vek {

// The actions that work on a bone look its body and module up at every use, since either may go at any time.
// All three accept null, and may give it.

inline Character* characterOf(const Bone* bone) {
    return bone ? bone->getCharacter() : nullptr;
}

inline RigidBody* bodyOf(const Bone* bone) {
    return bone ? bone->getRigidBody() : nullptr;
}

inline RigidBodyModule* moduleOf(const Bone* bone) {
    const RigidBody* body = bodyOf(bone);
    return body ? body->getRigidBodyModule() : nullptr;
}

} // namespace vek
