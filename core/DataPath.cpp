// Dotted paths over data trees: look-up, typed getters and the reverse, naming a node by its path.

#include "core/DataNode.h"

#include "core/Text.h"

#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

constexpr std::size_t kMaxPathToken = 255;  // bytes a path component keeps
constexpr std::size_t kFormattedPathSize = 256;

enum class TokenKind {
    Separator,  // "."
    Name,       // a name, quoted name or braced component
    Index,      // "[digits]" or "[]"; text holds what stood between the brackets
    Invalid,    // a byte that can neither start nor continue a component
};

struct PathToken {
    TokenKind kind = TokenKind::Invalid;
    std::string_view text;  // points into the path; at most kMaxPathToken bytes
};

// Tells which bytes may stand inside an unquoted name. The zero byte is excluded so that the scan
// in NextPathToken stops at the end of the path. An apostrophe is allowed, because it opens a
// quoted name only as the first byte of a component.
bool IsPathNameByte(unsigned char c)
{
    switch (c) {
    case 0: case '\t': case ' ': case '"': case '(': case ')': case ',': case '.': case ';':
    case '[': case ']': case '{': case '}':
        return false;
    default:
        return true;
    }
}

// A longer component is shortened, not refused: a name of 300 bytes is looked up by its first 255.
std::string_view Cut(const char* begin, const char* end)
{
    std::size_t length = static_cast<std::size_t>(end - begin);
    return std::string_view(begin, length < kMaxPathToken ? length : kMaxPathToken);
}

// Reads the next component of path into token; returns the rest, or null when the path is used up.
const char* NextPathToken(const char* path, PathToken& token)
{
    if (!path || !*path)
        return nullptr;
    char c = *path;
    if (c == '\'' || c == '"') {
        // A quote that is never closed takes the rest of the path as its name; end is then the
        // terminator, so the next call returns null. Dots between quotes belong to the name:
        // 'a.b'.c gives a.b, a separator and c.
        const char* close = std::strchr(path + 1, c);
        const char* end = close ? close : path + std::strlen(path);
        token = {TokenKind::Name, Cut(path + 1, end)};
        return close ? close + 1 : end;
    }
    if (c == '.') {
        token = {TokenKind::Separator, std::string_view(path, 1)};
        return path + 1;
    }
    if (c == '[') {
        const char* close = std::strchr(path + 1, ']');
        const char* end = close ? close : path + std::strlen(path);
        token = {TokenKind::Index, Cut(path + 1, end)};
        return close ? close + 1 : end;
    }
    if (c == '{') {
        // Names the child "{" followed by the braced bytes; the closing brace is not part of it.
        const char* close = std::strchr(path + 1, '}');
        const char* end = close ? close : path + std::strlen(path);
        token = {TokenKind::Name, Cut(path, end)};
        return close ? close + 1 : end;
    }
    const char* end = path;
    while (IsPathNameByte(static_cast<unsigned char>(*end)))
        ++end;
    if (end == path) {
        token = {TokenKind::Invalid, {}};
        return path + 1;
    }
    token = {TokenKind::Name, Cut(path, end)};
    return end;
}

// Digits only ("" for "[]"); the value saturates, so a huge index simply selects nothing.
bool ParseIndex(std::string_view text, int& value)
{
    long long n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + (c - '0');
        // Capping after each digit keeps the next step in range: INT_MAX * 10 + 9 still fits a
        // long long.
        if (n > INT_MAX)
            n = INT_MAX;
    }
    value = static_cast<int>(n);
    return true;
}

struct Resolution {
    std::vector<DataNode*>* all = nullptr;  // FindAll: every selected node is appended
    bool strict = false;                    // FindPathStrict: "name[]" tries each node of that name
};

