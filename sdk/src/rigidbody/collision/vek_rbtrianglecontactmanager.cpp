#include "rigidbody/vek_rbtrianglecontactmanager.h"

#include "rigidbody/collision/vek_flatsurface.h"
#include "rigidbody/collision/vek_widestpoints.h"
#include "rigidbody/vek_rbelement.h"
#include "rigidbody/vek_rigidbody.h"
#include "rigidbody/vek_rigidbodymodule.h"
#include "vek_flushableobjectagent.h"
#include "vek_remotedebug.h"

#include <optional>
#include <tuple>
#include <utility>

namespace vek {

namespace {

/// Looks up ids in a list, which is worth sorting only under a shape that covers many triangles.
class VoidedFeatures {
public:
    explicit VoidedFeatures(Array<unsigned>& ids) : m_ids(ids) {}

    bool contains(unsigned id) {
        constexpr unsigned longestScan = 128;
        if (m_ids.getCount() <= longestScan)
            return std::count(m_ids.begin(), m_ids.end(), id) > 0;
        if (!std::exchange(m_sorted, true))
            std::sort(m_ids.begin(), m_ids.end());
        return std::binary_search(m_ids.begin(), m_ids.end(), id);
    }

private:
    Array<unsigned>& m_ids;
    bool m_sorted = false;
};

/// The feature at vertex 0 + s (vertex 1 - vertex 0) + t (vertex 2 - vertex 0), and its local number.
std::pair<RBTriangleContactManager::Feature, int> findFeatureAt(float s, float t) {
    using Feature = RBTriangleContactManager::Feature;
    constexpr float nearlyZero = 0.001f;
    constexpr float nearlyOne = 0.999f;
    if (t < nearlyZero && s < nearlyZero)
        return {Feature::Vertex, 0};
    if (t < nearlyZero)
        return s > nearlyOne ? std::pair(Feature::Vertex, 1) : std::pair(Feature::Edge, 0);
    if (s < nearlyZero)
        return t > nearlyOne ? std::pair(Feature::Vertex, 2) : std::pair(Feature::Edge, 1);
    return s + t > nearlyOne ? std::pair(Feature::Edge, 2) : std::pair(Feature::Face, 0);
}

bool isFlat(const RBTriangle& triangle, RBTriangleContactManager::Feature feature, unsigned number) {
    return feature == RBTriangleContactManager::Feature::Edge ? triangle.isEdgeFlat(number)
                                                              : triangle.isVertexFlat(number);
}

/// Whether `lean` points over a flat vertex of the triangle, or over a flat edge whose ends lie equally far
/// along it.
bool leansOverFlatFeature(const RBTriangle& triangle, const Vector& lean) {
    // The ends of an edge lie equally far when they differ by this share of its length.
    constexpr float levelShare = 1e-3f;

    const Triangle& corners = triangle.getTriangle();
    float reach[3];
    for (unsigned vertex = 0; vertex < 3; ++vertex)
        reach[vertex] = lean.dot(Vector(corners.getVertex(vertex)));
    const unsigned top = static_cast<unsigned>(std::max_element(reach, reach + 3) - reach);
    const unsigned next = reach[(top + 1) % 3] >= reach[(top + 2) % 3] ? (top + 1) % 3 : (top + 2) % 3;
    const float edgeLength = corners.getVertex(top).getDistanceTo(corners.getVertex(next));
    const bool isOverEdge = reach[top] - reach[next] <= levelShare * edgeLength;
    // Edge k joins the two vertices whose numbers add up to k + 1.
    const unsigned topEdge = top + next - 1;
    return triangle.isVertexFlat(top) || (isOverEdge && triangle.isEdgeFlat(topEdge));
}

/// Along the candidate's normal, from the triangle to the shape.
float getGap(const RBTriangleContactManager::Contact& candidate) {
    return candidate.normal.dot(candidate.point2 - candidate.point1);
}

/// Candidates within this share of the collision epsilon of the deepest touch the shape as it does: half of
/// it is the gap at which shapes rest.
constexpr float touchingShare = 0.5f;

} // namespace

bool isOnFaceOrFlatFeature(const RBTriangle& triangle, float s, float t) {
    const auto [feature, number] = findFeatureAt(s, t);
    return feature == RBTriangleContactManager::Feature::Face ||
           isFlat(triangle, feature, static_cast<unsigned>(number));
}

float RBTriangleContactManager::s_maximumMovement = 0;
int RBTriangleContactManager::s_currentTriangle = -1;
RBTriangleContactManager::Feature RBTriangleContactManager::s_currentClosestFeature = Feature::Face;
unsigned RBTriangleContactManager::s_currentClosestFeatureNumber = 0;
int RBTriangleContactManager::s_currentClosestFeatureLocal = 0;
AABB RBTriangleContactManager::s_currentAABB;

Array<unsigned>& RBTriangleContactManager::getVoidedEdges() {
    static Scratch<Array<unsigned>> scratch;
    return scratch.get();
}

Array<unsigned>& RBTriangleContactManager::getVoidedVertices() {
    static Scratch<Array<unsigned>> scratch;
    return scratch.get();
}

Array<RBTriangleContactManager::Contact>& RBTriangleContactManager::getContacts() {
    static Scratch<Array<Contact>> scratch;
    return scratch.get();
}

RBTriangleContactManager::RBTriangleContactManager(ElementInteraction* interaction) {
    m_triangleManager.setElementInteraction(interaction);
    RemoteDebug::createObject(this, DebugObjectType::Generic, "RBTriangleContactManager");
    RemoteDebug::addChild(this, &m_contactManager, RemoteDebug::detailMask);
}

RBTriangleContactManager::~RBTriangleContactManager() {
    RemoteDebug::removeChild(this, &m_contactManager, RemoteDebug::detailMask);
    RemoteDebug::removeObject(this);
}

RigidBody* RBTriangleContactManager::getTriangleBody() const {
    return m_element->getRigidBody();
}

RBCustomTriangleMeshGeometry* RBTriangleContactManager::getTriangleGeometry() const {
    return static_cast<RBCustomTriangleMeshGeometry*>(m_element->getGeometry());
}

void RBTriangleContactManager::setElement(RBElement* element) {
    m_element = element;
    m_triangleManager.setGeometry(getTriangleGeometry());
}

void RBTriangleContactManager::begin(const AABB& box, float movement) {
    if (m_triangleManager.getGeometry() != getTriangleGeometry() || m_triangleManager.isStale()) {
        m_triangleManager.setGeometry(getTriangleGeometry());
        m_contactManager.clear();
    }

    // A margin pays for a slow shape. A fast one leaves any box at once, so it fetches no more than it needs.
    constexpr float largestMargin = 0.3f;
    const float size = std::max(box.getExtent().getLength(), std::numeric_limits<float>::min());
    m_triangleManager.collectTriangles(box, 1 + std::max(0.f, largestMargin - movement / size));

    s_currentAABB = box;
    s_maximumMovement = movement;
    s_currentTriangle = -1;
}

const RBCachedTriangle* RBTriangleContactManager::getNextTriangle() {
    while (s_currentTriangle + 1 < static_cast<int>(m_triangleManager.getTriangleCount())) {
        TriangleDistance& record = *m_triangleManager.getData(static_cast<unsigned>(++s_currentTriangle));
        record.movement += s_maximumMovement;
        if (record.movement > record.distance)
            return getCurrentTriangle();
    }
    return nullptr;
}

void RBTriangleContactManager::voidTriangleDistances() {
    for (unsigned position = 0; position < m_triangleManager.getTriangleCount(); ++position)
        m_triangleManager.getData(position)->distance = 0;
}

void RBTriangleContactManager::reportClosestFeature(Feature feature, int number, float distance) {
    const RBCachedTriangle& triangle = *getCurrentTriangle();
    const auto local = static_cast<unsigned>(number);
    const unsigned id = feature == Feature::Edge     ? triangle.getEdge(local)
                        : feature == Feature::Vertex ? triangle.getVertex(local)
                                                     : 0;
    s_currentClosestFeature = feature;
    s_currentClosestFeatureNumber = id;
    s_currentClosestFeatureLocal = number;

    // No other edge or vertex of this triangle can be the closest feature of the mesh.
    Array<unsigned>& voidedEdges = getVoidedEdges();
    Array<unsigned>& voidedVertices = getVoidedVertices();
    for (unsigned i = 0; i < 3; ++i) {
        if (feature != Feature::Edge || triangle.getEdge(i) != id)
            voidedEdges.append(triangle.getEdge(i));
        if (feature != Feature::Vertex || triangle.getVertex(i) != id)
            voidedVertices.append(triangle.getVertex(i));
    }

    reportPassedDistance(distance);
}

void RBTriangleContactManager::reportPassedDistance(float distance) {
    TriangleDistance& record = *m_triangleManager.getData(static_cast<unsigned>(s_currentTriangle));
    if (record.distance == 0 || distance < record.distance + record.movement)
        record = {distance, s_maximumMovement};
}

void RBTriangleContactManager::reportClosestFeature(float s, float t, float distance) {
    const auto [feature, number] = findFeatureAt(s, t);
    reportClosestFeature(feature, number, distance);
}

void RBTriangleContactManager::reportClosestFeature(const Point& point, float distance) {
    float s = 0;
    float t = 0;
    getCurrentTriangle()->getRBTriangle().getTriangle().getSquaredDistanceTo(point, &s, &t);
    reportClosestFeature(s, t, distance);
}

void RBTriangleContactManager::reportContact(const Point& point1, const Point& point2,
                                             const Direction& normal, RigidBody* body, RBMaterial* material) {
    const RBTriangle& triangle = getCurrentTriangle()->getRBTriangle();
    const bool isOnEdgeOrVertex = s_currentClosestFeature != Feature::Face;
    Direction surfaceNormal = normal;
    Point shapePoint = point2;
    if (isOnEdgeOrVertex || triangle.getFlatFeatures() != 0) {
        // Outside the box, the neighbours that would void an edge or a vertex may not have been fetched.
        const Frame meshFrame = m_element->getGlobalGeometryFrame();
        const Point local = meshFrame.transformToLocal(point1);
        if (isOnEdgeOrVertex && !s_currentAABB.contains(local))
            return;
        const float gap = normal.dot(point2 - point1);
        if (const std::optional<SurfaceNormal> surface =
                findSurfaceNormal(meshFrame.transformToLocal(Vector(normal)), local, gap < 0)) {
            if (surface->rimFeature != Feature::Face)
                takeRimFeature(surface->rimFeature, surface->rimNumber);
            // The gap stays what was found: the shape's point moves to where the new normal puts it.
            surfaceNormal = meshFrame.transformToParent(surface->normal);
            shapePoint = point1 + Vector(surfaceNormal) * gap;
        }
    }
    getContacts().append({s_currentClosestFeature, s_currentClosestFeatureNumber, triangle.getIndex(),
                          triangle.getExtraData(), point1, shapePoint, surfaceNormal, body, material});
}

/// On level ground, a normal that is not the face's comes from a neighbour's edge or vertex, or from the
/// rounding of closest points between nearly parallel surfaces. Where the contact lies on a flat edge or
/// vertex, or leans over one from within the face (the feature that lies farthest along the normal: a
/// vertex, or an edge when its two ends lie equally far), the surface there is the triangle's plane, and
/// the normal becomes the face's on the side that the contact's own normal points to. While the shape is
/// sunk in, the feature is the one that the normal leans over. A contact reported as the face's that lies on
/// a flat edge or vertex is that feature's.
std::optional<RBTriangleContactManager::SurfaceNormal>
RBTriangleContactManager::findSurfaceNormal(const Vector& lean, const Point& point1, bool penetrates) const {
    const RBTriangle& triangle = getCurrentTriangle()->getRBTriangle();
    const Direction face = triangle.getTriangle().getNormal();
    const float alongFace = face.dot(lean);
    if (triangle.getFlatFeatures() == 0 || std::abs(alongFace) > RBTriangle::planeCosine)
        return std::nullopt;
    const SurfaceNormal surface{alongFace < 0 ? -face : face};
    if (penetrates)
        return leansOverFlatFeature(triangle, lean) ? std::optional(surface) : std::nullopt;

    if (s_currentClosestFeature == Feature::Face) {
        float s = 0;
        float t = 0;
        triangle.getTriangle().getSquaredDistanceTo(point1, &s, &t);
        const auto [feature, number] = findFeatureAt(s, t);
        if (feature == Feature::Face)
            return leansOverFlatFeature(triangle, lean) ? std::optional(surface) : std::nullopt;
        if (!isFlat(triangle, feature, static_cast<unsigned>(number)))
            return std::nullopt;
        return SurfaceNormal{surface.normal, feature, number};
    }
    return isFlat(triangle, s_currentClosestFeature, static_cast<unsigned>(s_currentClosestFeatureLocal))
               ? std::optional(surface)
               : std::nullopt;
}

/// A contact counted as the face's for its direction, but found on a flat edge or vertex, belongs to that
/// feature, so that a neighbour's face voids it as it voids the feature's other contacts. Its own
/// triangle's report voided the feature with the rest of the triangle's: that one entry goes again, and so
/// do those of an edge's two ends.
void RBTriangleContactManager::takeRimFeature(Feature feature, int number) {
    const RBCachedTriangle& triangle = *getCurrentTriangle();
    const auto local = static_cast<unsigned>(number);
    const bool isEdge = feature == Feature::Edge;
    const unsigned id = isEdge ? triangle.getEdge(local) : triangle.getVertex(local);
    s_currentClosestFeature = feature;
    s_currentClosestFeatureNumber = id;
    s_currentClosestFeatureLocal = number;
    const auto restore = [](Array<unsigned>& voided, unsigned entry) {
        const auto own = std::find(std::make_reverse_iterator(voided.end()),
                                   std::make_reverse_iterator(voided.begin()), entry);
        if (own != std::make_reverse_iterator(voided.begin()))
            voided.removeAt(static_cast<unsigned>(std::distance(voided.begin(), own.base()) - 1));
    };
    restore(isEdge ? getVoidedEdges() : getVoidedVertices(), id);
    // A shape that lies along a flat edge meets it all the way to its ends, where a neighbour may have found
    // the same line at a vertex: voided by each other, the two would leave part of the line without a
    // contact.
    if (isEdge) {
        for (unsigned vertex = 0; vertex < 3; ++vertex) {
            if (vertex != 2 - local)
                restore(getVoidedVertices(), triangle.getVertex(vertex));
        }
    }
}

void RBTriangleContactManager::finish(float dt) {
    m_contactManager.begin(dt);
    insertCandidates();
    m_contactManager.finish();
    getContacts().clear();
    getVoidedEdges().clear();
    getVoidedVertices().clear();
}

void RBTriangleContactManager::insertCandidates() {
    Array<Contact>& candidates = getContacts();
    VoidedFeatures edges(getVoidedEdges());
    VoidedFeatures vertices(getVoidedVertices());
    Contact* const kept = std::remove_if(candidates.begin(), candidates.end(), [&](const Contact& candidate) {
        VoidedFeatures& voided = candidate.feature == Feature::Edge ? edges : vertices;
        return candidate.feature != Feature::Face && voided.contains(candidate.featureId);
    });

    // Rounding, or features that share an id, can make the triangles void each other all round. Having kept
    // none, remove_if has moved none, so all the candidates are still in place.
    if (kept == candidates.begin() && !candidates.isEmpty()) {
        insert(
            *std::min_element(candidates.begin(), candidates.end(), [](const Contact& a, const Contact& b) {
                return a.point1.getSquaredDistanceTo(a.point2) < b.point1.getSquaredDistanceTo(b.point2);
            }));
        return;
    }

    // A shape on many triangles has more candidates than its patch keeps contacts. Those that are kept
    // must hold it all, wherever they came from, or it tips over the part of it that has none. Those that
    // touch come first: the others, farther off, only stop it from coming closer.
    const RigidBodyModule* module = getTriangleBody()->getRigidBodyModule();
    if (!module)
        return;
    const unsigned limit = std::max(m_contactManager.getMaximumContactCount(), 1u);
    const float touching = touchingShare * module->getCollisionEpsilon();
    const auto pointOf = [](const Contact& candidate) {
        return candidate.point1.getMidpointTo(candidate.point2);
    };
    for (Contact* patch = candidates.begin(); patch != kept;) {
        const Direction normal = patch->normal;
        Contact* const patchEnd = std::partition(patch + 1, kept, [&](const Contact& candidate) {
            return normal.dot(candidate.normal) > RBContactManager::samePatchCosine;
        });
        const auto count = static_cast<unsigned>(patchEnd - patch);
        if (count > limit) {
            const float deepest = getGap(*std::min_element(
                patch, patchEnd, [](const Contact& a, const Contact& b) { return getGap(a) < getGap(b); }));
            Contact* const touchingEnd = std::partition(patch, patchEnd, [&](const Contact& candidate) {
                return getGap(candidate) <= deepest + touching;
            });
            const auto touchingCount = static_cast<unsigned>(touchingEnd - patch);
            moveWidestToFront(patch, touchingCount, limit, normal, pointOf, getGap);
            if (touchingCount < limit)
                moveWidestToFront(touchingEnd, count - touchingCount, limit - touchingCount, normal, pointOf,
                                  getGap);
        }
        std::for_each(patch, patch + std::min(count, limit),
                      [&](const Contact& candidate) { insert(candidate); });
        patch = patchEnd;
    }
}

void RBTriangleContactManager::insert(const Contact& candidate) {
    RBMaterial* material =
        getTriangleGeometry()->getTriangleMaterial(static_cast<unsigned>(candidate.triangleIndex));
    m_contactManager.insertContact(candidate.point1, candidate.point2, candidate.normal,
                                   candidate.triangleIndex, 0, getTriangleBody(), candidate.body,
                                   material ? material : m_element->getMaterial(), candidate.material,
                                   candidate.extraData, 0);
}

void RBTriangleContactManager::clear() {
    m_triangleManager.clear();
    m_contactManager.clear();
}

void RBTriangleContactManager::flush() {
    m_triangleManager.flush();
    m_contactManager.flush();
}

} // namespace vek
