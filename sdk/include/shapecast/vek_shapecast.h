#pragma once

#include "vek_boundedentity.h"
#include "vek_frame.h"

#include <cstdint>
#include <memory>

namespace vek {

/// Tells what its elements would hit if they moved from the cast's frame along a direction.
///
/// It hits spheres, capsules, boxes, polyhedra, meshes and characters, but not height fields, and it needs a
/// `ShapeCastModule`. With an event handler it casts in every step in which it is awake, which it is after a
/// change and while something near its path is. Without one, ask it with `forceUpdate`.
///
/// A ray that starts inside a shape reports where it entered, at a negative length. Any other element that
/// starts in overlap reports the length 0 and the normal (1, 0, 0). Everything is in world space. The results
/// are plain values from the last cast, so the elements they name may have been deleted since.
class VEK_API ShapeCast : public BoundedEntity {
    VEK_ITEM(ShapeCast, BoundedEntity, 11001)

public:
    /// Which hits are kept. Any other value acts as `Nearest`.
    enum class ShapeCastMode : std::uint32_t {
        Nearest = 0,
        Farthest = 1,
        /// The nearest, and for `getAllContacts` one hit for each pair of elements.
        All = 2,
    };

    /// How much is brought up to date before a cast.
    enum class ForceUpdateType : unsigned {
        /// As `Commit`, and then the cast enters the broad phase anew. That takes time in proportion to the
        /// size of the world.
        Synchronize = 0,
        /// The broad phase follows the cast and everything else inserted or moved since the last step, as
        /// that
        /// step would. This is the one for repeated use.
        Commit = 1,
        /// The cast tests the elements that were near its path at the last step or update.
        KnownPairs = 2,
        /// Likewise, but skips those that it missed, unless something has changed.
        ChangedPairs = 3,
    };

    struct ShapeCastContact {
        Point point;
        /// Points out of the shape that was hit.
        Direction normal;
        /// The distance along the direction.
        float length = 0;
        /// The cast's own element.
        Element* localElement = nullptr;
        int localData = 0;
        /// The element that was hit.
        Element* remoteElement = nullptr;
        /// The index of a mesh's triangle, or the address of a character's `CharacterGeometry`.
        std::intptr_t remoteData = 0;
        /// The extra data of a mesh's triangle.
        int extraRemoteData = 0;
    };

    /// At the origin, along x, without a limit.
    ShapeCast();
    ShapeCast(const Frame& frame, const Direction& direction, float maximumLength,
              ShapeCastMode mode = ShapeCastMode::Nearest);

    /// Where the elements start, and how they are turned. The frame does not turn the direction.
    void setFrame(const Frame& frame);
    Frame getFrame() const { return m_frame; }

    void setDirection(Direction direction);
    Direction getDirection() const { return m_direction; }

    void setMaximumLength(float length);
    float getMaximumLength() const { return m_maximumLength; }

    void setShapeCastMode(ShapeCastMode mode);
    ShapeCastMode getShapeCastMode() const { return m_mode; }

    /// Receives a `ShapeCastEvent` at the end of every step in which the cast is awake and hits.
    void setShapeCastEventHandler(EventHandler* handler);
    EventHandler* getShapeCastEventHandler() const { return m_handler; }

    /// Whether the results may be out of date.
    bool isDirty() const { return m_dirty; }

    /// Casts now. Outside an engine it hits nothing.
    void forceUpdate(ForceUpdateType type);

    /// Casts now in an engine, which the cast enters just for that. Does nothing if it is in one already.
    void forceUpdate(Engine* engine);

    /// The result of the last cast; see `ShapeCastContact`. A miss has the maximum length and the point at
    /// its end.
    /// @{
    bool hasContact() const { return m_hasContact; }
    float getLength() const { return m_result.length; }
    const Point& getPoint() const { return m_result.point; }
    const Direction& getNormal() const { return m_result.normal; }
    Element* getLocalElement() const { return m_result.localElement; }
    int getLocalData() const { return m_result.localData; }
    Element* getRemoteElement() const { return m_result.remoteElement; }
    std::intptr_t getRemoteData() const { return m_result.remoteData; }
    int getExtraRemoteData() const { return m_result.extraRemoteData; }
    /// @}

    /// Every hit, in no particular order; null unless the mode is `All`. A dirty cast in an engine first
    /// updates as with `ForceUpdateType::Synchronize`.
    const Array<ShapeCastContact>* getAllContacts();

    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;

protected:
    /// Asks every pair for its hit. Unless it is forced or dirty, pairs may repeat an earlier miss.
    void performCast(bool force);

    void onUpdate(float dt) override;
    void onRemove() override;

private:
    void onPathChanged();
    void clearResult();
    void record(const ShapeCastContact& hit);
    void announce(float extentLength) const;
    void publishResult() const;
    void publishExtent(bool first, float length) const;

    Frame m_frame;
    float m_maximumLength = maxFloat;
    Direction m_direction;
    EventHandler* m_handler = nullptr;
    ShapeCastMode m_mode = ShapeCastMode::Nearest;

    ShapeCastContact m_result;
    bool m_hasContact = false;
    bool m_dirty = true;
    /// Exists while the mode is `All`.
    std::unique_ptr<Array<ShapeCastContact>> m_contacts;
};

} // namespace vek
