#pragma once
// DataNode: a node of the text trees in which the game keeps all of its data.
//
// A node is a name and an ordered list of children; there are no typed values. A number, a word
// or a text is simply the name of a node, and by convention a key's value is its first child:
// the line "speed 120" is a node speed with one child 120, and speed's value is "120".
//
// Trees are read from and written to the .g text format (ParseBuffer, LoadFile, SaveFile) and
// queried by dotted paths from any node (Find, GetInt, ...):
//     "a.b"      the first b under the first a     "a[1]"   the second child named a
//     "a.[2]"    the third child of a, any name    "a[]"    every child named a (FindAll)
//     "'x.y'.z"  quotes around a name holding "."  ""       the start node itself (FindPath)
//
// Ownership: a node owns its children and its meta node (the "#?" block of a document root);
// destroying a node destroys its subtree. Nodes are allocated one by one with new. Operations
// that unlink a node (RemoveChild, RemoveChildNamed, ReplaceWith) hand it to the caller.
// No operation locks: a tree is used by one thread at a time.
//
//     DataNode doc("settings");
//     if (doc.LoadFile("save/player.g")) { int laps = doc.GetInt("race.laps", 3); ... }
//     doc.SetInt("laps", 5);
//     doc.SaveFile("save/player.g");
//
// The data root mirroring "Resource/Data" is in core/DataRoot.h.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Deepest a parsed node may stand below its document root. Every walk over a tree recurses by
// depth, so the parser refuses deeper input ("nesting too deep") instead of building it.
constexpr int kMaxDataDepth = 1024;

// What DataNode::LoadFile found wrong with a file's text.
struct DataTextReport {
    bool damaged = false;  // a parse error, or the text ended early at a 0x00 or 0xFF byte
    int line = 0;          // line of the first problem
    std::string problem;   // the first parse error's message, or the early end; empty when sound
};

class DataNode {
public:
    explicit DataNode(const char* name = "");
    explicit DataNode(std::string_view name);
    ~DataNode();
    DataNode(const DataNode&) = delete;
    DataNode& operator=(const DataNode&) = delete;

    // Constructs a node in storage (the global data root lives in static storage).
    static DataNode* ConstructRoot(void* storage, const char* name);

    // Nodes come from per-thread pools of fixed-size blocks: a million-node document allocates
    // in a few hundred steps and lies in memory in the order it was read. Freed nodes are kept
    // for reuse by the thread that frees them; the pools are never given back.
    static void* operator new(std::size_t size);
    static void operator delete(void* node, std::size_t size) noexcept;
    static void* operator new(std::size_t, void* storage) noexcept { return storage; }
    static void operator delete(void*, void*) noexcept {}

    // Deletes every child with its subtree, and the meta node; keeps the name and comments.
    void ClearChildren();

    // --- Reading the structure ---------------------------------------------------------
    const char* Name() const { return name.c_str(); }
    const std::string& NameString() const { return name; }
    DataNode* FirstChild() const { return firstChild; }
    DataNode* LastChild() const { return firstChild ? firstChild->prev : nullptr; }
    DataNode* Next() const { return next; }
    DataNode* Prev() const { return IsFirstChild() ? nullptr : prev; }
    DataNode* Parent() const { return parent; }
    DataNode* GetMeta() const { return Extra() ? Extra()->meta : nullptr; }
    // Number of direct children (walks the list).
    int ChildCount() const;
    // 0-based position among the siblings; -1 for null.
    static int SiblingIndex(const DataNode* node);
    // The n-th child, 0-based, or null.
    DataNode* ChildAt(int n) const;
    // The name of the n-th child, or defaultName.
    const char* ChildName(int n, const char* defaultName) const;
    // The node's value: the name of its first child, or defaultValue for a leaf.
    const char* Value(const char* defaultValue = nullptr) const;
    // Appends every direct child, in order (the vector is not cleared).
    void GetChildren(std::vector<DataNode*>& children) const;
    // The first direct child whose name is exactly name (case-sensitive), or null.
    DataNode* FindChild(const char* name) const;
    DataNode* FindChild(std::string_view name) const;
    // The nearest sibling after / before this node with that name, or null.
    DataNode* FindNextSibling(const char* name) const;
    DataNode* FindPrevSibling(const char* name) const;

