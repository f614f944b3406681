#pragma once

#include "rigidbody/vek_harvanesolver.h"
#include "rigidbody/vek_rowschedule.h"
#include "rigidbody/vek_solvergroups.h"
#include "vek_frame.h"

#include <span>

namespace vek {

class RBContactConstraint;

/// The `HarvaneSolver`'s records of the bodies and rows of one solve. They stay in place until the next,
/// whose fast friction works on them.
class HarvaneSystem {
    VEK_ALLOCATED(HarvaneSystem)

public:
    /// The parameters of the solver and of its module, as they apply to one step.
    struct Settings {
        float dt;
        HarvaneSolver::FrictionModel frictionModel;
        unsigned sweepCount;
        /// Of the sweeps, the last ones, which follow the move of the bodies and leave their positions alone.
        unsigned relaxingSweepCount;
        float tolerance;
        float errorReduction; ///< No more than one error in a step.
        float spinAllowance;  ///< How far a spin about a body's own axis may rise, in radians per second.
        float collisionEpsilon;
        float restSpeed;
    };

    void configure(const Settings& settings) { m_settings = settings; }

    /// Gives each contact of the last solve the friction impulse that its normal impulse allows, and reports
    /// it to those among `constraints`: at once if a body has been forgotten, otherwise while the next
    /// `solve`, which must be given the same constraints, sets up.
    void applyFastFriction(const Array<RBConstraint*>& constraints);

    void solve(const Set<RigidBody*>& bodies, const Array<RBConstraint*>& constraints);

    /// Makes sure that the records never lead to `body` again.
    void forget(const RigidBody* body);

private:
    using State = RowSchedule::BodyState;

    /// Fast friction reads only the first cache line, which begins a cache line as every record does, unless
    /// it clamps a spin and so reads the frame.
    struct BodyRecord {
        Float4 inverseInertia[3]; ///< Its columns, in world axes.
        float inverseMass;
        State state;
        RigidBody* body; ///< Null once forgotten.
        Twist startVelocity;
        Twist acceleration;
        Frame frame;
        /// How many times its own mass the heaviest moving body that it touches has, or 0.
        float heaviestContact;

        void makeStatic();
        Float4 leverArmTo(Float4 point) const { return point - toFloat4(frame.getOrigin()); }

        /// The change of the body's velocity under an impulse.
        Twist respond(const Twist& impulse) const {
            const Float4 moment = impulse.angular;
            return {impulse.linear * inverseMass, inverseInertia[0] * moment[0] +
                                                      inverseInertia[1] * moment[1] +
                                                      inverseInertia[2] * moment[2]};
        }
    };
    static_assert(sizeof(BodyRecord) % cacheLine == 0, "Each record begins a cache line");

    /// What an active body gains after each sweep.
    struct SubStep {
        Twist gain;
        Float4 startSpin;
        unsigned body;
    };

    /// Three rows of one point solved along conjugate directions: two `ConjugatePoint`s and a
    /// `LastConjugatePoint`.
    enum class RowKind : unsigned char { Joint, Contact, Friction, ConjugatePoint, LastConjugatePoint };

    /// The vectors and coefficients are those of contacts; a friction row has only its axis.
    struct RowRecord {
        Float4 axis;
        Float4 leverArms[2];
        Float4 surfaceVelocity;
        Float4 fastFriction; ///< The impulse that the next solve's fast friction gives.
        float staticFriction;
        float dynamicFriction;
        unsigned bodies[2];
        unsigned slot;
        float impulse;
        RowKind kind;
        bool isStruck;        ///< Of a contact: its bodies met faster than the rest velocity.
        unsigned manifoldEnd; ///< Of the first contact of a pair that pushed: past the pair's last contact.
        RBConstraint* constraint; ///< Only compared after the solve, since it may be gone.
    };

    /// The velocity of body 2 at a contact, less that of body 1.
    static Float4 relativeVelocity(const RowRecord& contact, const Twist& velocity1, const Twist& velocity2) {
        return velocity2.linear + cross(velocity2.angular, contact.leverArms[1]) -
               (velocity1.linear + cross(velocity1.angular, contact.leverArms[0]));
    }

    /// A unit impulse along `axis`, acting at the end of `leverArm`.
    static Twist atPoint(Float4 axis, Float4 leverArm) { return {axis, cross(leverArm, axis)}; }

    static Twist velocityOf(const RigidBody& body);

    /// The record that a body's or a row's solver data names: past every record if it names none.
    static unsigned markedIndex(const void* mark);

    void prefetchBodyAhead(unsigned index) const;

