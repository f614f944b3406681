#pragma once

#include "character/vek_character.h"
#include "character/vek_characterfactory.h"
#include "character/vek_charactermodule.h"
#include "character/vek_characterrigidbody.h"

#include <string>

namespace vek::test {

/// A standing figure of 16 bones and 15 capsules, 1.8 tall and 70 heavy, which faces +z with its arms spread
/// along x. Its lowest points are level with `feet`. The caller owns it:
///
///     world.add<CharacterModule>();
///     Character* doll = world.insert(newHumanoid({0, 1, 0}));
///     doll->synchronize(0);
///
/// The root is "pelvis", above which are "chest", "head" and "crown". The limbs are "leftArm", "leftForearm",
/// "leftHand", "leftThigh", "leftShin" and "leftFoot", and likewise on the right; left is +x. The crown, the
/// hands and the feet only end the capsules and are not simulated. Elbows and knees are hinges.
inline Character* newHumanoid(const Point& feet = {}) {
    constexpr float damping = 0.5f;
    constexpr unsigned allGroups = ~0u;
    CharacterFactory factory(CharacterFactory::CoordinateType::Absolute);

    // A bone without mass is a tip. The capsule joins the bone to its parent.
    const auto addBone = [&](const std::string& name, const std::string& parent, const Vector& place,
                             float mass, float radius) {
        factory.insertBone(name.c_str(), parent.c_str(), Frame(feet + place), mass, mass > 0);
        if (!parent.empty())
            factory.insertGeometry(parent.c_str(), name.c_str(), radius, allGroups);
    };
    const auto setBall = [&](const std::string& name, const Direction& along, float cone, float twist) {
        factory.setBallJoint(name.c_str(), along, along, cone, twist, damping);
    };

    const Direction up(0, 1, 0);
    addBone("pelvis", "", {0, 1, 0}, 14, 0);
    addBone("chest", "pelvis", {0, 1.2f, 0}, 18, 0.09f);
    addBone("head", "chest", {0, 1.55f, 0}, 6, 0.09f);
    addBone("crown", "head", {0, 1.7f, 0}, 0, 0.1f);
    setBall("chest", up, 0.5f, 0.4f);
    setBall("head", up, 0.6f, 0.8f);

    for (const float x : {1.0f, -1.0f}) {
        const std::string side = x > 0 ? "left" : "right";
        addBone(side + "Arm", "chest", {0.22f * x, 1.42f, 0}, 3, 0.06f);
        addBone(side + "Forearm", side + "Arm", {0.5f * x, 1.42f, 0}, 2, 0.05f);
        addBone(side + "Hand", side + "Forearm", {0.8f * x, 1.42f, 0}, 0, 0.05f);
        setBall(side + "Arm", Direction(x, 0, 0), 1.4f, 0.8f);
        factory.setHingeJoint((side + "Forearm").c_str(), Direction(0, -x, 0), -0.05f, 2.3f, damping);

        addBone(side + "Thigh", "pelvis", {0.12f * x, 0.9f, 0}, 7, 0.08f);
        addBone(side + "Shin", side + "Thigh", {0.12f * x, 0.5f, 0}, 4, 0.07f);
        addBone(side + "Foot", side + "Shin", {0.12f * x, 0.06f, 0}, 0, 0.06f);
        setBall(side + "Thigh", -up, 1, 0.4f);
        factory.setHingeJoint((side + "Shin").c_str(), Direction(1, 0, 0), -0.05f, 2.3f, damping);
    }
    return factory.computeCharacter();
}

} // namespace vek::test
