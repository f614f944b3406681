#pragma once

#include "vek_array.h"
#include "vek_event.h"

namespace vek {

class Bone;
class Character;

/// Reports that a character's bones have been updated. It is queued, and so arrives when the step ends,
/// unless the character has left the engine by then.
class VEK_API CharacterMotionEvent : public Event {
    VEK_ITEM(CharacterMotionEvent, Event, 8018)

public:
    explicit CharacterMotionEvent(Character* character);

    /// All the character's bones, simulated or not, in its order.
    /// @{
    int getBoneCount() const { return static_cast<int>(m_bones.getCount()); }
    Bone* getBone(int index) const { return m_bones[static_cast<unsigned>(index)]; }
    const Array<Bone*>& getBones() const { return m_bones; }
    /// @}

protected:
    CharacterMotionEvent() = default;

private:
    friend class Bone;

    Array<Bone*> m_bones;
};

} // namespace vek
