#pragma once
// RefPtr: a member or local that holds one reference of a reference-counted object (RefObject or
// anything with AddRef and Release) for as long as it points at it.
//
//     RefPtr<Texture> texture;                  // null
//     texture = cache.Find("Texture/road.tex"); // takes a reference of its own
//     texture = other;                          // takes other's, then drops the old one
//     texture = nullptr;                        // drops it
//     RefPtr<Image> image = RefPtr<Image>::Adopt(new Image);  // takes over the creator's reference
//
// Assigning a raw pointer adds a reference; the caller keeps its own. Adopt takes over one the
// caller already holds (a new object's). The old object is released after the new one is held, so
// assigning the held object again is safe. The object's class must be complete wherever a RefPtr
// of it is assigned or destroyed: a class holding one of a class it only declares defines its
// constructors and destructor where that class is known.

#include <cstddef>
#include <utility>

template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    // Holds object with a reference of its own (null allowed).
    explicit RefPtr(T* object) : object(object)
    {
        if (object)
            object->AddRef();
    }
    RefPtr(const RefPtr& other) : RefPtr(other.object) {}
    RefPtr(RefPtr&& other) noexcept : object(std::exchange(other.object, nullptr)) {}
    ~RefPtr() { Reset(); }

    // Holds object, whose reference the caller hands over (a new object's first one).
    static RefPtr Adopt(T* object)
    {
        RefPtr held;
        held.object = object;
        return held;
    }

    RefPtr& operator=(T* newObject)
    {
        if (newObject)
            newObject->AddRef();  // before the release below, which may drop the same object
        T* old = std::exchange(object, newObject);
        if (old)
            old->Release();
        return *this;
    }
    RefPtr& operator=(const RefPtr& other) { return *this = other.object; }
    RefPtr& operator=(RefPtr&& other) noexcept
    {
        if (this != &other) {
            T* old = std::exchange(object, std::exchange(other.object, nullptr));
            if (old)
                old->Release();
        }
        return *this;
    }
    RefPtr& operator=(std::nullptr_t)
    {
        Reset();
        return *this;
    }

    // Releases the held object, if any.
    void Reset()
    {
        if (T* old = std::exchange(object, nullptr))
            old->Release();
    }

    T* Get() const { return object; }
    T* operator->() const { return object; }
    T& operator*() const { return *object; }
    explicit operator bool() const { return object != nullptr; }

private:
    T* object = nullptr;
};
