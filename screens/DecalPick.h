#pragma once
// Which decal location lies under the pointer on the garage preview: each location's mesh is
// projected to the widget, and the pointer must lie strictly inside the screen box of its
// vertices; a location whose first triangle faces away from the viewer never counts; of those
// that do, the nearest (the smallest of each box's largest depth) wins.
//
//     DecalPickTarget targets[kDecalSlotCount] = {};      // mesh null: no location there
//     targets[1] = {mesh, carPlacement};                  // the mesh's model matrix
//     int slot = PickDecalSlot(targets, projection * view, width, height, x, y);   // -1: none
//
// Widget coordinates: x to the right, y upwards from the widget's bottom-left corner, in the
// units of width and height (the projection's -1..1 spread over them).

#include "car/PartCounts.h"
#include "core/Matrix.h"

class Mesh;

constexpr float kDecalPickFarDepth = 1000.0f;

struct DecalPickTarget {
    const Mesh* mesh = nullptr;
    Matrix4 model = Matrix4::Identity();
};

// The slot under (x, y), or -1.
int PickDecalSlot(const DecalPickTarget targets[kDecalSlotCount], const Matrix4& viewProjection, float width,
                  float height, float x, float y);