// Walks the path token by token from start and returns the node it ends on, or null once a step
// finds nothing. An empty path selects start itself. A name token sets parent and lastName
// together, so that an index after it can count the siblings of that name; while lastName is
// empty, an index counts the children of current instead.
DataNode* Resolve(DataNode* start, const char* path, const Resolution& how)
{
    DataNode* current = start;
    DataNode* parent = nullptr;
    std::string_view lastName;
    PathToken token;
    const char* rest = path;
    while ((rest = NextPathToken(path, token)) != nullptr) {
        path = rest;
        switch (token.kind) {
        case TokenKind::Invalid:
            return nullptr;
        case TokenKind::Separator:
            // After a dot an index no longer belongs to the name before it: a[1] is the second
            // child named a, while a.[1] goes by position among the children of a. Repeated dots
            // change nothing, so a..b finds the same node as a.b.
            lastName = {};
            break;
        case TokenKind::Name:
            parent = current;
            current = current->FindChild(token.text);
            if (!current)
                return nullptr;
            lastName = token.text;
            break;
        case TokenKind::Index: {
            int n = 0;
            if (!ParseIndex(token.text, n))
                return nullptr;
            const bool everyOne = token.text.empty();
            if (lastName.empty()) {
                // An index of its own: the n-th child by position, whatever its name.
                if (everyOne)
                    return nullptr;
                current = current->ChildAt(n);
                if (!current)
                    return nullptr;
                break;
            }
            if (!parent)
                return nullptr;
            if (everyOne) {
                // For item[].id each child named item is tried in order with the remaining path
                // id, and the first that leads to a node wins. The recursion stays strict, so a
                // later [] is tried in the same way.
                if (how.strict) {
                    const char* after = path;
                    if (*after == '.')
                        ++after;
                    for (DataNode* c = parent->FirstChild(); c; c = c->Next()) {
                        if (c->NameString() != lastName)
                            continue;
                        if (!*after)
                            return c;
                        if (DataNode* found = Resolve(c, after, Resolution{nullptr, true}))
                            return found;
                    }
                    return nullptr;
                }
                // Without strict, [] ends the walk and the rest of the path is not read. FindAll
                // collects its nodes here and returns before the push at the end, so none is added
                // twice.
                DataNode* first = nullptr;
                for (DataNode* c = parent->FirstChild(); c; c = c->Next()) {
                    if (c->NameString() != lastName)
                        continue;
                    if (!first)
                        first = c;
                    if (how.all)
                        how.all->push_back(c);
                }
                return first;
            }
            DataNode* match = nullptr;
            for (DataNode* c = parent->FirstChild(); c; c = c->Next()) {
                // The && keeps n from being counted down on siblings of another name. For item[2]
                // the test sees 2, 1 and 0, so the third item matches.
                if (c->NameString() == lastName && n-- == 0) {
                    match = c;
                    break;
                }
            }
            if (!match)
                return nullptr;
            current = match;
            // With the name cleared, a second index goes one level down: item[1][0] selects among
            // the children of the second item.
            lastName = {};
            break;
        }
        }
    }
    if (how.all)
        how.all->push_back(current);
    return current;
}

}  // namespace

DataNode* DataNode::FindPath(const char* path) const
{
    return Resolve(const_cast<DataNode*>(this), path ? path : "", Resolution{});
}

DataNode* DataNode::Find(const char* path) const
{
    // FindPath answers an empty path with this node itself; here it selects nothing.
    if (!path || !*path)
        return nullptr;
    return FindPath(path);
}

DataNode* DataNode::FindPathf(const char* format, ...) const
{
    char path[kFormattedPathSize];
    va_list args;
    va_start(args, format);
    SafeVsnprintf(path, sizeof path, format, args);
    va_end(args);
    if (!path[0])
        return nullptr;
    return FindPath(path);
}

std::vector<DataNode*> DataNode::FindAll(const char* path) const
{
    std::vector<DataNode*> all;
    Resolve(const_cast<DataNode*>(this), path ? path : "", Resolution{&all, false});
    return all;
}

DataNode* DataNode::FindFirstChildAt(const char* path) const
{
    DataNode* node = FindPath(path);
    return node ? node->FirstChild() : nullptr;
}

DataNode* DataNode::FindPathStrict(const char* path) const
{
    return Resolve(const_cast<DataNode*>(this), path ? path : "", Resolution{nullptr, true});
}

std::string DataNode::PathComponent() const
{
    std::string component;
    // A dot inside the name would be read as a separator, so such a name is quoted for
    // NextPathToken to take it whole.
    if (name.find('.') != std::string::npos) {
        component.reserve(name.size() + 2);
        component += '\'';
        component += name;
        component += '\'';
    } else {
        component = name;
    }
    int earlier = 0;
    // The index is the number of earlier siblings with the same name, which is what Resolve counts
    // down: the third item becomes item[2], the first stays item.
    for (const DataNode* s = Prev(); s; s = s->Prev()) {
        if (s->name == name)
            ++earlier;
    }
    if (earlier > 0) {
        char index[16];
        SafeSnprintf(index, sizeof index, "[%d]", earlier);
        component += index;
    }
    return component;
}

std::string DataNode::PathName() const
{
    // The topmost ancestor is not part of the path.
    std::vector<const DataNode*> chain;
    for (const DataNode* n = this; n; n = n->parent) {
        // The test n != this keeps a node without a parent in its own path, so the path of the
        // root is its own component.
        if (n != this && !n->parent)
            break;
        chain.push_back(n);
    }
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (it != chain.rbegin())
            path += '.';
        path += (*it)->PathComponent();
    }
    return path;
}

int DataNode::GetInt(const char* path, int defaultValue) const
{
    DataNode* node = FindPath(path);
    // The value of a node is the name of its first child. The default covers only a missing node
    // or one without children: text that does not start with a number reads as 0.
    if (!node || !node->firstChild)
        return defaultValue;
    return static_cast<int>(std::atol(node->firstChild->Name()));
}

float DataNode::GetFloat(const char* path, float defaultValue) const
{
    DataNode* node = FindPath(path);
    if (!node || !node->firstChild)
        return defaultValue;
    return static_cast<float>(std::atof(node->firstChild->Name()));
}

const char* DataNode::GetString(const char* path, const char* defaultValue) const
{
    DataNode* node = FindPath(path);
    if (!node || !node->firstChild)
        return defaultValue;
    return node->firstChild->Name();
}

bool DataNode::GetBool(const char* path, bool defaultValue) const
{
    DataNode* node = FindPath(path);
    if (!node || !node->firstChild)
        return defaultValue;
    const char* value = node->firstChild->Name();
    // Case does not matter; other text, such as 1, reads as false and not as the default.
    return ::strcasecmp(value, "true") == 0 || ::strcasecmp(value, "yes") == 0;
}
