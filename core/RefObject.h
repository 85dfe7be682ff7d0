#pragma once
// RefObject: the base of every shared, reference-counted object.
//
// A new object starts with one reference, owned by its creator. AddRef takes one more; Release
// drops one and deletes the object through its virtual destructor when none is left. The count
// changes by interlocked operations, so references may be taken and dropped on any thread.

#include "core/Thread.h"

#include <cstdint>

class RefObject {
public:
    RefObject() = default;
    RefObject(const RefObject&) = delete;
    RefObject& operator=(const RefObject&) = delete;
    virtual ~RefObject() = default;

    // Takes one reference; returns the object.
    RefObject* AddRef()
    {
        AtomicIncrement(&refCount);
        return this;
    }

    // Drops one reference and deletes the object at 0; returns the count left.
    int Release()
    {
        std::int32_t left = AtomicDecrement(&refCount);
        if (left == 0)
            delete this;
        return left;
    }

    volatile std::int32_t refCount = 1;
};
