// Mesh cooking and the reader of cooked meshes.

#include "platform/Physics.h"
#include "platform/PhysicsCookedData.h"
#include "platform/PhysicsStream.h"

#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "cooked meshes are stored in the host's byte order");

namespace {

constexpr char kConvexMagic[4] = {'C', 'V', 'X', 'H'};
constexpr char kTriangleMagic[4] = {'T', 'R', 'I', 'M'};
// Elements read per ReadBuffer call, so that a count larger than the stream costs no memory.
constexpr std::uint32_t kReadChunk = 4096;

bool GatherPoints(std::uint32_t count, std::uint32_t stride, const void* data, std::vector<float>& out)
{
    if (!data || stride < 12)
        return false;
    out.resize(std::size_t(count) * 3);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::memcpy(&out[std::size_t(i) * 3], bytes + std::size_t(i) * stride, 12);
        for (int k = 0; k < 3; ++k) {
            if (!std::isfinite(out[std::size_t(i) * 3 + k]))
                return false;
        }
    }
    return true;
}

void StoreMagic(PhysicsStream& out, const char (&magic)[4])
{
    out.StoreBuffer(magic, 4);
    out.StoreDword(kCookedFormatVersion);
}

bool ReadMagic(PhysicsStream& in, const char (&magic)[4])
{
    char read[4] = {};
    in.ReadBuffer(read, 4);
    std::uint32_t version = in.ReadDword();
    return !in.ReadFailed() && std::memcmp(read, magic, 4) == 0 && version == kCookedFormatVersion;
}

template <typename T>
bool ReadArray(PhysicsStream& in, std::size_t count, std::vector<T>& out)
{
    out.clear();
    while (count > 0) {
        std::size_t n = std::min<std::size_t>(count, kReadChunk);
        std::size_t old = out.size();
        out.resize(old + n);
        in.ReadBuffer(out.data() + old, std::uint32_t(n * sizeof(T)));
        if (in.ReadFailed())
            return false;
        count -= n;
    }
    return true;
}

bool AllFinite(const std::vector<float>& values)
{
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

// Volume of a hull from its faces (fans of each face's edge loop).
double HullVolume(const btConvexHullComputer& hull)
{
    double volume = 0.0;
    for (int f = 0; f < hull.faces.size(); ++f) {
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        const btVector3& a = hull.vertices[first->getSourceVertex()];
        const btConvexHullComputer::Edge* edge = first->getNextEdgeOfFace();
        while (edge->getTargetVertex() != first->getSourceVertex()) {
            const btVector3& b = hull.vertices[edge->getSourceVertex()];
            const btVector3& c = hull.vertices[edge->getTargetVertex()];
            volume += double(a.dot(b.cross(c)));
            edge = edge->getNextEdgeOfFace();
        }
    }
    return volume / 6.0;
}

bool FailCooking(const char** failure, const char* reason)
{
    if (failure)
        *failure = reason;
    return false;
}

}  // namespace

bool CookConvexMesh(const ConvexMeshDesc& desc, PhysicsStream& out, const char** failure)
{
    std::vector<float> points;
    if (desc.pointCount < 4 || desc.pointCount > kMaxCookedPoints)
        return FailCooking(failure, "too few or too many points");
    if (!GatherPoints(desc.pointCount, desc.pointStrideBytes, desc.points, points))
        return FailCooking(failure, "points missing or not finite");

    btConvexHullComputer hull;
    hull.compute(points.data(), 12, int(desc.pointCount), 0.0f, 0.0f);
    float extent = 0.0f;
    for (int k = 0; k < 3; ++k) {
        float low = points[k], high = points[k];
        for (std::size_t i = k; i < points.size(); i += 3) {
            low = std::min(low, points[i]);
            high = std::max(high, points[i]);
        }
        extent = std::max(extent, high - low);
    }
    double volume = hull.faces.size() >= 4 ? HullVolume(hull) : 0.0;
    if (hull.vertices.size() < 4 || !(volume > 1e-6 * double(extent) * extent * extent))
        return FailCooking(failure, "the points enclose no volume");

    StoreMagic(out, kConvexMagic);
    out.StoreDword(std::uint32_t(hull.vertices.size()));
    for (int i = 0; i < hull.vertices.size(); ++i) {
        out.StoreFloat(hull.vertices[i].x());
        out.StoreFloat(hull.vertices[i].y());
        out.StoreFloat(hull.vertices[i].z());
    }
    return true;
}

bool CookTriangleMesh(const TriangleMeshDesc& desc, PhysicsStream& out, const char** failure)
{
    if (desc.pointCount < 1 || desc.pointCount > kMaxCookedPoints || desc.triangleCount < 1 ||
        desc.triangleCount > kMaxCookedTriangles)
        return FailCooking(failure, "empty or oversized mesh");
    std::vector<float> points;
    if (!GatherPoints(desc.pointCount, desc.pointStrideBytes, desc.points, points))
        return FailCooking(failure, "points missing or not finite");
    if (!desc.triangles || desc.triangleStrideBytes < 12)
        return FailCooking(failure, "triangles missing");
    std::vector<std::uint32_t> indices(std::size_t(desc.triangleCount) * 3);
    const auto* bytes = static_cast<const std::uint8_t*>(desc.triangles);
    for (std::uint32_t t = 0; t < desc.triangleCount; ++t) {
        std::memcpy(&indices[std::size_t(t) * 3], bytes + std::size_t(t) * desc.triangleStrideBytes, 12);
        for (int k = 0; k < 3; ++k) {
            if (indices[std::size_t(t) * 3 + k] >= desc.pointCount)
                return FailCooking(failure, "index out of range");
        }
    }

    StoreMagic(out, kTriangleMagic);
    out.StoreDword(desc.pointCount);
    out.StoreDword(desc.triangleCount);
    out.StoreBuffer(points.data(), std::uint32_t(points.size() * sizeof(float)));
    out.StoreBuffer(indices.data(), std::uint32_t(indices.size() * sizeof(std::uint32_t)));
    return true;
}

const char* ReadCookedConvexMesh(PhysicsStream& in, std::vector<float>& points)
{
    if (!ReadMagic(in, kConvexMagic))
        return "not a cooked convex mesh";
    std::uint32_t count = in.ReadDword();
    if (in.ReadFailed() || count < 4 || count > kMaxCookedPoints)
        return "bad point count";
    if (!ReadArray(in, std::size_t(count) * 3, points))
        return "truncated";
    if (!AllFinite(points))
        return "non-finite point";
    return nullptr;
}

const char* ReadCookedTriangleMesh(PhysicsStream& in, std::vector<float>& points, std::vector<std::uint32_t>& indices)
{
    if (!ReadMagic(in, kTriangleMagic))
        return "not a cooked triangle mesh";
    std::uint32_t pointCount = in.ReadDword();
    std::uint32_t triangleCount = in.ReadDword();
    if (in.ReadFailed() || pointCount < 1 || pointCount > kMaxCookedPoints || triangleCount < 1 ||
        triangleCount > kMaxCookedTriangles)
        return "bad counts";
    if (!ReadArray(in, std::size_t(pointCount) * 3, points) ||
        !ReadArray(in, std::size_t(triangleCount) * 3, indices))
        return "truncated";
    if (!AllFinite(points))
        return "non-finite point";
    for (std::uint32_t index : indices) {
        if (index >= pointCount)
            return "index out of range";
    }
    return nullptr;
}
