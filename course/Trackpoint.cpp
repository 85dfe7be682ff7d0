/*
 * Builds a directed graph of gates from a course node's locators and moves a position along it.
 * Loading ranks the locators by number, makes the gates and resolves their named successors to
 * indexes, then finds the lap end and derives the next checkpoints and distances. That order
 * matters, because the later steps follow links and use checkpoint numbers set by the earlier
 * ones. The set owns its gates, and Advance only reads them.
 */
#include "course/Trackpoint.h"

#include "core/Log.h"
#include "core/MathUtil.h"
#include "render/Locator.h"
#include "render/Node.h"
#include "render/RenderDevice.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char kClosingName[] = "trackpoint0";
// sizeof counts the terminating null, hence the 1 taken off.
constexpr std::size_t kClosingNameLength = sizeof kClosingName - 1;

// The attribute as a decimal number; 0 past the end of the list.
float AttributeFloat(const Locator& locator, std::size_t index, float fallback)
{
    // A missing attribute gives the caller's fallback, while text that is not a number gives 0
    // from atof.
    return index < locator.attributes.size() ? static_cast<float>(std::atof(locator.attributes[index].c_str()))
                                             : fallback;
}

}  // namespace

// Sorts the matching locators by the first number after the prefix. The prefix must open the name,
// so "trackpoint" does not pick up "rtrackpoint5". A name without digits gets key 0, and of two
// locators with the same number the later one stays. The pointers lead into the node, which must
// outlive the map.
std::map<int, Locator*> CollectLocators(Node& node, const char* prefix)
{
    std::map<int, Locator*> collected;
    const std::size_t length = std::strlen(prefix);
    for (int i = 0; i < node.GetLocatorCount(); ++i) {
        Locator& locator = node.GetLocator(i);
        if (locator.name.compare(0, length, prefix) != 0)
            continue;
        const char* digits = locator.name.c_str() + length;
        while (*digits && !(*digits >= '0' && *digits <= '9'))
            ++digits;
        // strtol sets errno on overflow but never clears it, so a stale ERANGE would send a valid
        // number to the end.
        errno = 0;
        const long number = std::strtol(digits, nullptr, 10);
        // A number past the range of an int cannot name a gate: it keeps its own place at the end.
        const int key = errno == ERANGE || number > 0x7FFFFFFFL ? 0x7FFFFFFF : static_cast<int>(number);
        collected[key] = &locator;
    }
    return collected;
}

// The angle of the locator's x axis about the up axis. An arcsine only covers -90 to 90 degrees,
// so an axis that points to negative x is mirrored: (-0.6, 0.8) gives pi - 0.927 = 2.214 rad. The
// clamp keeps a rounding error just above 1 out of the arcsine.
float LocatorHeading(const Locator& locator)
{
    const Vector3 x = locator.transform.GetColumn(0);
    const float angle = Asin(ClampFloat(x.y, -1.0f, 1.0f));
    return x.x > 0.0f ? angle : kPi - angle;
}

// ---- Trackpoint ----

Trackpoint::Trackpoint(int index, const Locator& locator)
    : index(index),
      direction(locator.transform.GetColumn(1)),
      position(locator.transform.GetTranslation()),
      orientation(Quaternion::FromMatrix4(locator.transform)),
      centre(position)
{
}

Trackpoint::~Trackpoint()
{
    if (marker)
        marker->Release();
}

// Attributes are positional: left width, right width, checkpoint number, pit flag, sign, then the
// names of the next gates, which ReadNexts handles. Finish comes last because it works from the
// values set here.
void Trackpoint::ReadAttributes(const Locator& locator, const GateMaterials& materials)
{
    const std::size_t count = locator.attributes.size();
    if (count < kGateAttributes)
        LogError("Trackpoint: too few attributes, defaults taken for the rest; name=%s count=%zu",
                 locator.name.c_str(), count);
    const float left = AttributeFloat(locator, 0, kDefaultHalfWidth);
    const float right = AttributeFloat(locator, 1, kDefaultHalfWidth);
    halfWidth = (left + right) * 0.5f;
    // The locator need not stand mid-road. With left 4 and right 6 the half width is 5 and the
    // centre moves 1 along the locator's x axis.
    centre = position + locator.transform.TransformVector(Vector3(right - left, 0.0f, 0.0f)) * 0.5f;
    // Data numbers start at 1 and indexes at 0, so "3" becomes 2 and "0" becomes -1, which means
    // no checkpoint.
    checkpoint = count > 2 ? std::atoi(locator.attributes[2].c_str()) - 1 : -1;
    // Only the first character counts: anything but '0' marks a pit, an empty attribute included.
    pit = count > 3 && locator.attributes[3][0] != '0';
    sign = count > 4 ? std::atoi(locator.attributes[4].c_str()) : kSignNone;
    Finish(locator, materials);
}

