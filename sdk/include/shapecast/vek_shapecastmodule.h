#pragma once

#include "vek_module.h"

namespace vek {

/// Makes shape casts work, and brings them to snapshots and scene files. Insert it before the casts.
class VEK_API ShapeCastModule : public Module {
    VEK_ITEM(ShapeCastModule, Module, 11000)

public:
    ShapeCastModule();

    Item* createInstanceOf(unsigned classID) override;

protected:
    void onInsert() override;
    void onRemove() override;
    void onItemInserted(Item* item) override;
    void onItemRemoved(Item* item) override;

    /// Both do nothing in an engine without a `ReaderModule`.
    /// @{
    void registerTagReaders();
    void unregisterTagReaders();
    /// @}
};

} // namespace vek
