#include "render/RenderQueue.h"

#include "core/Log.h"
#include "core/Text.h"
#include "platform/Gl.h"
#include "render/Camera.h"
#include "render/Drawable.h"
#include "render/Fog.h"
#include "render/Material.h"
#include "render/Program.h"
#include "render/RenderDevice.h"

#include <algorithm>
#include <functional>
#include <cstring>

namespace {

constexpr const char* kLayerNames[RenderQueue::kNamedLayerCount] = {
    "opaque", "alphaTest", "litOpaque", "skyOpaque", "skyTransparent", "decal", "inside",
    "window", "ghostDepth", "ghostAlpha", "outside", "particle", "noShadowVolume",
};

// Both sorts work on 64-bit keys made once per entry: the entry's index in the list in the low
// kIndexBits bits, the order above them. A least-significant-digit radix sort over the order
// bits is stable, so entries that compare equal keep their order of addition; it follows no
// pointer and takes a fixed number of passes over the keys.
constexpr int kIndexBits = 11;
static_assert(RenderQueue::kMaxEntries <= (1 << kIndexBits));
constexpr std::uint64_t kIndexMask = (1u << kIndexBits) - 1;

// A float's order as an unsigned integer's (negative values below positive ones).
std::uint32_t OrderedBits(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}

// Sorts keys by their bits kIndexBits..topBit, then puts the entries in that order.
void RadixSortAndReorder(RenderQueueEntry* entries, std::vector<std::uint64_t>& keys, int topBit,
                         std::vector<std::uint64_t>& spare, std::vector<RenderQueueEntry>& scratch)
{
    const std::size_t n = keys.size();
    spare.resize(n);
    for (int shift = kIndexBits; shift < topBit; shift += 8) {
        std::size_t counts[256] = {};
        for (std::uint64_t key : keys)
            ++counts[(key >> shift) & 0xFF];
        if (counts[(keys[0] >> shift) & 0xFF] == n)
            continue;  // every key has this digit: the pass would change nothing
        std::size_t position = 0;
        for (std::size_t& count : counts) {
            const std::size_t c = count;
            count = position;
            position += c;
        }
        for (std::uint64_t key : keys)
            spare[counts[(key >> shift) & 0xFF]++] = key;
        keys.swap(spare);
    }
    scratch.assign(entries, entries + n);
    for (std::size_t i = 0; i < n; ++i)
        entries[i] = scratch[keys[i] & kIndexMask];
}

// Farthest (smallest depth) first.
void SortByDepth(RenderQueueEntry* entries, int count, std::vector<std::uint64_t>& keys,
                 std::vector<std::uint64_t>& spare, std::vector<RenderQueueEntry>& scratch)
{
    keys.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        keys[i] = static_cast<std::uint64_t>(OrderedBits(entries[i].depth)) << kIndexBits | static_cast<std::uint64_t>(i);
    RadixSortAndReorder(entries, keys, kIndexBits + 32, spare, scratch);
}

// -1, 0 or 1 as a's name sorts before, with or after b's; none sorts before any, and two of one
// name by their addresses.
template <class T, class Name>
int CompareNamed(const T* a, const T* b, Name name)
{
    if (a == b)
        return 0;
    if (!a || !b)
        return a ? 1 : -1;
    const int byName = name(*a).compare(name(*b));
    if (byName != 0)
        return byName < 0 ? -1 : 1;
    return std::less<const T*>()(a, b) ? -1 : 1;
}

// Entries sharing programs, then materials, become neighbours, nearer first within a material;
// the materials' draw orders come before all that (an entry without a material has order 0).
// Programs and materials are ranked by their names, so that a frame is drawn in the same order
// in every run (surfaces that meet in depth show the same one); programs or materials of one
// name are told apart by their addresses. An entry without program pair sorts as a pair of no
// programs, so that the order stays one strict weak order whatever mix of entries a layer
// holds. The groups (draw order, program pair and material) are ranked first; an entry's key is
// its group's rank, then its nearness.
void SortByMaterial(RenderQueueEntry* entries, int count, std::vector<std::uint64_t>& keys,
                    std::vector<std::uint64_t>& spare, std::vector<RenderQueueEntry>& scratch)
{
    struct Group {
        int order;
        const ShaderProgram* vertex;
        const ShaderProgram* fragment;
        const Material* material;
        bool operator<(const Group& o) const
        {
            if (order != o.order)
                return order < o.order;
            auto programName = [](const ShaderProgram& p) -> const std::string& { return p.fileName; };
            if (const int c = CompareNamed(vertex, o.vertex, programName))
                return c < 0;
            if (const int c = CompareNamed(fragment, o.fragment, programName))
                return c < 0;
            auto materialName = [](const Material& m) -> const std::string& { return m.GetName(); };
            return CompareNamed(material, o.material, materialName) < 0;
        }
        bool operator==(const Group&) const = default;
    };
    auto groupOf = [](const RenderQueueEntry& e) {
        return Group{e.material ? e.material->GetDrawOrder() : 0, e.programKey ? e.programKey->vertex : nullptr,
                     e.programKey ? e.programKey->fragment : nullptr, e.material};
    };

    // The distinct groups, through a small open-addressed table on the material pointer.
    std::size_t tableSize = 16;
    while (tableSize < static_cast<std::size_t>(count) * 2)
        tableSize *= 2;
    thread_local std::vector<std::int32_t> table;      // group index + 1, 0 = empty
    thread_local std::vector<Group> groups;
    thread_local std::vector<std::uint32_t> entryGroup;
    thread_local std::vector<std::uint32_t> rank;
    table.assign(tableSize, 0);
    groups.clear();
    entryGroup.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const Group group = groupOf(entries[i]);
        std::size_t slot = (reinterpret_cast<std::uintptr_t>(group.material) >> 4) * 0x9E3779B97F4A7C15ull >> 32;
        for (;; ++slot) {
            slot &= tableSize - 1;
            const std::int32_t held = table[slot];
            if (held == 0) {
                groups.push_back(group);
                table[slot] = static_cast<std::int32_t>(groups.size());
                entryGroup[i] = static_cast<std::uint32_t>(groups.size() - 1);
                break;
            }
            if (groups[static_cast<std::size_t>(held - 1)] == group) {
                entryGroup[i] = static_cast<std::uint32_t>(held - 1);
                break;
            }
        }
    }
    // Rank the groups in their order.
    thread_local std::vector<std::uint32_t> order;
    order.resize(groups.size());
    for (std::size_t g = 0; g < groups.size(); ++g)
        order[g] = static_cast<std::uint32_t>(g);
    std::sort(order.begin(), order.end(), [](std::uint32_t a, std::uint32_t b) { return groups[a] < groups[b]; });
    rank.resize(groups.size());
    for (std::size_t r = 0; r < order.size(); ++r)
        rank[order[r]] = static_cast<std::uint32_t>(r);