void Trackpoint::Finish(const Locator& locator, const GateMaterials& materials)
{
    halfWidthSquared = halfWidth * halfWidth;
    plane.SetFromPointNormal(position, direction);
    // A checkpoint number outranks the pit flag when the material is picked.
    Material* material = checkpoint != -1 ? materials.finishpoint : pit ? materials.pitpoint : materials.checkpoint;
    // Dropping the earlier marker first lets this run again on the same gate without leaking a
    // reference.
    if (marker) {
        marker->Release();
        marker = nullptr;
    }
    if (material && gRenderDevice)
        marker = gRenderDevice->CreateBoxNode(material);
    if (marker) {
        marker->Scale(Vector3(halfWidth, 0.5f, halfWidth));
        marker->RotateAboutPivot(LocatorHeading(locator), Vector3(0.0f, 0.0f, 1.0f), Vector3());
        marker->Translate(centre);
    }
}

// Names are looked up as indexes, so a gate may name one that is not built yet. A closing name
// ends the reading at once: names after it are ignored, and the check for an empty list is
// skipped.
void Trackpoint::ReadNexts(const Locator& locator, const std::map<std::string, int>& indexes)
{
    nexts.clear();
    for (std::size_t i = kGateAttributes; i < locator.attributes.size(); ++i) {
        const std::string& name = locator.attributes[i];
        if (name.size() >= kClosingNameLength &&
            name.compare(name.size() - kClosingNameLength, kClosingNameLength, kClosingName) == 0) {
            closing = true;
            return;
        }
        if (auto found = indexes.find(name); found != indexes.end())
            nexts.push_back(found->second);
        else
            LogError("trackpoint%d has invalid next %s", index, name.c_str());
    }
    if (nexts.empty())
        LogError("trackpoint%d has no next.", index);
}

// Index 0 is the gate with the lowest number, so a link to it completes the lap. A closing gate
// never counts, even if it listed gate 0 before the closing name.
bool Trackpoint::IsLapEnd() const
{
    if (closing)
        return false;
    for (int next : nexts) {
        if (next == 0)
            return true;
    }
    return false;
}

// The point must lie in front of the gate's plane and closer to the centre than the half width.
// With a half width of 5, a point 4 to the side and 1 beyond passes (17 < 25), but one 6 straight
// beyond does not. Only the position is tested, not the movement across the plane.
bool Trackpoint::IsPassed(const Vector3& point) const
{
    return Vector3::DistanceSquared(point, centre) < halfWidthSquared && plane.Distance(point) > 0.0f;
}

// ---- TrackpointSet ----

TrackpointSet::~TrackpointSet()
{
    Clear();
}

// Gate pointers handed out by Advance dangle after this, as do the links between gates.
void TrackpointSet::Clear()
{
    for (Trackpoint* gate : gates)
        delete gate;
    gates.clear();
    checkpointDistances.clear();
    gateDistances.clear();
    lapEnd = -1;
}

void TrackpointSet::Load(Node& node, const char* prefix, const GateMaterials& materials)
{
    Clear();
    const std::map<int, Locator*> collected = CollectLocators(node, prefix);
    if (collected.empty()) {
        LogWarning("Loading old-style Checkpoints.");
        LogError("no checkpoint");
        return;
    }

    // Indexes are ranks in number order: gaps in the numbering close up.
    std::map<std::string, int> indexes;
    for (const auto& [number, locator] : collected) {
        (void)number;
        // The right side is evaluated first in C++17, so the size is read before the new entry
        // exists. Gates numbered 1, 3 and 7 get 0, 1 and 2, the same values as their places in
        // gates.
        indexes[locator->name] = static_cast<int>(indexes.size());
    }
    int checkpointCount = 0;
    for (const auto& [number, locator] : collected) {
        (void)number;
        auto* gate = new Trackpoint(static_cast<int>(gates.size()), *locator);
        gates.push_back(gate);
        gate->ReadAttributes(*locator, materials);
        gate->ReadNexts(*locator, indexes);
        if (gate->checkpoint != -1)
            ++checkpointCount;
        if (lapEnd == -1 && gate->IsLapEnd())
            lapEnd = gate->index;
    }
    // The gates stay usable for Advance, but next checkpoints and both distance lists remain
    // unset.
    if (lapEnd == -1) {
        LogError("track path is not closed.");
        return;
    }
    ComputeCheckpointDistances(checkpointCount);
    ComputeGateDistances();
}

