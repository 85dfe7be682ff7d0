// ParseBuffer of arbitrary bytes, then the writer and the path resolver over the result.
//
// Whatever the input, parsing ends without a crash, a hang or a sanitizer report. When it
// succeeds, the written text parses again to the same tree (names and structure); the property
// is checked where the format can hold the tree: no name with an empty line inside it (an empty
// line inside parentheses reads as one line break) and no nesting near the depth bounds.

#include "core/DataNode.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Describe(const DataNode* node, std::string& out, int depth, int& deepest, bool& blankLineInName)
{
    if (depth > deepest)
        deepest = depth;
    for (const DataNode* c = node->FirstChild(); c; c = c->Next()) {
        out += c->NameString();
        out += '\x01';
        if (c->NameString().find("\n\n") != std::string::npos)
            blankLineInName = true;
        Describe(c, out, depth + 1, deepest, blankLineInName);
        out += '\x02';
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    DataNode doc("fuzz");
    bool ok = doc.ParseBuffer(text, size);

    // Paths: the first bytes of the input (up to a zero byte) as a path into the tree.
    std::string path(text, size < 300 ? size : 300);
    path = path.c_str();
    doc.FindPath(path.c_str());
    doc.FindAll(path.c_str());
    doc.FindPathStrict(path.c_str());
    doc.GetInt(path.c_str(), 0);
    if (DataNode* first = doc.FirstChild())
        first->PathName();

    std::string written = FormatDocument(&doc);
    FormatNodeInline(&doc);

    std::string before;
    int deepest = 0;
    bool blankLineInName = false;
    Describe(&doc, before, 0, deepest, blankLineInName);
    if (doc.GetMeta())
        Describe(doc.GetMeta(), before, 0, deepest, blankLineInName);

    DataNode again("again");
    bool okAgain = again.ParseBuffer(written.data(), written.size());
    if (ok && !blankLineInName && deepest < 100) {
        std::string after;
        int unused = 0;
        bool unusedFlag = false;
        Describe(&again, after, 0, unused, unusedFlag);
        if (again.GetMeta())
            Describe(again.GetMeta(), after, 0, unused, unusedFlag);
        if (!okAgain || after != before) {
            std::fprintf(stderr, "written text does not read back as the same tree\n");
            std::abort();
        }
    }
    return 0;
}
