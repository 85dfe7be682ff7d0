#pragma once
// RefObject: the base of every shared, reference-counted object (scenes, nodes, meshes,
// drawables, textures, materials, cameras, fonts).
//
// A new object has the count 1, owned by its creator. AddRef takes a further reference;
// Release drops one and deletes the object through its virtual destructor when the count
// reaches 0. Counts change atomically, so references may be taken and dropped on any thread;
// the object dies on whichever thread drops the last one.

#include <cstdint>

class RefObject {
public:
    RefObject() = default;
    // A copy is a new object: it starts with its own single reference.
    RefObject(const RefObject&) : refCount(1) {}
    RefObject& operator=(const RefObject&) { return *this; }
    virtual ~RefObject() = default;

    // Takes a reference; returns this object.
    RefObject* AddRef();
    // Drops a reference; returns the new count (0 means the object is gone).
    std::int32_t Release();

    std::int32_t RefCount() const { return refCount; }

private:
    volatile std::int32_t refCount = 1;
};
