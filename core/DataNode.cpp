#include "core/DataNode.h"

#include "core/Text.h"

#include <cstring>
#include <mutex>
#include <new>

namespace {

const std::string kNoComment;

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

thread_local NodePool t_pool;
#endif

}  // namespace

void* DataNode::operator new(std::size_t size)
{
#if DATA_NODE_POOL
    if (size == sizeof(DataNode)) {
        NodePool& pool = t_pool;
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
        freed->next = t_pool.free;
        t_pool.free = freed;
        return;
    }
#endif
    ::operator delete(node);
}

DataNode::DataNode(const char* name) : name_(name ? name : "") {}

DataNode::DataNode(std::string_view name) : name_(name) {}

DataNode::~DataNode()
{
    ClearChildren();
    delete comments_;
}

DataNode* DataNode::ConstructRoot(void* storage, const char* name)
{
    return new (storage) DataNode(name);
}

void DataNode::ClearChildren()
{
    DataNode* child = firstChild_;
    firstChild_ = nullptr;
    lastChild_ = nullptr;
    while (child) {
        DataNode* next = child->next_;
        child->parent_ = nullptr;
        delete child;
        child = next;
    }
    delete meta_;
    meta_ = nullptr;
}

int DataNode::ChildCount() const
{
    int count = 0;
    for (DataNode* c = firstChild_; c; c = c->next_)
        ++count;
    return count;
}

int DataNode::SiblingIndex(const DataNode* node)
{
    if (!node)
        return -1;
    int index = 0;
    for (DataNode* p = node->prev_; p; p = p->prev_)
        ++index;
    return index;
}

DataNode* DataNode::ChildAt(int n) const
{
    if (n < 0)
        return nullptr;
    DataNode* c = firstChild_;
    while (c && n-- > 0)
        c = c->next_;
    return c;
}

const char* DataNode::ChildName(int n, const char* defaultName) const
{
    DataNode* c = ChildAt(n);
    return c ? c->Name() : defaultName;
}

const char* DataNode::Value(const char* defaultValue) const
{
    return firstChild_ ? firstChild_->Name() : defaultValue;
}

void DataNode::GetChildren(std::vector<DataNode*>& children) const
{
    for (DataNode* c = firstChild_; c; c = c->next_)
        children.push_back(c);
}

DataNode* DataNode::FindChild(const char* name) const
{
    return name ? FindChild(std::string_view(name)) : nullptr;
}

DataNode* DataNode::FindChild(std::string_view name) const
{
    for (DataNode* c = firstChild_; c; c = c->next_) {
        if (c->name_ == name)
            return c;
    }
    return nullptr;
}

DataNode* DataNode::FindNextSibling(const char* name) const
{
    if (!name)
        return nullptr;
    for (DataNode* s = next_; s; s = s->next_) {
        if (s->name_ == name)
            return s;
    }
    return nullptr;
}

DataNode* DataNode::FindPrevSibling(const char* name) const
{
    if (!name)
        return nullptr;
    for (DataNode* s = prev_; s; s = s->prev_) {
        if (s->name_ == name)
            return s;
    }
    return nullptr;
}

const std::string& DataNode::LeadingComment() const
{
    return comments_ ? comments_->leading : kNoComment;
}

const std::string& DataNode::TrailingComment() const
{
    return comments_ ? comments_->trailing : kNoComment;
}

DataNode::Comments& DataNode::EditComments()
{
    if (!comments_)
        comments_ = new Comments();
    return *comments_;
}

void DataNode::Unlink(DataNode* node)
{
    DataNode* parent = node->parent_;
    if (node->prev_)
        node->prev_->next_ = node->next_;
    else if (parent)
        parent->firstChild_ = node->next_;
    if (node->next_)
        node->next_->prev_ = node->prev_;
    else if (parent)
        parent->lastChild_ = node->prev_;
    node->next_ = nullptr;
    node->prev_ = nullptr;
    node->parent_ = nullptr;
}

void DataNode::AppendChild(DataNode* node)
{
    if (!node || node == this)
        return;
    if (node->parent_)
        Unlink(node);
    node->parent_ = this;
    node->next_ = nullptr;
    node->prev_ = lastChild_;
    if (lastChild_)
        lastChild_->next_ = node;
    else
        firstChild_ = node;
    lastChild_ = node;
}

DataNode* DataNode::RemoveChild(DataNode* node)
{
    if (!node || node->parent_ != this)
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
    if (!other || other == this || !parent_)
        return nullptr;
    if (other->parent_)
        Unlink(other);
    DataNode* parent = parent_;
    other->parent_ = parent;
    other->prev_ = prev_;
    other->next_ = next_;
    if (prev_)
        prev_->next_ = other;
    else
        parent->firstChild_ = other;
    if (next_)
        next_->prev_ = other;
    else
        parent->lastChild_ = other;
    parent_ = nullptr;
    prev_ = nullptr;
    next_ = nullptr;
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
    if (node == meta_)
        return;
    delete meta_;
    meta_ = node;
}

void DataNode::SetName(std::string_view text)
{
    name_.assign(text.data(), text.size());
}

void DataNode::SetComment(std::string_view text)
{
    if (text.empty() && !comments_)
        return;
    EditComments().leading.assign(text.data(), text.size());
}

void DataNode::SetTrailingComment(std::string_view text)
{
    if (text.empty() && !comments_)
        return;
    EditComments().trailing.assign(text.data(), text.size());
}

DataNode* DataNode::Clone() const
{
    auto* copy = new DataNode(name_.data(), name_.size());
    for (DataNode* c = firstChild_; c; c = c->next_)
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
