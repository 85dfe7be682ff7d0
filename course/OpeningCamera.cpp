/*
 * Turns one sequence node of course data into camera keys with durations in milliseconds and
 * appends the result to the caller's list. A circle becomes a single key that spans the whole
 * flight. Otherwise the keys are collected in file order with their target codes, and a second
 * pass sets durations, since each one depends on the key that follows. Nothing reaches the list
 * until the sequence is complete, so a rejected node leaves it untouched.
 */
#include "course/OpeningCamera.h"

#include "core/DataNode.h"
#include "core/Log.h"

#include <cstdlib>
#include <cstring>
#include <string>

// Only the first four letters of a grid target are compared and the rest is read as a decimal, so
// "grid2.5" gives 2.5, halfway between places 2 and 3.
float OpeningCameraSequence::TargetCodeFromText(const char* text, float previous)
{
    if (!text)
        return previous;
    if (std::strncmp(text, "grid", 4) == 0)
        return static_cast<float>(std::atof(text + 4));
    if (std::strcmp(text, "first") == 0)
        return kOpeningTargetFirst;
    if (std::strcmp(text, "middle") == 0)
        return kOpeningTargetMiddle;
    if (std::strcmp(text, "last") == 0)
        return kOpeningTargetLast;
    return previous;
}

void OpeningCameraSequence::Load(const DataNode& node, std::vector<OpeningCameraSequence>& slot)
{
    const float fps = node.GetFloat("fps", 0.0f);
    // Written as a negated comparison so that a NaN is rejected too; every duration below divides
    // by fps.
    if (!(fps > 0.0f)) {
        LogError("OpeningCameraSequence: fps must be above 0, sequence dropped; fps=%g node=%s",
                 static_cast<double>(fps), node.PathName().c_str());
        return;
    }

    OpeningCameraSequence sequence;
    if (const DataNode* circle = node.FindChild("circle")) {
        OpeningCameraKey key;
        // An endFrame of 300 at 30 fps gives 10000 ms.
        key.duration = static_cast<float>(circle->GetInt("endFrame", 0)) * 1000.0f / fps;
        key.position = Vector3(circle->GetFloat("offset.x", 0.0f), circle->GetFloat("offset.y", 0.0f),
                               circle->GetFloat("offset.z", 0.0f));
        key.targetCode = std::strcmp(circle->GetString("center", ""), "myCar") == 0 ? kOpeningTargetMyCar
                                                                                     : kOpeningTargetNone;
        sequence.keys.push_back(key);
        sequence.circle = true;
        slot.push_back(std::move(sequence));
        return;
    }

    float code = 0.0f;  // a first key without a target of its own looks at the player's car
    for (const DataNode* child = node.FirstChild(); child; child = child->Next()) {
        if (std::strcmp(child->Name(), "key") != 0)
            continue;
        OpeningCameraKey key;
        key.frame = child->GetInt("frame", 0);
        key.position = Vector3(child->GetFloat("x", 0.0f), child->GetFloat("y", 0.0f), child->GetFloat("z", 0.0f));
        // The code is carried from key to key, so a key without a target keeps looking where the
        // one before it did.
        code = TargetCodeFromText(child->GetString("target", ""), code);
        key.targetCode = code;
        sequence.keys.push_back(key);
    }
    if (sequence.keys.empty())
        return;
    // Frames 0 and 90 at 30 fps give the first key 3000 ms. Keys are not sorted, so the data must
    // list them by rising frame number.
    for (std::size_t i = 0; i + 1 < sequence.keys.size(); ++i) {
        const int frames = sequence.keys[i + 1].frame - sequence.keys[i].frame;
        sequence.keys[i].duration = static_cast<float>(frames) * 1000.0f / fps;
    }
    slot.push_back(std::move(sequence));
}
