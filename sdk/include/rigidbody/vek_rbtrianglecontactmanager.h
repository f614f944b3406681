#pragma once

#include "rigidbody/vek_rbcontactmanager.h"
#include "rigidbody/vek_rbtrianglemanager.h"

#include <optional>
#include <utility>

namespace vek {

/// Tests one shape against the triangles of one mesh element, and keeps the contacts from step to step.
///
///     manager.begin(box, movement);
///     while (const RBCachedTriangle* triangle = manager.getNextTriangle()) {
///         manager.reportClosestFeature(...);
///         manager.reportContact(...); // if it is near
///     }
///     manager.finish(dt);
///
/// A triangle is handed out only when the shape may have covered the distance last reported for it. A contact
/// on an edge or a vertex is dropped when a neighbouring triangle has a closer feature, and one on a flat
/// edge or vertex takes the face's normal, so that shapes slide over the seams of a mesh. Where a patch of
/// nearly the same normal has more candidates than the contact manager keeps, those that touch come first,
/// and of them those that enclose the widest area, over all the triangles. All managers share the state of a
/// step: one must finish before the next begins. A copy has neither triangles nor contacts.
class VEK_API RBTriangleContactManager {
    VEK_ALLOCATED(RBTriangleContactManager)

public:
    enum class Feature : std::uint32_t { Face = 0, Edge = 1, Vertex = 2 };

    /// A candidate of the current step. Point 1 is on the triangle, and the normal points away from it.
    struct Contact {
        Feature feature = Feature::Face;
        unsigned featureId = 0;
        int triangleIndex = 0;
        int extraData = 0;
        Point point1;
        Point point2;
        Direction normal;
        RigidBody* body = nullptr;
        RBMaterial* material = nullptr;
    };

    explicit RBTriangleContactManager(ElementInteraction* interaction = nullptr);
    RBTriangleContactManager(const RBTriangleContactManager&) = default;
    RBTriangleContactManager& operator=(const RBTriangleContactManager&) = default;
    /// Releases no triangles: call `clear` first.
    ~RBTriangleContactManager();

    /// The element's geometry must be an `RBCustomTriangleMeshGeometry`.
    void setElement(RBElement* element);

    /// `box` encloses the shape during the step, in the mesh's frame. `movement` bounds how far any point of
    /// the shape moves against the mesh. A mesh that has changed loses its contacts here.
    void begin(const AABB& box, float movement);

    /// Null when none is left to test.
    const RBCachedTriangle* getNextTriangle();
    const RBCachedTriangle* getCurrentTriangle() const {
        return m_triangleManager.getCachedTriangle(static_cast<unsigned>(s_currentTriangle));
    }

    /// Reports the feature of the current triangle that is closest to the shape, and their signed distance.
    /// The feature is given by its kind and number, by the parameters of `Triangle::getPointAt`, or by a
    /// point in the mesh's frame.
    /// @{
    void reportClosestFeature(Feature feature, int number, float distance);
    void reportClosestFeature(float s, float t, float distance);
    void reportClosestFeature(const Point& point, float distance);
    /// @}

    /// Reports the distance of the current triangle from a shape that does not meet it in this step. Having
    /// no contact, it takes none from its neighbours' edges and vertices.
    void reportPassedDistance(float distance);

    /// Reports a contact on the feature reported last, in world space. `point2`, `body` and `material` are
    /// the shape's. On a triangle whose source knows its neighbours (`RBTriangle::getFlatFeatures`), a
    /// contact whose `normal` is not the triangle's takes the triangle's normal, on the side that `normal`
    /// points to, where `point1` lies on a flat edge or vertex (one reported as the face's then counts as
    /// that edge's or vertex's), or where it lies within the face and `normal` leans over a flat edge or
    /// vertex (for a shape sunk in, wherever it lies). It keeps `point1` and its gap along `normal`, and
    /// its point on the shape moves to that gap along the new normal. Contacts on other edges and vertices
    /// (steps, ridges, borders) keep their normals.
    void reportContact(const Point& point1, const Point& point2, const Direction& normal, RigidBody* body,
                       RBMaterial* material);

    /// Moves the contacts of the last step on, and adds those reported in this one.
    void finish(float dt);

    /// Has every triangle tested again, as is needed after a jump.
    void voidTriangleDistances();

    /// Releases the triangles and the contacts.
    void clear();

    /// Releases spare storage.
    void flush();

    unsigned getContactCount() const { return m_contactManager.getContactCount(); }
    RBContactConstraint* getContact(unsigned index) const { return m_contactManager.getContact(index); }

    RBTriangleManager<TriangleDistance>* getTriangleManager() { return &m_triangleManager; }
    RBContactManager* getContactManager() { return &m_contactManager; }

private:
    static Array<unsigned>& getVoidedEdges();
    static Array<unsigned>& getVoidedVertices();
    static Array<Contact>& getContacts();

    RigidBody* getTriangleBody() const;
    RBCustomTriangleMeshGeometry* getTriangleGeometry() const;

    /// The face's normal that a contact takes, in the mesh's frame, and the flat edge or vertex (kind and
    /// number) on which a contact reported as the face's lies; the face where it keeps its feature.
    struct SurfaceNormal {
        Direction normal;
        Feature rimFeature = Feature::Face;
        int rimNumber = 0;
    };

    std::optional<SurfaceNormal> findSurfaceNormal(const Vector& lean, const Point& point1,
                                                   bool penetrates) const;
    void takeRimFeature(Feature feature, int number);
    void insertCandidates();
    void insert(const Contact& candidate);

    static float s_maximumMovement;
    static int s_currentTriangle;
    static Feature s_currentClosestFeature;
    static unsigned s_currentClosestFeatureNumber;
    static int s_currentClosestFeatureLocal; ///< 0, 1 or 2 within the triangle.
    static AABB s_currentAABB;

    RBTriangleManager<TriangleDistance> m_triangleManager;
    RBContactManager m_contactManager;
    RBElement* m_element = nullptr;
};

} // namespace vek
