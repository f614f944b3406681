#pragma once

#include "reader/vek_tagreader.h"
#include "vehicle/vek_vcomponent.h"

#include <memory>

namespace vek {

/// The base of the readers that make a part of a car. The reader deletes the part unless its parent takes it.
class VEK_API VComponentTagReader : public TagReader {
    VEK_ABSTRACT_TAG_READER(VComponentTagReader, TagReader)

public:
    /// Hands the part to the caller; null unless the reader holds a `T`.
    template <typename T>
    T* takeComponent() {
        return getComponent<T>() ? static_cast<T*>(m_component.release()) : nullptr;
    }

protected:
    template <typename T>
    T* holdComponent(T* component) {
        m_component.reset(component);
        return component;
    }

    /// Null before the end of the element, and once the part has been taken.
    template <typename T>
    T* getComponent() const {
        return componentCast<T>(m_component.get());
    }

private:
    std::unique_ptr<VComponent> m_component;
};

} // namespace vek
