/*
 * Drives every bone of a character toward a stored target pose, with a strength and a speed limit
 * per bone. Insertion copies the current frame and settings of the bones into three parallel
 * arrays, so the character holds its pose until the targets change. Each update then writes the
 * arrays back to the bones, and removal empties them.
 */
#include "character/vek_characteranimator.h"

#include "character/vek_character.h"
#include "vek_remotedebug.h"

#include <algorithm>

namespace vek {

CharacterAnimator::CharacterAnimator(Character* character) : Action(character) {
    RemoteDebug::createObject(this, DebugObjectType::Generic, className());
    VEK_PUBLISH(this, "Master strength", m_masterStrength);
}

// Overwrites the entry of each recorded bone. Before insertion the arrays are empty, so a call
// then has no effect.
void CharacterAnimator::setStrength(float strength) {
    std::fill(m_strengths.begin(), m_strengths.end(), strength);
}

void CharacterAnimator::setMaximumAngularVelocity(float speed) {
    std::fill(m_maximumAngularVelocities.begin(), m_maximumAngularVelocities.end(), speed);
}

void CharacterAnimator::setMasterStrength(float factor) {
    m_masterStrength = factor;
    VEK_REPUBLISH(this, "Master strength", m_masterStrength);
}

// Compares orientation only; offsets in position don't count. The index must belong to a bone
// recorded at insertion.
float CharacterAnimator::getDeviation(int bone) const {
    const Matrix& rotation = getCharacter()->getBone(bone)->getFrame().getBase();
    return rotation.getRotationVectorTo(m_targets[bone].getBase()).getLength();
}

void CharacterAnimator::onInsert() {
    forgetBones();
    for (const Bone* bone : getCharacter()->getBones()) {
        m_targets.append(bone->getFrame());
        m_strengths.append(bone->getAnimationStrength());
        m_maximumAngularVelocities.append(bone->getMaximumAngularVelocity());
    }
}

void CharacterAnimator::onRemove() {
    forgetBones();
}

void CharacterAnimator::onUpdate(float) {
    const Array<Bone*>& bones = getCharacter()->getBones();
    // Entries pair with bones by index, so bones beyond the recorded ones are left alone.
    const unsigned count = std::min(m_targets.getCount(), bones.getCount());
    for (unsigned i = 0; i < count; ++i) {
        bones[i]->setAnimationTarget(m_targets[i]);
        // The master factor is applied here and not stored, so the bone's own value survives: 0.5
        // with a factor of 0.4 gives 0.2.
        bones[i]->setAnimationStrength(m_strengths[i] * m_masterStrength);
        bones[i]->setMaximumAngularVelocity(m_maximumAngularVelocities[i]);
    }
}

Character* CharacterAnimator::getCharacter() const {
    return static_cast<Character*>(getEntity());
}

void CharacterAnimator::forgetBones() {
    m_targets.clear();
    m_strengths.clear();
    m_maximumAngularVelocities.clear();
}

} // namespace vek
