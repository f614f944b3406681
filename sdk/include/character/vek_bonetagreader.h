#pragma once

#include "reader/vek_tagreader.h"
#include "vek_frame.h"

namespace vek {

class CharacterFactory;
class CharacterTagReader;

/// Reads "bone": "name", "mass", "simulated", "origin", and the children "bone", "balljoint", "hingejoint",
/// "characterrbelement", "userdata" and "frame", which replaces the origin.
class VEK_API BoneTagReader : public TagReader {
    VEK_TAG_READER(BoneTagReader, TagReader)

public:
    /// The bone goes to `factory` and its user data to `owner`. Either may be null.
    explicit BoneTagReader(CharacterFactory* factory = nullptr, const String& parentName = {},
                           CharacterTagReader* owner = nullptr)
        : m_factory(factory), m_owner(owner), m_parentName(parentName) {}

    void onAttribute(const String& name, bool value) override;
    void onAttribute(const String& name, float value) override;
    void onAttribute(const String& name, int count, const float* values) override;
    void onAttribute(const String& name, const String& value) override;
    TagReader* getTagReader(const String& path) override;
    void onChildEnd(const String& name, TagReader* child) override;
    void onEnd() override;

private:
    CharacterFactory* m_factory;
    CharacterTagReader* m_owner;
    String m_parentName;
    String m_name;
    String m_userData;
    Frame m_frame;
    float m_mass = 0;
    bool m_simulated = true;
};

} // namespace vek
