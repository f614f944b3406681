#pragma once

#include "character/vek_characterfactory.h"
#include "reader/vek_itemtagreader.h"

namespace vek {

class ItemWatch;

/// Reads "character": "coordinate" ("relative" or "absolute"), "active", and the children "bone", "geometry"
/// and "characterelement", whose readers fill its `CharacterFactory`.
///
/// Enclosing frames do not move a character, and one without bones is not made.
class VEK_API CharacterTagReader : public ItemTagReader {
    VEK_TAG_READER(CharacterTagReader, ItemTagReader)

public:
    /// Keeps the text until the bone exists. The bones' `UserDataEvent`s precede the character's.
    void registerBoneUserData(const String& boneName, const String& userData);

    void onAttribute(const String& name, bool value) override;
    void onAttribute(const String& name, const String& value) override;
    TagReader* getTagReader(const String& path) override;
    void onEnd() override;

private:
    /// These live on the system heap.
    struct BoneUserData {
        String boneName;
        String userData;
    };

    void sendBoneUserData(const Character& character, const ItemWatch& watch) const;

    CharacterFactory m_factory;
    Array<std::unique_ptr<BoneUserData>> m_boneUserData;
    unsigned m_elementCount = 0;
    bool m_active = true;
};

} // namespace vek
