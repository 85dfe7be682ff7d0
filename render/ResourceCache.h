#pragma once
// ResourceCache: a name-keyed map of reference-counted objects that holds one reference of each.
//
// The render device keeps its textures, registered textures, materials and nodes in these. T is
// a reference-counted class (RefObject: AddRef, Release, RefCount).
//
//     cache.Insert("Texture/road.tex", texture);   // the cache takes over one reference
//     if (Texture* t = cache.Find("Texture/road.tex")) ...;
//     cache.Sweep();                               // frees what only the cache still holds

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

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
        return it == entries.end() ? nullptr : it->second;
    }

    // Stores object under name, taking over one reference the caller already holds for the
    // cache. An object stored under the same name before is released. Null is ignored.
    void Insert(std::string_view name, T* object)
    {
        if (!object)
            return;
        auto it = entries.find(name);
        if (it == entries.end()) {
            entries.emplace(std::string(name), object);
            return;
        }
        T* previous = it->second;
        it->second = object;
        previous->Release();
    }

    // Registers object under name with a reference of the cache's own: the object registered
    // before under the name is released, and a null object only removes the name. Registering
    // the same object again leaves its count as it was.
    void Assign(std::string_view name, T* object)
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
        T* object = it->second;
        entries.erase(it);
        object->Release();
        return true;
    }

    // Releases and forgets every object that nobody but the cache holds. Returns how many.
    int Sweep()
    {
        int freed = 0;
        for (auto it = entries.begin(); it != entries.end();) {
            if (it->second->RefCount() == 1) {
                T* object = it->second;
                it = entries.erase(it);
                object->Release();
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
            T* object = entries.begin()->second;
            entries.erase(entries.begin());
            object->Release();
        }
    }

    std::size_t Size() const { return entries.size(); }

private:
    std::map<std::string, T*, std::less<>> entries;
};
