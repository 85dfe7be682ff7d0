#pragma once
// RenderQueue: what a 3-D scene draws in one frame, in 14 layers, each flushed when the world
// pass asks for it.
//
// Each frame: SetCamera, Reset, then the submitters' Add calls (nodes cull against the queue's
// camera and add their drawables with the model-view matrix they keep), then one Flush per layer
// in the world pass's order. A second, marking pass draws a chosen subset again: SetCamera,
// BeginMarking (no Reset), a second submission (whose Adds only mark entries already queued),
// then Flush of the layers concerned, which draws the marked entries only.
//
//     queue.SetCamera(camera);
//     queue.Reset();
//     queue.Add(RenderQueue::FindLayer("opaque"), drawable, node->ModelView(), material, depth);
//     queue.Flush(0, RenderQueue::kSortMaterial);
//
// The lists are kept from frame to frame (Reset clears only the counts), so a steady scene
// allocates nothing per frame. Matrices are referenced, not copied: they must stay valid until
// their layer is flushed. Main thread only.

#include "core/RefPtr.h"

#include <cstdint>
#include <vector>

class Camera;
class Drawable;
class Material;
struct ProgramPair;

// One queued draw.
struct RenderQueueEntry {
    Drawable* drawable;            // never null in a list
    const float* matrix;           // 16 floats, OpenGL order: the model-view matrix of the draw
    const ProgramPair* programKey; // the material's program pair, or null
    Material* material;            // or null
    float depth;                   // eye-space z of the bounding-sphere centre (nearer is greater)
    std::uint8_t marked;           // set by the marking pass
};

class RenderQueue {
public:
    static constexpr int kLayerCount = 14;
    static constexpr int kMaxEntries = 2000;       // per layer; further adds are dropped
    static constexpr int kInitialCapacity = 100;   // entries per layer at construction
    static constexpr int kNamedLayerCount = 13;    // layer 13 has no name

    enum Layer {
        kOpaque = 0,
        kAlphaTest = 1,
        kLitOpaque = 2,
        kSkyOpaque = 3,
        kSkyTransparent = 4,
        kDecal = 5,
        kInside = 6,
        kWindow = 7,
        kGhostDepth = 8,
        kGhostAlpha = 9,
        kOutside = 10,
        kParticle = 11,
        kNoShadowVolume = 12,
        kNear = 13,
    };
    enum SortMode {
        kSortNone = 0,      // order of addition
        kSortMaterial = 1,  // by the material's draw order, program pair, material, nearer first
        kSortDepth = 2,     // farthest first
    };

    RenderQueue();
    ~RenderQueue();
    RenderQueue(const RenderQueue&) = delete;
    RenderQueue& operator=(const RenderQueue&) = delete;

    // Holds camera (may be null) and releases the one held before.
    void SetCamera(Camera* camera);
    Camera* GetCamera() const { return camera.Get(); }
    // Small-feature culling: a mesh whose bounding sphere is smaller than ratio times its distance
    // in front of the eye is not queued (0, the default, queues every size). A view that knows
    // its pixels sets the ratio that one pixel's width gives (SmallestRadiusPerDepth).
    void SetSmallestRadiusPerDepth(float ratio) { smallestRadiusPerDepth = ratio > 0.0f ? ratio : 0.0f; }
    float GetSmallestRadiusPerDepth() const { return smallestRadiusPerDepth; }
    // The ratio for a perspective projection's y scale (the element m[5]) and a viewport height
    // in pixels: a sphere of that radius over its depth spans pixelRadius pixels.
    static float SmallestRadiusPerDepth(float projectionYScale, int viewportHeight, float pixelRadius);
    // Whether a sphere of radius at the eye-space depth (negative in front) is queued.
    bool IsLargeEnough(float radius, float depth) const
    {
        return smallestRadiusPerDepth <= 0.0f || radius >= smallestRadiusPerDepth * -depth;
    }
    // Empties every list and ends marking mode.
    void Reset();
    // Marking mode: Add marks queued entries instead of appending.
    void BeginMarking();
    bool IsMarking() const { return marking; }

    // Queues a draw (or, in marking mode, marks every queued entry of drawable in the layer).
    // A null drawable or matrix, or a full list, is ignored; a layer outside 0..13 is refused
    // with a log line.
    void Add(int layer, Drawable* drawable, const float* matrix, Material* material, float depth);
    // Sorts the layer (not in marking mode) and draws it: each entry's matrix is loaded into the
    // current matrix and its drawable drawn. The caller has set up the model-view matrix mode.
    void Flush(int layer, int sortMode);

    // The index of the layer name, ignoring case; -1 when no layer has that name.
    static int FindLayer(const char* name);
    // The name of a layer; empty for layer 13 and outside the range.
    static const char* GetLayerName(int layer);

    int GetCount(int layer) const { return lists[layer].count; }
    int GetCapacity(int layer) const { return lists[layer].capacity; }
    const RenderQueueEntry* GetEntries(int layer) const { return lists[layer].entries.data(); }

private:
    struct List {
        std::vector<RenderQueueEntry> entries;  // capacity entries, count in use
        int count = 0;
        int capacity = 0;
    };

    RefPtr<Camera> camera;
    float smallestRadiusPerDepth = 0.0f;
    List lists[kLayerCount];
    std::vector<RenderQueueEntry> scratch;  // the sorts' copy of a list
    std::vector<std::uint64_t> sortKeys;    // the sorts' keys and their second buffer
    std::vector<std::uint64_t> spareKeys;
    bool marking = false;
};
