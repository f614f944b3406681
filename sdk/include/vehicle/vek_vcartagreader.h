#pragma once

#include "reader/vek_itemtagreader.h"
#include "vehicle/vek_vcar.h"

#include <optional>

namespace vek {

/// Reads "vcar", with the children "frame", "rbelement", "frontaxis", "rearaxis" and one for each part.
///
/// The car has front-wheel drive unless "drive" is given: "front", "rear", or any other text for all wheels.
/// It has only the wheels that are listed, and the two axes place them whatever their own frames say. The
/// other parts that are not listed are made as `VCar::updateConnections` makes them, by the end of the load.
/// A "mass", or an "inertia" that is given, must be positive: about every axis, for a tensor.
class VEK_API VCarTagReader : public ItemTagReader {
    VEK_TAG_READER(VCarTagReader, ItemTagReader)

public:
    /// The arguments of `VCar::setFrontAxis` and `VCar::setRearAxis`.
    struct Axis {
        Point center{0, 0, -0.75f};
        Vector extent{0.5f, 0, 0};
        Vector up{0, 1, 0};
    };

    /// Reads "frontaxis" and "rearaxis", with the attributes "center", "extent" and "up". Both default to the
    /// place of the rear axis.
    class VEK_API AxisTagReader : public TagReader {
        VEK_TAG_READER(VCarTagReader::AxisTagReader, TagReader)

    public:
        const Axis& getAxis() const { return m_axis; }

        void onAttribute(const String& name, int count, const float* values) override;

    private:
        Axis m_axis;
    };

    void onAttribute(const String& name, float value) override;
    void onAttribute(const String& name, int count, const float* values) override;
    void onAttribute(const String& name, const String& value) override;
    TagReader* getTagReader(const String& path) override;
    void onChildBegin(const String& name, TagReader* child) override;
    void onChildEnd(const String& name, TagReader* child) override;
    void onEnd() override;

private:
    VCar& getCar();
    void readInertia(const String& name, int count, const float* values);
    void takeElement(const String& name, TagReader* child);
    void takePart(const String& name, TagReader* child);
    template <typename Part>
    Part* take(const String& name, TagReader* child);

    VCar* m_car = nullptr;
    unsigned m_type = 0;
    float m_mass = 1000;
    float m_ackermanRatio = 0;
    unsigned m_drive = VCar::frontWheelDrive;
    Axis m_frontAxis{.center{0, 0, 0.75f}};
    Axis m_rearAxis;
    Frame m_frame;
    Vector m_velocity;
    Vector m_angularVelocity;
    /// Nothing while the inertia is automatic.
    std::optional<InertiaTensor> m_inertiaTensor;
};

} // namespace vek
