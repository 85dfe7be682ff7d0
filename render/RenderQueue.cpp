#include "render/RenderQueue.h"

#include "core/Log.h"
#include "core/Text.h"
#include "platform/Gl.h"
#include "render/Camera.h"
#include "render/Drawable.h"
#include "render/Material.h"
#include "render/Program.h"

#include <algorithm>
#include <functional>

namespace {

constexpr const char* kLayerNames[RenderQueue::kNamedLayerCount] = {
    "opaque", "alphaTest", "litOpaque", "skyOpaque", "skyTransparent", "decal", "inside",
    "window", "ghostDepth", "ghostAlpha", "outside", "particle", "noShadowVolume",
};

// Entries sharing programs, then materials, become neighbours, nearer first within a material.
// An entry without program pair sorts as a pair of no programs, so that the order stays one
// strict weak order whatever mix of entries a layer holds.
bool MaterialOrder(const RenderQueueEntry& a, const RenderQueueEntry& b)
{
    const std::less<const void*> before;
    const void* vertexA = a.programKey ? a.programKey->vertex : nullptr;
    const void* vertexB = b.programKey ? b.programKey->vertex : nullptr;
    if (vertexA != vertexB)
        return before(vertexA, vertexB);
    const void* fragmentA = a.programKey ? a.programKey->fragment : nullptr;
    const void* fragmentB = b.programKey ? b.programKey->fragment : nullptr;
    if (fragmentA != fragmentB)
        return before(fragmentA, fragmentB);
    if (a.material != b.material)
        return before(a.material, b.material);
    return a.depth > b.depth;
}

bool DepthOrder(const RenderQueueEntry& a, const RenderQueueEntry& b)
{
    return a.depth < b.depth;
}

}  // namespace

RenderQueue::RenderQueue()
{
    for (List& list : lists) {
        list.entries.resize(kInitialCapacity);
        list.capacity = kInitialCapacity;
    }
}

RenderQueue::~RenderQueue()
{
    SetCamera(nullptr);
}

void RenderQueue::SetCamera(Camera* newCamera)
{
    if (newCamera)
        newCamera->AddRef();
    if (camera)
        camera->Release();
    camera = newCamera;
}

void RenderQueue::Reset()
{
    for (List& list : lists)
        list.count = 0;
    marking = false;
}

void RenderQueue::BeginMarking()
{
    marking = true;
}

void RenderQueue::Add(int layer, Drawable* drawable, const float* matrix, Material* material, float depth)
{
    if (layer < 0 || layer >= kLayerCount) {
        LogError("RenderQueue: layer out of range; layer=%d", layer);
        return;
    }
    List& list = lists[layer];
    if (marking) {
        for (int i = 0; i < list.count; ++i) {
            if (list.entries[i].drawable == drawable)
                list.entries[i].marked = 1;
        }
        return;
    }
    if (list.count == list.capacity) {
        list.capacity *= 2;
        list.entries.resize(static_cast<std::size_t>(list.capacity));
    }
    if (list.count >= kMaxEntries || !drawable || !matrix)
        return;
    list.entries[list.count++] =
        RenderQueueEntry{drawable, matrix, material ? material->GetProgram() : nullptr, material, depth, 0};
}

void RenderQueue::Flush(int layer, int sortMode)
{
    if (layer < 0 || layer >= kLayerCount) {
        LogError("RenderQueue: layer out of range; layer=%d", layer);
        return;
    }
    List& list = lists[layer];
    if (list.count == 0)
        return;
    RenderQueueEntry* begin = list.entries.data();
    RenderQueueEntry* end = begin + list.count;
    if (!marking) {
        if (sortMode == kSortMaterial)
            std::sort(begin, end, MaterialOrder);
        else if (sortMode == kSortDepth)
            std::sort(begin, end, DepthOrder);
    }
    for (RenderQueueEntry* entry = begin; entry != end; ++entry) {
        if (marking && !entry->marked)
            continue;
        gl.LoadMatrixf(entry->matrix);
        entry->drawable->Draw();
    }
}

int RenderQueue::FindLayer(const char* name)
{
    if (!name)
        return -1;
    for (int i = 0; i < kNamedLayerCount; ++i) {
        if (StrCompareNoCase(name, kLayerNames[i]) == 0)
            return i;
    }
    return -1;
}

const char* RenderQueue::GetLayerName(int layer)
{
    return layer >= 0 && layer < kNamedLayerCount ? kLayerNames[layer] : "";
}
