#pragma once

#include "reader/vek_itemtagreader.h"
#include "vek_frame.h"
#include "vek_inertiatensor.h"

#include <optional>

namespace vek {

class RigidBody;

/// Reads "rigidbody", with the children "frame" and "rbelement".
///
/// A body is static unless "dynamic" says otherwise, and its inertia is that of the box around its elements
/// (`RBUtil::computeInertiaTensor`) unless "inertia" gives it. With "ref" it starts as a clone of another
/// body, but without that body's velocities. A "mass" must not be negative; 0 stands for an infinite one.
class VEK_API RigidBodyTagReader : public ItemTagReader {
    VEK_TAG_READER(RigidBodyTagReader, ItemTagReader)

public:
    void onAttribute(const String& name, bool value) override;
    void onAttribute(const String& name, float value) override;
    void onAttribute(const String& name, int count, const float* values) override;
    void onAttribute(const String& name, const String& value) override;
    void onChildBegin(const String& name, TagReader* child) override;
    void onChildEnd(const String& name, TagReader* child) override;
    void onEnd() override;

private:
    void readInertia(const String& name, int count, const float* values);
    void startFrom(RigidBody* original);
    RigidBody& getBody();

    Frame m_frame;
    Vector m_velocity;
    Vector m_angularVelocity;
    float m_mass = 1;
    /// Nothing while the inertia is automatic.
    std::optional<InertiaTensor> m_inertiaTensor;
    bool m_dynamic = false;
    bool m_active = true;
    unsigned m_type = 0;
    RigidBody* m_body = nullptr;
};

} // namespace vek
