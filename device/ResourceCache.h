#pragma once
// ResourceCache: a name-keyed map of reference-counted objects that holds one reference of each.
//
// The device keeps its textures, registered textures, materials and nodes in these. The cache
// is written against the reference-counting interface only (AddRef, and Release returning the
// new count), so the device that owns the caches never needs the classes' definitions:
// everything that touches an object's count is either a member template instantiated where the
// caller adds the object (and knows its class), or goes through the two operations recorded
// with each entry at that moment.
//
//     cache.Insert("Texture/road.tex", texture);   // the cache takes over one reference
//     if (Texture* t = cache.Find("Texture/road.tex")) ...;
//     cache.Sweep();                               // frees what only the cache still holds
//
// ResourceSlot is the single-object form: a slot holding one reference (the device's
// environment cube map, lightmap and headlight texture).

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>

namespace resource_cache_detail {

// True when dropping the caller's reference would free the object, which is then released.
template <class U>
bool ReleaseIfLast(U* object)
{
    if constexpr (requires { object->RefCount(); }) {
        if (object->RefCount() != 1)
            return false;
        object->Release();
        return true;
    } else {
        // With only AddRef and Release: release, and take the reference back when others remain.
        if (object->Release() == 0)
            return true;
        object->AddRef();
        return false;
    }
}

}  // namespace resource_cache_detail

template <class T>
class ResourceCache {
public:
    ResourceCache() = default;
    ~ResourceCache() { Clear(); }
    ResourceCache(const ResourceCache&) = delete;
    ResourceCache& operator=(const ResourceCache&) = delete;

    // The object stored under name, or null. No reference is added.
    T* Find(std::string_view name) const
    {
        auto it = entries.find(name);
        return it == entries.end() ? nullptr : it->second.object;
    }

    // Stores object under name, taking over one reference the caller already holds for the
    // cache. An object stored under the same name before is released. Null is ignored.
    template <class U>
    void Insert(std::string_view name, U* object)
    {
        static_assert(std::is_base_of_v<T, U>, "the cache holds objects of its own class only");
        if (!object)
            return;
        Entry entry{object, &ReleaseAs<U>, &ReleaseIfLastAs<U>};
        auto it = entries.find(name);
        if (it == entries.end()) {
            entries.emplace(std::string(name), entry);
            return;
        }
        Entry previous = it->second;
        it->second = entry;
        previous.release(previous.object);
    }

    // Registers object under name with a reference of the cache's own: the object registered
    // before under the name is released, and a null object only removes the name. Registering
    // the same object again leaves its count as it was.
    template <class U>
    void Assign(std::string_view name, U* object)
    {
        if (object)
            object->AddRef();  // before the release below, which may drop the same object
        Remove(name);
        Insert(name, object);
    }

    // Releases and forgets the object under name; false when there was none.
    bool Remove(std::string_view name)
    {
        auto it = entries.find(name);
        if (it == entries.end())
            return false;
        Entry entry = it->second;
        entries.erase(it);
        entry.release(entry.object);
        return true;
    }

    // Releases and forgets every object that nobody but the cache holds. Returns how many.
    int Sweep()
    {
        int freed = 0;
        for (auto it = entries.begin(); it != entries.end();) {
            if (it->second.releaseIfLast(it->second.object)) {
                it = entries.erase(it);
                ++freed;
            } else {
                ++it;
            }
        }
        return freed;
    }

    // Releases every object and empties the cache.
    void Clear()
    {
        while (!entries.empty()) {
            Entry entry = entries.begin()->second;
            entries.erase(entries.begin());
            entry.release(entry.object);
        }
    }

    std::size_t Size() const { return entries.size(); }

private:
    struct Entry {
        T* object;
        void (*release)(T*);
        bool (*releaseIfLast)(T*);
    };

    template <class U>
    static void ReleaseAs(T* object)
    {
        static_cast<U*>(object)->Release();
    }
    template <class U>
    static bool ReleaseIfLastAs(T* object)
    {
        return resource_cache_detail::ReleaseIfLast(static_cast<U*>(object));
    }

    std::map<std::string, Entry, std::less<>> entries;
};

template <class T>
class ResourceSlot {
public:
    ResourceSlot() = default;
    ~ResourceSlot() { Reset(); }
    ResourceSlot(const ResourceSlot&) = delete;
    ResourceSlot& operator=(const ResourceSlot&) = delete;

    T* Get() const { return object; }

    // Holds object with a reference of the slot's own (null allowed) and releases the one held before.
    template <class U>
    void Set(U* newObject)
    {
        static_assert(std::is_base_of_v<T, U>, "the slot holds objects of its own class only");
        if (newObject)
            newObject->AddRef();
        Reset();
        object = newObject;
        release = newObject ? &ReleaseAs<U> : nullptr;
    }

    // Releases the held object, if any.
    void Reset()
    {
        T* held = object;
        void (*releaseHeld)(T*) = release;
        object = nullptr;
        release = nullptr;
        if (held)
            releaseHeld(held);
    }

private:
    template <class U>
    static void ReleaseAs(T* held)
    {
        static_cast<U*>(held)->Release();
    }

    T* object = nullptr;
    void (*release)(T*) = nullptr;
};
