#pragma once

#include "vek_module.h"
#include "vek_set.h"

namespace vek {

class Sensor;

/// Makes sensors work, and brings them to snapshots and scene files. Insert it before the sensors.
class VEK_API SensorModule : public Module {
    VEK_ITEM(SensorModule, Module, 9018)

public:
    SensorModule();

    Item* createInstanceOf(unsigned classID) override;

protected:
    void onInsert() override;
    void onRemove() override;
    void onItemInserted(Item* item) override;
    void onItemRemoved(Item* item) override;

    /// Tests the sensors against the sleeping and static bodies that the interaction stage left out.
    void afterInteract(float dt) override;

    /// Both do nothing in an engine without a `ReaderModule`.
    /// @{
    void registerTagReaders();
    void unregisterTagReaders();
    /// @}

private:
    /// The sensors in the engine.
    Set<Sensor*> m_sensors;
};

} // namespace vek