    void setUp(const Set<RigidBody*>& bodies, const Array<RBConstraint*>& constraints);
    unsigned insertBody(RigidBody* body);
    unsigned addBodyRecord(RigidBody* body);
    void setUpGroup(unsigned group, const Array<RBConstraint*>& constraints);
    RowRecord& addRowRecord(RBConstraint* constraint);
    void insertConstraint(RBConstraint* constraint);
    bool formsPointTriple(const Array<RBConstraint*>& constraints, std::span<const unsigned> rows) const;
    void insertPointTriple(const Array<RBConstraint*>& constraints, std::span<const unsigned> rows);
    void insertJointRow(RowRecord& record);
    void insertContact(RowRecord& record, bool wasStruck);
    /// What a row asks of its relative velocity: while the bodies move, and after.
    struct TargetSpeeds {
        float correcting;
        float relaxed;
    };
    /// The relative speed along its normal that a contact asks for: the fastest approach that it allows when
    /// negative, the least speed at which the bodies part when positive.
    TargetSpeeds separationSpeed(float gap, float normalSpeed, float restitution) const;
    /// Out of line, so that the other models' set-up of a contact does not pay for it.
    [[gnu::noinline]] void insertSlidingFrictionRow(const RowRecord& contact);
    void insertFrictionRow(const RowRecord& contact, Float4 tangent);
    RowSchedule::Side sideOf(unsigned body, const Twist& jacobian) const;
    RowSchedule::Row startRow(const RowRecord& record, const Twist& jacobian1, const Twist& jacobian2,
                              TargetSpeeds targetSpeed, float warmStart) const;
    bool wasStruck(const RBConstraint& contact) const;

    /// Lets a contact between two bodies that the solver moves tell the lighter how much heavier the other
    /// is.
    void weighContact(unsigned body1, unsigned body2);
    void weigh(BodyRecord& lighter, const BodyRecord& heavier);
    /// Lets a contact of a body that touches a much heavier one raise the group's extra sweeps.
    [[gnu::noinline]] void weighGroup(const RowRecord& contact);
    void solveGroup(unsigned group);
    /// Sweeps every row once, then as often again as the weights of the group's bodies ask.
    void sweepRows(float tolerance);
    /// Into how many shares the accelerations of a step are cut: one before each sweep that moves the bodies
    /// but the first.
    unsigned accelerationShares() const {
        return std::max(m_settings.sweepCount - m_settings.relaxingSweepCount, 2u) - 1;
    }
    void accelerate();
    void limitSpins();
    void limitSpin(Float4& spin, Float4 startSpin, unsigned body, float allowance) const;
    void integrate();

    void storeImpulses(unsigned firstRow);
    void storeImpulse(const RowRecord& row) const;
    /// Reports the impulses of three conjugate rows, of which the last is at `index`, along the rows' axes.
    void storeConjugateImpulses(unsigned index) const;
    void applySolution();

    /// Whether some record has lost its body.
    bool reloadVelocities();
    /// The velocity that the accelerations queued for the step will add to a body that the solver moves.
    Twist queuedGain(const RigidBody& body) const;
    bool hasForgottenBody(const RowRecord& row) const;
    Float4 applyContactFriction(const RowRecord& contact);
    /// How far the surface of a turning body that the solver does not move gets from the velocity at the
    /// contact's point by the time that the other body's motion should match it.
    Float4 turningDrift(const RowRecord& contact, const Twist& velocity1, const Twist& velocity2) const;

    /// Whether `b` is a contact of the same two bodies as the contact `a`.
    static bool sharesManifold(const RowRecord& a, const RowRecord& b);
    /// The contacts from `first`, the first of its manifold that pushed, to its `manifoldEnd`.
    void applyManifoldFriction(unsigned first);
    /// Two unit vectors that make a right-handed frame with the unit vector `normal`.
    static void spanPlane(Float4 normal, Float4& x, Float4& y);
    void applyImpulse(const RowSchedule::Side& side1, const RowSchedule::Side& side2, float impulse);
    /// The second moments of a manifold's points about their centre, along the axes x and y of its plane.
    struct Spread {
        float xx, xy, yy;
    };
    /// The axes about which the manifold's normal rows keep the body from tipping: none, one or two. Points
    /// that spread no further than `reachSquared` (a square) count as one.
    static unsigned blockedTilts(const Spread& spread, float reachSquared, Float4 normal, Float4 planeX,
                                 Float4 planeY, Float4* tilts);
    /// The speed that a unit impulse gives a side along its axis, while it cannot turn about `tilts`.
    float stiffCompliance(const RowSchedule::Side& side, std::span<const Float4> tilts) const;
    void storeVelocities();
    /// Without `hasForgottenBodies` it reads no body record, so it may run after the set-up has replaced
    /// them.
    void reportFastFriction(RBContactConstraint& contact, bool hasForgottenBodies) const;

    Settings m_settings{};
    /// How many more times than once each sweep of the current group is made.
    unsigned m_extraSweeps = 0;
    bool m_isAnyBodyPressed = false;   ///< Some body of the solve touches one far heavier.
    bool m_frictionUnreported = false; ///< The set-up owes the constraints their fast friction.
    RecordPool<BodyRecord> m_bodies{solverBodyTag};
    RecordPool<RowRecord> m_rows{solverRowTag};
    SolverGroups m_groups;
    RowSchedule m_schedule;

    /// A row of the step and the records of its two bodies.
    struct GroupedRow {
        unsigned index;
        unsigned bodies[2];
    };
    /// For each constraint of the step, whether it is a contact that was struck in the last solve.
    RecordPool<bool> m_wasStruck{solverRowTag};

    /// The rows that can pull, which the set-up groups after those that only push.
    RecordPool<GroupedRow> m_rowsThatPull{solverRowTag};

    /// The contacts that pushed, in the order of the sweep. Each body meets its own in their original order,
    /// but neighbours in the list do not wait for each other.
    RecordPool<unsigned> m_pushingContacts{solverRowTag};

    // Of the group that is being solved.
    RecordPool<SubStep> m_subSteps{solverBodyTag};
    RecordPool<unsigned> m_contactsBySlot{solverRowTag};
};

} // namespace vek
