// The reference-holding pointer: every assignment leaves exactly the references it should.
#include "core/RefPtr.h"

#include "core/RefObject.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// A reference-counted object that notes its own deletion.
class Counted : public RefObject {
public:
    // The new object starts with one reference, which belongs to whoever created it.
    Counted(std::vector<std::string>* deleted, std::string name) : deleted(deleted), name(std::move(name)) {}
    ~Counted() override { deleted->push_back(name); }

private:
    // Not owned. The destructor writes through it, so the vector must outlive the object; the
    // tests declare it first.
    std::vector<std::string>* deleted;
    std::string name;
};

TEST(RefPtrTest, HoldsOneReferenceOfItsOwn)
{
    std::vector<std::string> deleted;
    Counted* first = new Counted(&deleted, "first");
    Counted* second = new Counted(&deleted, "second");
    {
        RefPtr<Counted> slot;
        slot = first;
        // One reference is the creator's and one is the slot's.
        EXPECT_EQ(first->RefCount(), 2);
        slot = first;  // the same again
        EXPECT_EQ(first->RefCount(), 2);
        slot = second;
        EXPECT_EQ(first->RefCount(), 1);
        EXPECT_EQ(slot.Get(), second);
        slot = nullptr;
        EXPECT_EQ(second->RefCount(), 1);
        // Left in the slot so that the end of the scope has a reference to give back.
        slot = second;
    }
    EXPECT_EQ(second->RefCount(), 1);
    first->Release();
    second->Release();
    EXPECT_EQ(deleted.size(), 2u);
}

TEST(RefPtrTest, CopiesHoldTheirOwnReferenceAndMovesHandTheirsOver)
{
    std::vector<std::string> deleted;
    // Adopt takes over the creator's reference without adding one, so this test never calls
    // Release itself.
    RefPtr<Counted> held = RefPtr<Counted>::Adopt(new Counted(&deleted, "held"));
    Counted* object = held.Get();
    EXPECT_EQ(object->RefCount(), 1);  // adopted: the creator's reference
    {
        RefPtr<Counted> copy = held;
        EXPECT_EQ(object->RefCount(), 2);
        RefPtr<Counted> moved = std::move(copy);
        // The move empties its source and leaves the count alone. At the end of the scope only
        // "assigned" has a reference to release.
        EXPECT_FALSE(copy);
        EXPECT_EQ(object->RefCount(), 2);
        RefPtr<Counted> assigned;
        assigned = std::move(moved);
        EXPECT_EQ(assigned.Get(), object);
        EXPECT_EQ(object->RefCount(), 2);
    }
    EXPECT_EQ(object->RefCount(), 1);

    // The object it holds alone, assigned again, survives the assignment.
    held = object;
    // Releasing the old pointer before taking the new reference would have brought the count from
    // 1 to 0 and deleted the object.
    ASSERT_TRUE(deleted.empty());
    // A second name for the same pointer, so the next assignment is from a RefPtr to itself and
    // not from a raw pointer.
    const RefPtr<Counted>& same = held;
    held = same;
    EXPECT_TRUE(deleted.empty());
    EXPECT_EQ(object->RefCount(), 1);
    held.Reset();
    EXPECT_EQ(deleted, (std::vector<std::string>{"held"}));
    held.Reset();  // nothing held: nothing happens
    EXPECT_EQ(held.Get(), nullptr);
}

}  // namespace