// Depth-first search that stores its answer in each gate it finishes, so later searches stop
// there. A single successor is followed wherever it leads, even to a pit checkpoint.
void TrackpointSet::FindNextCheckpoint(Trackpoint& gate)
{
    // A gate already on the search path is not entered again: a loop of gates without a
    // checkpoint would otherwise be searched for ever.
    if (gate.nextCheckpoint || gate.closing || gate.searching)
        return;
    gate.searching = true;
    Trackpoint* answer = nullptr;
    if (gate.nexts.size() == 1) {
        Trackpoint& next = *gates[static_cast<std::size_t>(gate.nexts[0])];
        if (next.checkpoint != -1) {
            answer = &next;
        } else {
            FindNextCheckpoint(next);
            answer = next.nextCheckpoint;
        }
    } else {
        for (int index : gate.nexts) {
            Trackpoint& next = *gates[static_cast<std::size_t>(index)];
            if (next.checkpoint != -1) {
                answer = &next;
                break;
            }
            FindNextCheckpoint(next);
            // At a fork, a branch whose next checkpoint is a pit is passed over in favour of a
            // later one. If no branch qualifies, the answer stays null.
            if (next.nextCheckpoint && !next.nextCheckpoint->pit) {
                answer = next.nextCheckpoint;
                break;
            }
        }
    }
    gate.nextCheckpoint = answer;
    gate.searching = false;
}

void TrackpointSet::ComputeCheckpointDistances(int checkpointCount)
{
    // Every gate learns its next checkpoint; a search that ran into the gate it started from
    // is tried again when that gate's turn comes, so only what stays unfound is reported.
    for (Trackpoint* gate : gates) {
        FindNextCheckpoint(*gate);
        if (!gate->nextCheckpoint && !gate->closing)
            LogError("can't find next checkpoint for trackpoint%d", gate->index);
    }

    // The distance list is indexed by checkpoint index: the numbers must be 1 to n, each once.
    std::vector<int> seen(static_cast<std::size_t>(checkpointCount), 0);
    for (const Trackpoint* gate : gates) {
        if (gate->checkpoint == -1)
            continue;
        // The range test comes first so that seen is never indexed out of bounds; the increment
        // then marks the number and detects a repeat in one step.
        if (gate->checkpoint < 0 || gate->checkpoint >= checkpointCount ||
            seen[static_cast<std::size_t>(gate->checkpoint)]++ != 0) {
            LogError("Trackpoint: checkpoint numbers are not 1 to n, no checkpoint distances; gate=%d checkpoint=%d "
                     "count=%d",
                     gate->index, gate->checkpoint + 1, checkpointCount);
            return;
        }
    }

    std::vector<float> scratch(static_cast<std::size_t>(checkpointCount), 0.0f);
    for (const Trackpoint* gate : gates) {
        if (gate->checkpoint == -1 || !gate->nextCheckpoint)
            continue;
        float& distance = scratch[static_cast<std::size_t>(gate->checkpoint)];
        if (distance == 0.0f)
            distance = Vector3::Distance(gate->position, gate->nextCheckpoint->position);
    }
    checkpointDistances.assign(scratch.size(), 0.0f);
    float sum = 0.0f;
    // Turns leg lengths into distances from checkpoint 0, with entry 0 holding the full lap. Legs
    // of 100, 200 and 300 give 600, 100 and 300.
    for (std::size_t k = 0; k < scratch.size(); ++k) {
        if (k > 0)
            checkpointDistances[k] = sum;
        sum += scratch[k];
    }
    if (!checkpointDistances.empty())
        checkpointDistances[0] = sum;
}

void TrackpointSet::ComputeGateDistances()
{
    // Measured from gate 0, whose own entry ends as the whole lap when the lap-end gate writes
    // it. (Starting from gate 1 would leave the stretch from gate 0 to gate 1 out of the lap.)
    gateDistances.assign(gates.size(), 0.0f);
    for (std::size_t i = 0; i < gates.size(); ++i) {
        for (int next : gates[i]->nexts) {
            const std::size_t to = static_cast<std::size_t>(next);
            // Gates are handled in index order, so a gate's own entry must be final before its
            // turn, which holds when links lead to higher indexes. Four gates in a square with
            // sides of 50 give 50, 100 and 150, and the last writes 200 into entry 0. Where
            // branches merge, the gate with the highest index sets the value.
            gateDistances[to] = gateDistances[i] + Vector3::Distance(gates[i]->position, gates[to]->position);
        }
    }
}

// One call can pass several gates: from gate 2, a point past 3 and 4 but not 5 appends both and
// returns 4. The passed list is added to, not cleared, and its gates still belong to the set. A
// start outside the set is returned unchanged.
int TrackpointSet::Advance(const Vector3& point, int start, std::vector<Trackpoint*>& passed) const
{
    const int count = static_cast<int>(gates.size());
    if (start < 0 || start >= count)
        return start;
    int current = start;
    // Each pass moves one gate on; a position past a whole loop of gates (a tiny circuit, or
    // gates that face each other) would otherwise go round for ever.
    for (int step = 0; step < count; ++step) {
        int reached = -1;
        // At a fork, the first passed successor in data order wins.
        for (int next : gates[static_cast<std::size_t>(current)]->nexts) {
            if (gates[static_cast<std::size_t>(next)]->IsPassed(point)) {
                reached = next;
                break;
            }
        }
        if (reached < 0)
            break;
        current = reached;
        passed.push_back(gates[static_cast<std::size_t>(current)]);
    }
    return current;
}
