#pragma once
// The cooked mesh format of the physics layer (private to platform/).
//
// Convex hull:   "CVXH", u32 version 1, u32 n (4 .. kMaxCookedPoints), n x (x, y, z) floats:
//                the hull's corner points.
// Triangle mesh: "TRIM", u32 version 1, u32 n (1 .. kMaxCookedPoints), u32 t
//                (1 .. kMaxCookedTriangles), n x (x, y, z) floats, t x (i0, i1, i2) u32 indices,
//                each below n.
// All values are little-endian; every float is finite. A reader accepts nothing else and never
// reads past the stream's end; the arrays grow only as their bytes arrive.

#include <cstdint>
#include <vector>

class PhysicsStream;

constexpr std::uint32_t kCookedFormatVersion = 1;
constexpr std::uint32_t kMaxCookedPoints = 1u << 24;
constexpr std::uint32_t kMaxCookedTriangles = 1u << 24;

// Each returns null on success, else the reason the bytes were refused.
const char* ReadCookedConvexMesh(PhysicsStream& in, std::vector<float>& points);
const char* ReadCookedTriangleMesh(PhysicsStream& in, std::vector<float>& points, std::vector<std::uint32_t>& indices);
