#include "core/DataNode.h"

#include "core/Text.h"

#include <cstring>
#include <mutex>
#include <new>

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define DATA_NODE_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DATA_NODE_POOL 0
#endif
#endif
#ifndef DATA_NODE_POOL
// Sanitizer builds allocate each node from the system, so that use after free is caught.
#define DATA_NODE_POOL 1
#endif

// The data tree holds tens of thousands of nodes for the whole run: a name and five links, no more.
static_assert(sizeof(void*) != 8 || sizeof(DataNode) <= sizeof(std::string) + 5 * sizeof(void*));

#if DATA_NODE_POOL
constexpr std::size_t kNodesPerSlab = 1024;

struct FreeNode {
    FreeNode* next;
};

// Every slab ever made, so that they stay reachable when the thread that made them ends.
struct SlabRegistry {
    std::mutex mutex;
    std::vector<void*> slabs;
};

SlabRegistry& Slabs()
{
    static SlabRegistry* registry = new SlabRegistry();  // outlives every thread's nodes
    return *registry;
}

struct NodePool {
    FreeNode* free = nullptr;  // nodes freed on this thread
    char* next = nullptr;      // unused part of the current slab
    char* end = nullptr;
};

thread_local NodePool tNodePool;
#endif

}  // namespace

void* DataNode::operator new(std::size_t size)
{
#if DATA_NODE_POOL
    if (size == sizeof(DataNode)) {
        NodePool& pool = tNodePool;
        if (FreeNode* node = pool.free) {
            // The list runs through memory that left the cache long ago: fetch the next one
            // while this one is being filled.
            pool.free = node->next;
            if (pool.free)
                __builtin_prefetch(pool.free, 1);
            return node;
        }
        if (pool.next == pool.end) {
            char* slab = static_cast<char*>(::operator new(kNodesPerSlab * sizeof(DataNode)));
            SlabRegistry& registry = Slabs();
            std::lock_guard<std::mutex> guard(registry.mutex);
            registry.slabs.push_back(slab);
            pool.next = slab;
            pool.end = slab + kNodesPerSlab * sizeof(DataNode);
        }
        void* node = pool.next;
        pool.next += sizeof(DataNode);
        return node;
    }
#endif
    return ::operator new(size);
}

void DataNode::operator delete(void* node, [[maybe_unused]] std::size_t size) noexcept
{
    if (!node)
        return;
#if DATA_NODE_POOL
    if (size == sizeof(DataNode)) {
        auto* freed = static_cast<FreeNode*>(node);
        freed->next = tNodePool.free;
        tNodePool.free = freed;
        return;
    }
#endif
    ::operator delete(node);
}

DataNode::DataNode(const char* name) : name(name ? name : "") {}

DataNode::DataNode(std::string_view name) : name(name) {}

DataNode::~DataNode()
{
    ClearChildren();
    delete Extra();
}

DataNode* DataNode::ConstructRoot(void* storage, const char* name)
{
    return new (storage) DataNode(name);
}

void DataNode::ClearChildren()
{
    // The subtrees are freed in document order, a node before its children, without recursion:
    // the nodes still to free form one list through their sibling links, and a node's children
    // (then its meta node) take its place at the front of that list before it goes. Freed in
    // this order, the pool hands the nodes of a document read later back in the order of their
    // addresses, so reading the next document walks memory in sequence.
    DataNode* pending = firstChild;
    if (DataNode* meta = DetachMeta()) {
        meta->next = pending;
        pending = meta;
    }
    firstChild = nullptr;
    while (pending) {
        DataNode* node = pending;
        pending = node->next;
        if (DataNode* meta = node->DetachMeta()) {
            meta->next = pending;
            pending = meta;
        }
        if (node->firstChild) {
            node->firstChild->prev->next = pending;  // the last child
            pending = node->firstChild;
            node->firstChild = nullptr;
        }
        delete node;
    }
}

int DataNode::ChildCount() const
{
    int count = 0;
    for (DataNode* c = firstChild; c; c = c->next)
        ++count;
    return count;
}

int DataNode::SiblingIndex(const DataNode* node)
{
    if (!node)
        return -1;
    int index = 0;
    for (const DataNode* p = node->Prev(); p; p = p->Prev())
        ++index;
    return index;
}

DataNode* DataNode::ChildAt(int n) const
{
    if (n < 0)
        return nullptr;
    DataNode* c = firstChild;
    while (c && n-- > 0)
        c = c->next;
    return c;
}

const char* DataNode::ChildName(int n, const char* defaultName) const
{
    DataNode* c = ChildAt(n);
    return c ? c->Name() : defaultName;
}

const char* DataNode::Value(const char* defaultValue) const
{
    return firstChild ? firstChild->Name() : defaultValue;
}

void DataNode::GetChildren(std::vector<DataNode*>& children) const
{
    for (DataNode* c = firstChild; c; c = c->next)
        children.push_back(c);
}

DataNode* DataNode::FindChild(const char* name) const
{
    return name ? FindChild(std::string_view(name)) : nullptr;
}

