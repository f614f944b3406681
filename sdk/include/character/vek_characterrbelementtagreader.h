#pragma once

#include "rigidbody/vek_rbelementtagreader.h"

namespace vek {

/// Reads a bone's "characterrbelement": all that "rbelement" has, and "blockinteractions".
class VEK_API CharacterRBElementTagReader : public RBElementTagReader {
    VEK_TAG_READER(CharacterRBElementTagReader, RBElementTagReader)

public:
    /// Whether the element is kept from colliding with the character's own capsules.
    bool getBlockInteractions() const { return m_blockInteractions; }

    void onAttribute(const String& name, bool value) override;

private:
    bool m_blockInteractions = true;
};

} // namespace vek
