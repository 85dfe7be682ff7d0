/*
 * Turns a course's camera sequences into one camera view per call. Place copies the sequences,
 * resolves the target code of each key to a point and rewinds the tour; Play then uses the
 * millisecond clock to step over finished keys and blend within the current one. The position in
 * the tour is kept between calls in sequence, key and keyStart. Targets are resolved in Place
 * alone, so a car that moves afterwards is not followed until the next Place.
 */
#include "game/OpeningTour.h"

#include "render/Locator.h"
#include "render/Node.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr float kTourTwoPi = 6.28318530717958647692f;

// The grid locator of place n raised by 0.1 along its up axis; the origin when it is missing.
Vector3 GridPoint(const OpeningTargets& targets, int n)
{
    char name[32];
    std::snprintf(name, sizeof name, targets.secondSide ? "RGrid%02u" : "Grid%02u", unsigned(n));
    const Locator* locator = targets.courseNode ? targets.courseNode->FindLocator(name) : nullptr;
    if (!locator)
        return Vector3();
    const Matrix4& m = locator->transform;
    // Elements 8 to 10 of the matrix hold the up axis, so on a sloping grid the point is lifted
    // square to the ground.
    const Vector3 up(m.m[8], m.m[9], m.m[10]);
    return m.GetTranslation() + up * 0.1f;
}

bool Inside(const BoundingBox& box, const Vector3& p)
{
    return p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y && p.z >= box.min.z &&
           p.z <= box.max.z;
}

}  // namespace

Vector3 ResolveOpeningTarget(float code, const OpeningTargets& targets)
{
    if (!(code > 0.0f))   // a negative code (or NaN) counts as 0
        return targets.viewedCar;
    if (code < 100.0f) {
        const float whole = std::floor(code);
        const float t = code - whole;
        // Code 3.25 gives whole 3 and t 0.25: a quarter of the way from Grid03 to Grid04.
        const Vector3 a = GridPoint(targets, int(whole));
        const Vector3 b = GridPoint(targets, int(whole) + 1);
        return a + (b - a) * t;
    }
    const int count = int(targets.byRank.size());
    if (count == 0)
        return Vector3();
    if (code == 100.0f)
        return targets.byRank.front();
    // With 5 cars this is index 2, with 6 index 3. The codes are compared exactly, so 100.5 falls
    // through to the last car.
    if (code == 101.0f)
        return targets.byRank[std::size_t(count / 2)];
    return targets.byRank.back();
}

void OpeningTour::Place(const std::vector<OpeningCameraSequence>& source, const OpeningTargets& targets,
                        const BoundingBox& box)
{
    sequences = source;
    for (OpeningCameraSequence& s : sequences)
        for (OpeningCameraKey& k : s.keys)
            k.targetPosition = ResolveOpeningTarget(k.targetCode, targets);
    grid = box;
    sequence = 0;
    key = 0;
    // keyStart needs no reset here: Play sets it on the first call after started is cleared.
    started = false;
    wasInside = false;
}

bool OpeningTour::CurrentKeyHasLength() const
{
    const OpeningCameraKey& k = sequences[std::size_t(sequence)].keys[std::size_t(key)];
    return k.duration > 0.0f && std::isfinite(k.duration);
}

void OpeningTour::Advance()
{
    if (++key >= int(sequences[std::size_t(sequence)].keys.size())) {
        key = 0;
        sequence = (sequence + 1) % int(sequences.size());
    }
}

bool OpeningTour::Play(std::uint32_t now, CameraView& view)
{
    if (sequences.empty())
        return false;
    if (!started) {
        started = true;
        keyStart = now;
    }
    int total = 0;
    for (const OpeningCameraSequence& s : sequences)
        total += int(s.keys.size());
    // Keys of no length are passed over; when every key is so, the tour shows its first key.
    for (int passes = 0; passes < 2 * total + 1; ++passes) {
        // The unsigned difference stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32
        // ms.
        if (CurrentKeyHasLength() &&
            float(std::uint32_t(now - keyStart)) < sequences[std::size_t(sequence)].keys[std::size_t(key)].duration)
            break;
        // Adding the duration, rather than taking now, carries the surplus over: 2500 ms into keys
        // of 1000 ms each, the third key is shown at 500 ms.
        if (CurrentKeyHasLength())
            keyStart += std::uint32_t(sequences[std::size_t(sequence)].keys[std::size_t(key)].duration);
        Advance();
        wasInside = false;
        // A difference above half the range means that keyStart lies ahead of now; the key then
        // starts now.
        if (std::uint32_t(now - keyStart) > 0x7FFFFFFFu)
            keyStart = now;
    }
    const OpeningCameraSequence& s = sequences[std::size_t(sequence)];
    const OpeningCameraKey& k = s.keys[std::size_t(key)];
    // A key of no length gets 1.0, so the division below never has a zero divisor.
    const float length = CurrentKeyHasLength() ? k.duration : 1.0f;
    const float t = std::fmin(float(std::uint32_t(now - keyStart)) / length, 1.0f);
    Vector3 position;
    Vector3 lookAt;
    if (s.circle) {
        const float a = kTourTwoPi * t;
        const float c = std::cos(a), sn = std::sin(a);
        const Vector3& o = k.position;
        // The position of a circle key is an offset from its target: (5, 0, 2) at t 0.25 becomes
        // (0, 5, 2).
        position = k.targetPosition + Vector3(o.x * c - o.y * sn, o.x * sn + o.y * c, o.z);
        lookAt = k.targetPosition;
    } else {
        const bool hasNext = std::size_t(key) + 1 < s.keys.size();
        // The last key of a sequence blends with itself, so the camera stands still for its
        // duration.
        const OpeningCameraKey& n = hasNext ? s.keys[std::size_t(key) + 1] : k;
        position = k.position + (n.position - k.position) * t;
        lookAt = k.targetPosition + (n.targetPosition - k.targetPosition) * t;
    }
    const Vector3 d = lookAt - position;
    view.position = position;
    view.direction = d.IsNonZero() ? d.Normalized() : Vector3(0.0f, 1.0f, 0.0f);
    view.up = Vector3(0.0f, 0.0f, 1.0f);
    // A camera that leaves the grid box moves on to the next key at once (one that starts outside
    // it flies its key to the end).
    const bool inside = Inside(grid, position);
    // This call still returns the view outside the box; the new key shows from the next call.
    // Clearing wasInside lets that key start outside.
    if (wasInside && !inside) {
        Advance();
        keyStart = now;
        wasInside = false;
    } else {
        wasInside = inside;
    }
    return true;
}
