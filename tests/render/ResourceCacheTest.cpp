/*
 * Checks which references ResourceCache takes, keeps and drops, using objects that write their
 * name to a vector when their count reaches zero. Insert takes over a reference the caller already
 * has, while Assign adds one of its own and the caller keeps theirs. Sweep frees the objects whose
 * only reference is the cache's, so caches whose objects hold one another are swept from holder to
 * held. Each test declares the vector before its caches, because a cache's destructor may delete
 * objects that still write to it.
 */
#include "render/ResourceCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A reference-counted object that notes its own deletion, with RefCount() as RefObject has it.
class Counted {
public:
    explicit Counted(std::vector<std::string>* deleted, std::string name = "")
        : deleted(deleted), name(std::move(name))
    {
    }
    // Virtual because Release deletes through a Counted pointer: a Holder must run its own
    // destructor too, or what it holds would keep a reference for good.
    virtual ~Counted() { deleted->push_back(name); }
    Counted* AddRef()
    {
        ++count;
        return this;
    }
    int Release()
    {
        // The new count goes into a local because the object, and count with it, is gone after
        // delete this.
        const int left = --count;
        if (left == 0)
            delete this;
        return left;
    }
    int RefCount() const { return count; }

private:
    // Starts at 1, the creator's reference, so a new object passed straight to Insert needs no
    // AddRef.
    int count = 1;
    std::vector<std::string>* deleted;
    std::string name;
};

class DerivedCounted : public Counted {
public:
    using Counted::Counted;
};

// A model: a node holds a material, the material holds a texture.
class Holder : public Counted {
public:
    Holder(std::vector<std::string>* deleted, std::string name, Counted* held) : Counted(deleted, std::move(name)), held(held)
    {
        held->AddRef();
    }
    // Runs before the base destructor notes the name. If this Release were the held object's last,
    // that object's name would come before the holder's.
    ~Holder() override { held->Release(); }
    Counted* held;
};

}  // namespace

TEST(ResourceCacheTest, RegisteringANameTwiceReleasesTheFirstObject)
{
    std::vector<std::string> deleted;
    ResourceCache<Counted> cache;
    Counted* first = new Counted(&deleted, "first");
    Counted* second = new Counted(&deleted, "second");
    cache.Assign("<screen>", first);
    EXPECT_EQ(first->RefCount(), 2);
    cache.Assign("<screen>", second);
    EXPECT_EQ(first->RefCount(), 1);
    EXPECT_EQ(cache.Find("<screen>"), second);
    first->Release();
    EXPECT_EQ(deleted, (std::vector<std::string>{"first"}));

    // The same object again keeps its count.
    cache.Assign("<screen>", second);
    EXPECT_EQ(second->RefCount(), 2);

    // Null only unregisters.
    cache.Assign("<screen>", nullptr);
    EXPECT_EQ(cache.Find("<screen>"), nullptr);
    EXPECT_EQ(cache.Size(), 0u);
    EXPECT_EQ(second->RefCount(), 1);
    second->Release();
}

TEST(ResourceCacheTest, AnObjectHeldOnlyByTheCacheSurvivesUntilTheSweep)
{
    std::vector<std::string> deleted;
    ResourceCache<Counted> cache;
    Counted* road = new Counted(&deleted, "road");
    road->AddRef();              // the cache's reference
    cache.Insert("Texture/road.tex", road);
    Counted* sky = new Counted(&deleted, "sky");
    sky->AddRef();
    cache.Insert("Texture/sky.tex", sky);

    road->Release();             // its last user is done: still cached
    EXPECT_EQ(cache.Find("Texture/road.tex"), road);
    EXPECT_TRUE(deleted.empty());

    EXPECT_EQ(cache.Sweep(), 1);  // the scene switch frees it; the sky is still in use
    EXPECT_EQ(deleted, (std::vector<std::string>{"road"}));
    EXPECT_EQ(cache.Find("Texture/road.tex"), nullptr);
    EXPECT_EQ(cache.Find("Texture/sky.tex"), sky);
    EXPECT_EQ(sky->RefCount(), 2);

    // The sky goes from 2 to 1, leaving the cache's reference as the last one for Clear to drop.
    sky->Release();
    cache.Clear();
    EXPECT_EQ(deleted.size(), 2u);
}

TEST(ResourceCacheTest, SweepingNodesThenMaterialsThenTexturesFreesAWholeModelAtOnce)
{
    std::vector<std::string> deleted;
    ResourceCache<Counted> nodes, materials, textures;
    Counted* texture = new Counted(&deleted, "texture");
    textures.Insert("t", texture);  // the cache takes the creator's reference
    Holder* material = new Holder(&deleted, "material", texture);
    materials.Insert("m", material);
    Holder* node = new Holder(&deleted, "node", material);
    nodes.Insert("n", node);

    // The counts start at node 1, material 2, texture 2. Freeing the node takes the material to 1,
    // and freeing the material takes the texture to 1. In the opposite order only the node would
    // go, since the others would still be at 2 when visited.
    nodes.Sweep();
    materials.Sweep();
    textures.Sweep();
    EXPECT_EQ(deleted, (std::vector<std::string>{"node", "material", "texture"}));
    EXPECT_EQ(nodes.Size() + materials.Size() + textures.Size(), 0u);
}

TEST(ResourceCacheTest, InsertingOverANameReleasesThePreviousObject)
{
    std::vector<std::string> deleted;
    ResourceCache<Counted> cache;
    cache.Insert("a", new Counted(&deleted, "old"));
    cache.Insert("a", new DerivedCounted(&deleted, "new"));
    EXPECT_EQ(deleted, (std::vector<std::string>{"old"}));
    EXPECT_TRUE(cache.Remove("a"));
    // The entry is already gone, so the second call reports false and releases nothing.
    EXPECT_FALSE(cache.Remove("a"));
    EXPECT_EQ(deleted, (std::vector<std::string>{"old", "new"}));
}

TEST(ResourceCacheTest, SweepLeavesTheCountOfAnObjectInUseAsItWas)
{
    std::vector<std::string> deleted;
    ResourceCache<Counted> cache;
    Counted* kept = new Counted(&deleted, "kept");
    kept->AddRef();
    cache.Insert("kept", kept);
    cache.Insert("unused", new Counted(&deleted, "unused"));
    EXPECT_EQ(cache.Sweep(), 1);
    EXPECT_EQ(deleted, (std::vector<std::string>{"unused"}));
    EXPECT_EQ(kept->RefCount(), 2);
    kept->Release();
}

TEST(ResourceCacheTest, DestroyingTheCacheReleasesWhatItHolds)
{
    std::vector<std::string> deleted;
    {
        ResourceCache<Counted> cache;
        cache.Insert("x", new Counted(&deleted, "x"));
    }
    EXPECT_EQ(deleted, (std::vector<std::string>{"x"}));
}
