#pragma once
// The animation files (.vra) and their registry.
//
// A .vra file is a keyed motion in text, read line by line: a skeleton's motion (bone files,
// type 1, played by BoneAnimation) or one node's or camera's path (transform files, type 2,
// played by TransAnim and CameraTransAnim). Each file is loaded once and shared: the registry
// caches it as a NodeAnimScenario by file name for the rest of the run, and every animation
// that plays it holds a reference of its own.
//
//     CreateAnimationRegistry();                                 // engine start-up
//     NodeAnimScenario* s = GetAnimationRegistry()->GetScenario("Anim/door.vra");
//     if (s && s->GetType() == kAnimationTrans) { s->AddRef(); ... }
//     DestroyAnimationRegistry();                                // shut-down: releases them all
//
// A file that cannot be opened gives null; a malformed one gives null after one log line that
// names the file and the line. Main thread only.

#include "core/RefObject.h"

#include <cstddef>
#include <map>
#include <string>

class TextReader;

enum AnimationType {
    kAnimationNone = 0,
    kAnimationBone = 1,
    kAnimationTrans = 2,
};

// "none", "bone" or "trans", compared exactly; anything else logs
// "Unknown animation type string %s." and gives kAnimationNone.
AnimationType AnimationTypeFromString(const char* text);

// A loaded animation file.
class NodeAnimScenario : public RefObject {
public:
    virtual AnimationType GetType() const = 0;
    // Reads the body that follows the header; a malformed body throws Error (line numbered).
    virtual void Load(int version, TextReader& reader) = 0;
};

class AnimationRegistry {
public:
    AnimationRegistry() = default;
    // Releases every scenario.
    ~AnimationRegistry();
    AnimationRegistry(const AnimationRegistry&) = delete;
    AnimationRegistry& operator=(const AnimationRegistry&) = delete;

    // The scenario of the file (read through the resource manager on first use); null when the
    // file cannot be opened or read. The registry keeps its reference; callers retain their own.
    NodeAnimScenario* GetScenario(const char* fileName);
    int GetCount() const { return static_cast<int>(scenarios.size()); }

    // Reads a whole .vra text into a new scenario (one reference, the caller's); null, after one
    // log line naming the file, when it is malformed or of an unknown type.
    static NodeAnimScenario* Parse(const void* data, std::size_t size, const char* fileName);

private:
    std::map<std::string, NodeAnimScenario*, std::less<>> scenarios;  // one reference each
};

// The program's registry (null before engine start-up and after shut-down).
AnimationRegistry* CreateAnimationRegistry();
void DestroyAnimationRegistry();
AnimationRegistry* GetAnimationRegistry();
