#pragma once

#include "rigidbody/vek_rbcollisiondetector.h"

namespace vek {

/// The base of the detectors that find several contacts anew in every step.
///
/// A contact that is reported again under the same feature id keeps its row, and with it the impulse from
/// which the solver starts and the friction that it was made with. Such a contact counts for `hasContact`
/// only if it pushed in the last solve. A row that goes unreported for a whole step returns to the module's
/// pool.
class VEK_API RBMultipleContactCollisionDetector : public RBCollisionDetector {
    VEK_ITEM(RBMultipleContactCollisionDetector, RBCollisionDetector, 2055)

public:
    RBMultipleContactCollisionDetector();

    /// A copy has no contacts.
    /// @{
    RBMultipleContactCollisionDetector(const RBMultipleContactCollisionDetector& other)
        : RBCollisionDetector(other) {}
    RBMultipleContactCollisionDetector& operator=(const RBMultipleContactCollisionDetector& other);
    /// @}

    void onInsert() override;
    void onRemove() override;
    void onDeactivate() override;

    /// Releases the contacts that the last step did not report. An override starts with it.
    void onInteract(float dt) override;

    bool hasContact() const override { return m_hasContact; }
    void collectConstraints(Array<RBConstraint*>* contacts) override;

protected:
    /// The feature id of a contact that has no identity from step to step.
    static constexpr int noFeature = 0;

    /// Reports a contact, in world space, and returns its row. Feature ids must differ within a step. A
    /// report with an id that nearly repeats the point and normal of an earlier one of this step is merged
    /// into it.
    RBContactConstraint* insertContactConstraint(const Point& point, const Direction& normal, float error,
                                                 int featureId, std::intptr_t geometryData1 = 0,
                                                 std::intptr_t geometryData2 = 0);

    /// Returns every contact to the pool.
    void clear();

private:
    bool isCurrent(const RBContactConstraint& contact) const {
        return contact.getDetectorCounter() == m_step;
    }

    RBContactConstraint* findMatch(const Point& point, const Direction& normal, int featureId) const;
    RBContactConstraint* createContact(int featureId);
    void release(RBContactConstraint* contact);
    void link(RBContactConstraint* previous, RBContactConstraint* next);

    // The contacts, oldest first. Each holds its feature id as its hash code, and the step of its last report
    // as its counter.
    RBContactConstraint* m_first = nullptr;
    RBContactConstraint* m_last = nullptr;
    int m_step = 0;
    bool m_hasContact = false;
};

} // namespace vek