DataNode* DataNode::FindChild(std::string_view name) const
{
    for (DataNode* c = firstChild; c; c = c->next) {
        if (c->name == name)
            return c;
    }
    return nullptr;
}

DataNode* DataNode::FindNextSibling(const char* name) const
{
    if (!name)
        return nullptr;
    for (DataNode* s = next; s; s = s->next) {
        if (s->name == name)
            return s;
    }
    return nullptr;
}

DataNode* DataNode::FindPrevSibling(const char* name) const
{
    if (!name)
        return nullptr;
    for (DataNode* s = Prev(); s; s = s->Prev()) {
        if (s->name == name)
            return s;
    }
    return nullptr;
}

const std::string DataNode::kNoComment;

DataNode::Extras& DataNode::EditExtras()
{
    if (!Extra())
        extraAndFlags |= reinterpret_cast<std::uintptr_t>(new Extras());
    return *Extra();
}

DataNode* DataNode::DetachMeta()
{
    Extras* extra = Extra();
    DataNode* meta = extra ? extra->meta : nullptr;
    if (meta)
        extra->meta = nullptr;
    return meta;
}

void DataNode::Unlink(DataNode* node)
{
    DataNode* parent = node->parent;
    if (parent) {
        DataNode* first = parent->firstChild;
        DataNode* last = first->prev;
        if (node == first) {
            parent->firstChild = node->next;
            if (node->next)
                node->next->prev = last;
        } else {
            node->prev->next = node->next;
            if (node->next)
                node->next->prev = node->prev;
            else
                first->prev = node->prev;  // the new last child
        }
    }
    node->next = nullptr;
    node->prev = nullptr;
    node->parent = nullptr;
}

void DataNode::AppendChild(DataNode* node)
{
    if (!node || node == this)
        return;
    if (node->parent)
        Unlink(node);
    node->parent = this;
    node->next = nullptr;
    if (firstChild) {
        node->prev = firstChild->prev;
        firstChild->prev->next = node;
        firstChild->prev = node;
    } else {
        node->prev = node;  // alone: the first child and the last
        firstChild = node;
    }
}

DataNode* DataNode::RemoveChild(DataNode* node)
{
    if (!node || node->parent != this)
        return nullptr;
    Unlink(node);
    return node;
}

DataNode* DataNode::RemoveChildNamed(const char* name)
{
    return RemoveChild(FindChild(name));
}

DataNode* DataNode::ReplaceWith(DataNode* other)
{
    if (!other || other == this || !parent)
        return nullptr;
    if (other->parent)
        Unlink(other);
    DataNode* oldParent = parent;
    DataNode* first = oldParent->firstChild;
    const bool wasFirst = first == this;
    const bool wasLast = first->prev == this;
    other->parent = oldParent;
    other->prev = wasFirst && wasLast ? other : prev;  // an only child: other is first and last
    other->next = next;
    if (wasFirst)
        oldParent->firstChild = other;
    else
        prev->next = other;
    if (wasLast)
        oldParent->firstChild->prev = other;
    else
        next->prev = other;
    parent = nullptr;
    prev = nullptr;
    next = nullptr;
    return this;
}

DataNode* DataNode::FindOrCreateChild(const char* name, bool create)
{
    DataNode* child = FindChild(name);
    if (!child && create && name) {
        child = new DataNode(name);
        AppendChild(child);
    }
    return child;
}

void DataNode::SetMeta(DataNode* node)
{
    if (node == GetMeta())
        return;
    delete DetachMeta();
    if (node)
        EditExtras().meta = node;
}

void DataNode::SetName(std::string_view text)
{
    name.assign(text.data(), text.size());
}

void DataNode::SetComment(std::string_view text)
{
    if (text.empty() && !Extra())
        return;
    EditExtras().leading.assign(text.data(), text.size());
}

void DataNode::SetTrailingComment(std::string_view text)
{
    if (text.empty() && !Extra())
        return;
    EditExtras().trailing.assign(text.data(), text.size());
}

DataNode* DataNode::Clone() const
{
    auto* copy = new DataNode(name.data(), name.size());
    for (DataNode* c = firstChild; c; c = c->next)
        copy->AppendChild(c->Clone());
    return copy;
}

void DataNode::SetValue(const char* key, DataNode* valueNode)
{
    DataNode* keyNode = FindChild(key);
    if (keyNode) {
        keyNode->ClearChildren();
    } else {
        keyNode = new DataNode(key);
        AppendChild(keyNode);
    }
    keyNode->AppendChild(valueNode);
}

void DataNode::SetInt(const char* key, int value)
{
    char text[16];
    SafeSnprintf(text, sizeof text, "%d", value);
    SetValue(key, new DataNode(text));
}

void DataNode::SetFloat(const char* key, float value)
{
    char text[16];
    SafeSnprintf(text, sizeof text, "%g", static_cast<double>(value));
    SetValue(key, new DataNode(text));
}

void DataNode::SetString(const char* key, const char* text)
{
    SetValue(key, new DataNode(text));
}

void DataNode::SetBool(const char* key, bool value)
{
    SetValue(key, new DataNode(value ? "true" : "false"));
}
