#pragma once

#include "vek_module.h"

namespace vek {

class VComponent;

/// Solves the drivetrain of every vehicle that is awake, lets wheels meet the ground, and brings cars to
/// snapshots and scene files. It needs a `RigidBodyModule`. Insert it before the vehicles and their ground.
class VEK_API VehicleModule : public Module {
    VEK_ITEM(VehicleModule, Module, 5000)

public:
    VehicleModule();

    /// Makes cars, but not plain vehicles.
    Item* createInstanceOf(unsigned classID) override;

    /// A new wheel, axle, motor, gearbox or differential, which the caller owns; null for any other id.
    static VComponent* createComponent(unsigned classId);

    void onInsert() override;
    void onRemove() override;
    void beforeInteract(float dt) override;
    void onItemInserted(Item* item) override;
    void onItemRemoved(Item* item) override;

protected:
    /// Both do nothing in an engine without a `ReaderModule`.
    /// @{
    void registerTagReaders();
    void unregisterTagReaders();
    /// @}
};

} // namespace vek