    // Comment lines that stood before the node, each from its "#" and ended by "\n"; empty when none.
    const std::string& LeadingComment() const { return Extra() ? Extra()->leading : kNoComment; }
    // The comment after the node on its line, from its "#", no line end; empty when none.
    const std::string& TrailingComment() const { return Extra() ? Extra()->trailing : kNoComment; }
    // True when the node began an indented line of the text it was parsed from.
    bool OwnLine() const { return (extraAndFlags & kOwnLineFlag) != 0; }

    // --- Changing the structure --------------------------------------------------------
    // Links a node as the last child (constant time). A node that still has a parent is
    // unlinked from it first.
    void AppendChild(DataNode* node);
    // Unlinks a direct child and returns it; null (nothing changes) when it is not a child.
    DataNode* RemoveChild(DataNode* node);
    // Unlinks the first child of that name and returns it; null when there is none.
    DataNode* RemoveChildNamed(const char* name);
    // Puts the detached node other in this node's place among its parent's children and returns
    // this node, now detached; null when other is this node or this node has no parent.
    DataNode* ReplaceWith(DataNode* other);
    // FindChild; when there is none and create is true, a new child of that name is appended.
    DataNode* FindOrCreateChild(const char* name, bool create);
    // Replaces (and deletes) the meta node.
    void SetMeta(DataNode* node);
    void SetName(std::string_view text);
    // Replaces the leading comment (lines from "#", each ended by "\n").
    void SetComment(std::string_view text);
    void SetTrailingComment(std::string_view text);
    // A detached copy of the names and structure: no comments, no meta node.
    DataNode* Clone() const;

    // Setting a key's value: the first child named key (appended when missing) gets one child,
    // the value, in place of whatever it held; the key keeps its comments and position.
    void SetValue(const char* key, DataNode* valueNode);  // takes ownership of valueNode
    void SetInt(const char* key, int value);              // "%d"
    void SetFloat(const char* key, float value);          // "%g"
    void SetString(const char* key, const char* text);
    void SetBool(const char* key, bool value);            // "true" or "false"