    // The group's rank (fewer groups than entries: kIndexBits bits), then nearer first (the
    // depth's order inverted), then the index.
    keys.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::uint64_t nearness = ~OrderedBits(entries[i].depth);
        keys[i] = static_cast<std::uint64_t>(rank[entryGroup[i]]) << (kIndexBits + 32) | nearness << kIndexBits |
                  static_cast<std::uint64_t>(i);
    }
    RadixSortAndReorder(entries, keys, 2 * kIndexBits + 32, spare, scratch);
}

}  // namespace

RenderQueue::RenderQueue()
{
    for (List& list : lists) {
        list.entries.resize(kInitialCapacity);
        list.capacity = kInitialCapacity;
    }
}

RenderQueue::~RenderQueue() = default;

void RenderQueue::SetCamera(Camera* newCamera)
{
    camera = newCamera;
}

float RenderQueue::SmallestRadiusPerDepth(float projectionYScale, int viewportHeight, float pixelRadius)
{
    if (!(projectionYScale > 0.0f) || viewportHeight <= 0 || !(pixelRadius > 0.0f))
        return 0.0f;
    // A point at depth d and height h lands h * yScale / d of the half height from the centre.
    return pixelRadius * 2.0f / (projectionYScale * float(viewportHeight));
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
            SortByMaterial(begin, list.count, sortKeys, spareKeys, scratch);
        else if (sortMode == kSortDepth)
            SortByDepth(begin, list.count, sortKeys, spareKeys, scratch);
    }
    if (gRenderDevice)
        gRenderDevice->BeginParameterRun();
    for (RenderQueueEntry* entry = begin; entry != end; ++entry) {
        if (marking && !entry->marked)
            continue;
        gl.LoadMatrixf(entry->matrix);
        entry->drawable->Draw();
    }
    EndDrawableFog();
    if (gRenderDevice)
        gRenderDevice->EndParameterRun();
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
