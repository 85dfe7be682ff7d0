#pragma once
// The ground under the tyres: per surface index 0..9 its grip, rolling resistance and bumps, read
// from "surface.%s" of the data root ("surface.g"), by the surface names the course meshes carry.
//
// Every drivable surface needs a positive bumpWidth: the ground rays of the step take a wheel's
// suspension travel only from surfaces that have one.
//
//   SurfaceTable surfaces;
//   LoadSurfaceParams(surfaces, GetDataRoot());
//   float grip = surfaces[hit.surface].friction;

#include "render/Material.h"  // SurfaceType, SurfaceTypeName

#include <cstdint>

class DataNode;

constexpr int kSurfaceCount = kSurfaceTypeCount;

struct SurfaceParams {
    float resistive = 0.0f;     // N of drag per N of wheel load at resistiveVel and above
    float resistiveVel = 0.0f;  // m/s up to which the drag grows with the speed; 0: always full
    float friction = 0.0f;      // grip factor, 0..1 used
    float bumpHeight = 0.0f;    // m of the surface's own bumps
    float bumpWidth = 0.0f;     // m between them; a ray on a surface without one sets no travel
};

struct SurfaceTable {
    SurfaceParams entries[kSurfaceCount];
    bool missingReported = false;  // "no surface data" has been logged for this table

    // The entry of a surface value; values outside 0..9 read entry 0.
    const SurfaceParams& operator[](std::int32_t surface) const
    {
        return entries[surface >= 0 && surface < kSurfaceCount ? surface : 0];
    }
};

// For each surface whose "surface.<name>" node exists: resistive, resistiveVel, friction,
// bumpHeight and bumpWidth (0 when missing). A missing node leaves its entry as it was; a root
// without "surface" logs one line, the first time for this table only (a car reloads its table on
// every tuning).
void LoadSurfaceParams(SurfaceTable& table, const DataNode* root);
