/*
 * Finds the nearest hit of a line by having getLineIntersections gather the hits and then scanning
 * the list for the least parameter.
 */
#include "rigidbody/vek_rbgeometry.h"

#include "vek_flushableobjectagent.h"
#include "vek_remotedebug.h"

#include <limits>

namespace vek {

RBGeometry::RBGeometry() {
    RemoteDebug::createObject(this, DebugObjectType::Generic, className());
}

bool RBGeometry::getLineIntersection(const Point& from, const Point& to, float* t, Direction* normal,
                                     int* feature, int* data1, int* data2) const {
    static Scratch<Array<float>> parameterScratch;
    static Scratch<Array<Direction>> normalScratch;
    static Scratch<Array<int>> data1Scratch;
    static Scratch<Array<int>> data2Scratch;
    Array<float>& parameters = parameterScratch.take();
    // An array is taken only for an output that the caller asked for; otherwise
    // getLineIntersections is given null.
    Array<Direction>* normals = normal ? &normalScratch.take() : nullptr;
    Array<int>* allData1 = data1 ? &data1Scratch.take() : nullptr;
    Array<int>* allData2 = data2 ? &data2Scratch.take() : nullptr;

    if (!getLineIntersections(from, to, &parameters, normals, feature, allData1, allData2))
        return false;

    *t = std::numeric_limits<float>::max();
    for (unsigned hit = 0; hit < parameters.getCount(); ++hit) {
        // Parameters 0.7, 0.3, 0.3 pick the second hit: a tie keeps the earlier one, and a NaN is
        // skipped because it compares false.
        if (!(parameters[hit] < *t))
            continue;
        *t = parameters[hit];
        if (normal)
            *normal = (*normals)[hit];
        if (data1)
            *data1 = (*allData1)[hit];
        if (data2)
            *data2 = (*allData2)[hit];
    }
    return true;
}

} // namespace vek
