#pragma once

#include "rigidbody/vek_rbcollisiondetector.h"

namespace vek {

/// The base of the detectors that find at most one contact, which they hold themselves instead of taking it
/// from the module's pool. The materials are mixed once, when the pair forms.
class VEK_API RBSingleContactCollisionDetector : public RBCollisionDetector {
    VEK_ITEM(RBSingleContactCollisionDetector, RBCollisionDetector, 2054)

public:
    RBSingleContactCollisionDetector();

    /// An override that orders the elements does so before it calls this.
    void onInsert() override;
    void onRemove() override;

    /// Forgets the contact of the last step. An override starts with it.
    void onInteract(float /*dt*/) override {
        m_contact.publishEnabled(false);
        m_hasContact = false;
    }

    bool hasContact() const override { return m_hasContact; }
    void collectConstraints(Array<RBConstraint*>* contacts) override;

protected:
    /// At most once in a step. `point` and `normal` are in world space.
    void insertContactConstraint(const Point& point, const Direction& normal, float error,
                                 std::intptr_t geometryData1 = 0, std::intptr_t geometryData2 = 0) {
        handOver(m_contact, point, normal, error, geometryData1, geometryData2);
        m_hasContact = true;
    }

private:
    bool m_hasContact = false;
    RBContactConstraint m_contact;
};

} // namespace vek