    // --- Paths -------------------------------------------------------------------------
    // The node the path selects, or null; the empty path selects this node.
    DataNode* FindPath(const char* path) const;
    // Null for a null or empty path, else FindPath: the usual entry point.
    DataNode* Find(const char* path) const;
    // Formats the path into 256 bytes; null when empty, else FindPath.
    DataNode* FindPathf(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    // Every node the path selects ("a[]" selects all children named a; what follows is ignored).
    std::vector<DataNode*> FindAll(const char* path) const;
    // The first child of the node at the path, or null.
    DataNode* FindFirstChildAt(const char* path) const;
    // As FindPath, but "name[]" followed by more path tries each node of that name in turn and
    // gives the first node the rest of the path selects.
    DataNode* FindPathStrict(const char* path) const;
    // The node's path from the children of its topmost ancestor down; FindPath from that
    // ancestor gives the node back.
    std::string PathName() const;
    // The node's own component of that path: its name (quoted with ' when it holds a "."),
    // followed by "[k]" when k earlier siblings have the same name.
    std::string PathComponent() const;

    // Typed getters: the value (first child's name) of the node at the path, or the default
    // when the node or its value is missing.
    int GetInt(const char* path, int defaultValue) const;                            // atol
    float GetFloat(const char* path, float defaultValue) const;                      // atof
    const char* GetString(const char* path, const char* defaultValue) const;         // owned by the tree
    bool GetBool(const char* path, bool defaultValue) const;  // "true"/"yes" in any case; else false

    // --- The .g text format ------------------------------------------------------------
    // Each replaces the children (and the meta node) with the parsed text; the node is the
    // document root. False when a parse error was reported; the tree then holds what was read.
    // Errors are logged with the node's name and the line (core/DataLexer.h).
    // Text held in memory: at most length bytes, up to a zero byte; a byte-order mark is skipped;
    // a scramble tag is not recognised here.
    bool ParseBuffer(const char* text, std::size_t length);
    bool ParseText(const char* text);
    // The same, and report tells what was wrong (as LoadFile's below); nothing is logged, for
    // callers that say in their own line what was wrong (text a user typed, say).
    bool ParseBuffer(const char* text, std::size_t length, DataTextReport* report);
    bool ParseText(const char* text, DataTextReport* report);
    bool ParseTextf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Names the node fileName, maps the file, undoes the scramble when the "ecd" tag is there and
    // parses. False when the file cannot be mapped (the children are then untouched) or on error.
    bool LoadFile(const char* fileName);
    // The same, and report tells whether the text was damaged: a parse error, or a text that
    // ended early at a zero or 0xFF byte (which LoadFile alone lets pass). For the callers that
    // keep a player's own file and must not take a damaged one for a sound one; they say what
    // was wrong in their own line, so the parse itself logs nothing.
    bool LoadFile(const char* fileName, DataTextReport* report);
    bool Load(const char* fileName) { return LoadFile(fileName); }
    // Writes the tree (scrambled on request) through "<fileName>.tmp", renamed over the file
    // once complete; false (logged) leaves the previous file as it was.
    bool SaveFile(const char* fileName, bool scramble = false) const;

    // --- Data directories (core/DataRoot.h) ---------------------------------------------
    // Deletes the children and fills the node from the directory named by the node's name.
    void LoadDirectory();
    // Appends to node one child per subdirectory (not beginning with ".") and per ".g" file.
    static void LoadDirectoryTree(DataNode* node, const char* directory);
    // The node of a data file given by its path ("Resource/Data/car/x.g", "../Asset/Data/car/x.g").
    DataNode* FindFileNode(const char* filePath) const;
    // Re-reads one data file from the source asset directory "../Asset/Data/" into its node.
    void ReloadFile(const char* relativePath);
    // The development switch for re-reading source data; false unless a tool turns it on.
    static bool IsDataReloadEnabled();
    static void SetDataReloadEnabled(bool enabled);

private:
    friend class DataLexer;

    // What few nodes have: comments, or the meta block of a document root. Made at the first
    // comment or meta block, kept out of the node so that the tens of thousands of nodes of the
    // data tree stay small.
    struct Extras {
        DataNode* meta = nullptr;  // the "#?" block of a document root, owned
        std::string leading;
        std::string trailing;
    };
    static const std::string kNoComment;
    static constexpr std::uintptr_t kOwnLineFlag = 1;  // in extraAndFlags, beside the pointer

    DataNode(const char* name, std::size_t length) : name(name, length) {}
    Extras* Extra() const { return reinterpret_cast<Extras*>(extraAndFlags & ~kOwnLineFlag); }
    Extras& EditExtras();
    void SetOwnLine(bool own) { extraAndFlags = own ? extraAndFlags | kOwnLineFlag : extraAndFlags & ~kOwnLineFlag; }
    // Takes the meta node out of the node without deleting it (null when there is none).
    DataNode* DetachMeta();
    // Whether the node heads its parent's children (its prev then links to the last of them).
    bool IsFirstChild() const { return parent && parent->firstChild == this; }
    static void Unlink(DataNode* node);

    std::string name;                 // token text, bytes as read (UTF-8)
    DataNode* firstChild = nullptr;   // children, linked by next and ended by null
    DataNode* next = nullptr;
    DataNode* prev = nullptr;         // the sibling before; the first child's is the last child,
                                      // so that appending takes constant time
    DataNode* parent = nullptr;       // null for a root or a detached node
    std::uintptr_t extraAndFlags = 0; // Extras* (owned, null while there is nothing to keep) and
                                      // kOwnLineFlag: the node began an indented line of its text
};

// The node and its subtree on one line: name, " child" for one child, "(a, b)" for several.
std::string FormatNodeInline(const DataNode* node);
// The inline forms of the node's children joined by ", ".
std::string JoinChildrenText(const DataNode* node);
// The bytes SaveFile writes for the document rooted at root (before any scrambling).
std::string FormatDocument(const DataNode* root);
// The same into text, replacing what it held; text keeps its memory for the next document
// (core/DataText.h).
class DataText;
void FormatDocument(const DataNode* root, DataText& text);
