#pragma once

#include "reader/vek_itemtagreader.h"
#include "vek_frame.h"

namespace vek {

class RBJoint;
class RigidBody;

/// The base of the joint readers. It reads "body1", "body2" and "blockinteractions", which is true by default
/// and which limits, motors and springs ignore.
///
/// Points and axes are given in the enclosing frame. One that is left out is the origin or the x axis of the
/// world. A negative threshold or maximum leaves the joint's own default.
class VEK_API RBJointTagReader : public ItemTagReader {
    VEK_ABSTRACT_TAG_READER(RBJointTagReader, ItemTagReader)

public:
    void onAttribute(const String& name, bool value) override;
    void onAttribute(const String& name, const String& value) override;
    void onEnd() override;

protected:
    static constexpr float notGiven = -1;

    virtual RBJoint* createJoint(RigidBody* body1, RigidBody* body2) const = 0;

    bool getBlockInteractions() const { return m_blockInteractions; }

    /// Reads a point, vector or direction, and takes it from the enclosing frame to the world.
    template <typename T>
    void readInWorld(const String& name, int count, const float* values, T& tuple) {
        if (readTuple(name, count, values, tuple))
            tuple = getOutputFrame().transformToParent(tuple);
    }

private:
    String m_body1Name;
    String m_body2Name;
    bool m_blockInteractions = true;
};

} // namespace vek
