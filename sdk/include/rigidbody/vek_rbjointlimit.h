#pragma once

#include "rigidbody/vek_rbbreakablejoint.h"

namespace vek {

/// The common part of the limits: one row, which can push the bodies back inside the limit but never pull,
/// and which is used only when they are within one percent of it. Limits do not block interactions.
template <typename Base, typename Row>
class RBJointLimit : public Base {
public:
    /// The impulse at which the limit breaks.
    void setBreakThreshold(float impulse) {
        m_breakThreshold = impulse;
        publishBreakThreshold(false);
    }
    float getBreakThreshold() const { return m_breakThreshold; }

    /// Whether the bodies were at the limit in the last step.
    bool isEmployed() const { return m_employed; }

    const Row* getConstraint() const { return &m_row; }

    void collectConstraints(Array<RBConstraint*>* rows) override {
        if (m_employed)
            Base::collectConstraints(rows);
    }

    bool hasContact() const override { return m_employed && !this->isBroken(); }

    void onInsert() override {
        m_row.setMinimumMagnitude(0);
        m_employed = false;
        Base::onInsert();
    }

protected:
    using Base::Base;

    /// Decides and returns whether the row is needed in this step.
    bool employIfNear(float value, float limit) {
        constexpr float employedFraction = 0.99f;
        m_employed = value > employedFraction * limit;
        return m_employed;
    }

    void publishBreakThreshold(bool first) const {
        VEK_WRITE_PARAMETER(this, first, "Break threshold", m_breakThreshold);
    }

    float m_breakThreshold = maxFloat;
    bool m_employed = false;
    Row m_row;

private:
    void collectOwnRows(Array<RBConstraint*>& rows) override { rows.append(&m_row); }
};

} // namespace vek
