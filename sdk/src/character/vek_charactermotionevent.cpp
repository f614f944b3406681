/*
 * Builds a motion event from a character's bones; the character must not be null.
 */
#include "character/vek_charactermotionevent.h"

#include "character/vek_character.h"

namespace vek {

CharacterMotionEvent::CharacterMotionEvent(Character* character) : m_bones(character->getBones()) {}

} // namespace vek
