// The writer of the .g text format.
//
// Layout: CR LF line ends, no byte-order mark; the meta block first ("#?" and its items, then
// an empty line), then each top-level node, then the document's own comment. A node goes on one
// line ("name value", "name ( a, b, c )") when the whole line stays under 150 columns, nothing
// in it carries a comment and its children did not stand on their own lines in the text it was
// read from; otherwise its name stands alone (with its trailing comment) and each child follows
// on its own line, indented 4 blanks deeper.

#include "core/DataNode.h"

#include "core/DataLexer.h"
#include "core/DataScramble.h"
#include "core/SafeFile.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

namespace {

// The output under construction. It grows with realloc, which moves large blocks by remapping
// them: a 20 MB document costs no copies and no fresh pages each time it doubles.
class TextBuffer {
public:
    TextBuffer() = default;
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;
    ~TextBuffer() { std::free(bytes); }

    std::size_t size() const { return used; }
    // True while nothing of the document is written yet (a scramble tag may stand before it).
    bool AtDocumentStart() const { return used == documentStart; }

    std::size_t documentStart = 0;  // where the document's own bytes begin
    const char* data() const { return bytes; }
    char* data() { return bytes; }
    std::string ToString() const { return used ? std::string(bytes, used) : std::string(); }
    // Cuts the text back to n bytes (n <= size()).
    void resize(std::size_t n) { used = n; }

    TextBuffer& operator+=(char c)
    {
        Reserve(1);
        bytes[used++] = c;
        return *this;
    }
    TextBuffer& operator+=(std::string_view text)
    {
        if (text.empty())
            return *this;
        Reserve(text.size());
        std::memcpy(bytes + used, text.data(), text.size());
        used += text.size();
        return *this;
    }
    void append(std::size_t count, char c)
    {
        if (count == 0)
            return;
        Reserve(count);
        std::memset(bytes + used, c, count);
        used += count;
    }

private:
    void Reserve(std::size_t more)
    {
        if (used + more <= capacity)
            return;
        std::size_t larger = capacity ? capacity * 2 : 4096;
        while (larger < used + more)
            larger *= 2;
        void* grown = std::realloc(bytes, larger);
        if (!grown)
            throw std::bad_alloc();
        bytes = static_cast<char*>(grown);
        capacity = larger;
    }

    char* bytes = nullptr;      // realloc'd
    std::size_t used = 0;       // bytes of text
    std::size_t capacity = 0;   // bytes allocated
};

constexpr std::size_t kOneLineLimit = 150;  // a one-line node's line is shorter than this
constexpr int kIndentWidth = 4;
// The deepest writer depth whose lines still read back at their own level: level 0 is the
// document root and top-level nodes stand at level 1. Deeper subtrees are written inline.
constexpr int kDeepestLineDepth = DataLexer::kMaxLevels - 2;

std::string_view TokenText(const std::string& name)
{
    std::string_view text = name;
    std::size_t zero = text.find('\0');
    return zero == std::string_view::npos ? text : text.substr(0, zero);
}

bool NeedsQuotes(std::string_view text, bool atDocumentStart)
{
    // The first bytes of a file are read as a scramble tag or a byte-order mark when they look
    // like one.
    if (atDocumentStart && (text.substr(0, kScrambleTagLength) == kScrambleTag ||
                            text.substr(0, 3) == "\xef\xbb\xbf"))
        return true;
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (c <= 32 || c == '(' || c == ')' || c == ',' || c == 0xff)
            return true;
    }
    // Bare, these would read back as something else: a quoted token, a comment or a meta block.
    if (text[0] == '"' || text[0] == '\'')
        return true;
    if (text[0] == '#' && (text.size() == 1 || text[1] == '?' || text[1] == '"' || text[1] == '\''))
        return true;
    return false;
}

// Appends the token; a line break inside quotes continues on the next line at depth's
// indentation plus one blank (the reader drops it). Without longForm a line break fails.
bool QuoteToken(TextBuffer& out, const std::string& name, int depth, bool longForm)
{
    std::string_view text = TokenText(name);
    if (text.empty()) {
        out += "\"\"";
        return true;
    }
    if (!NeedsQuotes(text, out.AtDocumentStart())) {
        out += text;
        return true;
    }
    out += '"';
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\r' && c != '\n' && c != '\\' && c != '"')
            continue;
        out += text.substr(runStart, i - runStart);
        runStart = i + 1;
        if (c == '\r' || c == '\n') {
            if (!longForm)
                return false;
            out += "\r\n";
            out.append(static_cast<std::size_t>(depth * kIndentWidth) + 1, ' ');
        } else if (c == '\\') {
            bool last = i + 1 == text.size();
            char next = last ? 0 : text[i + 1];
            out += (last || next == '\'' || next == '"' || next == '\\') ? "\\\\" : "\\";
        } else {
            out += "\\\"";
        }
    }
    out += text.substr(runStart);
    out += '"';
    return true;
}

// Appends a comment as stored, each line end as CR LF; a last line without its end gets one.
void WriteComment(TextBuffer& out, const std::string& comment)
{
    if (comment.empty())
        return;
    for (char c : comment) {
        if (c == '\n')
            out += "\r\n";
        else
            out += c;
    }
    if (comment.back() != '\n')
        out += "\r\n";
}

// Appends the one-line form of node; false when it cannot be one line (out then holds a partial
// line the caller cuts off). lineStart is where the line, indentation included, begins in out.
bool AppendOneLine(const DataNode* node, TextBuffer& out, std::size_t lineStart, bool isChild)
{
    if (node->GetMeta() || !node->TrailingComment().empty())
        return false;
    // A child's comment has no place on the line: its parent goes long so the comment is kept.
    if (isChild && !node->LeadingComment().empty())
        return false;
    const DataNode* first = node->FirstChild();
    if (first && first->OwnLine())
        return false;
    if (!QuoteToken(out, node->NameString(), 0, false) || out.size() - lineStart >= kOneLineLimit)
        return false;
    if (first) {
        if (!first->Next()) {
            out += ' ';
            if (!AppendOneLine(first, out, lineStart, true))
                return false;
        } else {
            out += " ( ";
            for (const DataNode* c = first; c; c = c->Next()) {
                if (c != first)
                    out += ", ";
                if (!AppendOneLine(c, out, lineStart, true))
                    return false;
            }
            out += " )";
        }
    }
    return out.size() - lineStart < kOneLineLimit;
}

void AppendInline(TextBuffer& out, const DataNode* node)
{
    QuoteToken(out, node->NameString(), 0, true);
    const DataNode* first = node->FirstChild();
    if (!first)
        return;
    if (!first->Next()) {
        out += ' ';
        AppendInline(out, first);
        return;
    }
    out += '(';
    for (const DataNode* c = first; c; c = c->Next()) {
        if (c != first)
            out += ", ";
        AppendInline(out, c);
    }
    out += ')';
}

void WriteNodeText(const DataNode* node, TextBuffer& out, int depth)
{
    WriteComment(out, node->LeadingComment());
    const std::size_t lineStart = out.size();
    const std::size_t indent = static_cast<std::size_t>(depth * kIndentWidth);
    out.append(indent, ' ');
    if (AppendOneLine(node, out, lineStart, false)) {
        out += "\r\n";
        return;
    }
    out.resize(lineStart + indent);
    if (depth >= kDeepestLineDepth) {
        // No deeper line would read back under this one: the subtree stays on this line.
        AppendInline(out, node);
        if (!node->FirstChild() && !node->TrailingComment().empty()) {
            out += ' ';
            out += node->TrailingComment();
        }
        out += "\r\n";
        return;
    }
    QuoteToken(out, node->NameString(), depth, true);
    if (!node->TrailingComment().empty()) {
        out += ' ';
        out += node->TrailingComment();
    }
    out += "\r\n";
    for (const DataNode* c = node->FirstChild(); c; c = c->Next())
        WriteNodeText(c, out, depth + 1);
}

}  // namespace

// Inline forms are not documents: nothing in them is read as a tag or a mark.
constexpr std::size_t kNotADocument = static_cast<std::size_t>(-1);

std::string FormatNodeInline(const DataNode* node)
{
    TextBuffer out;
    out.documentStart = kNotADocument;
    if (node)
        AppendInline(out, node);
    return out.ToString();
}

std::string JoinChildrenText(const DataNode* node)
{
    TextBuffer out;
    out.documentStart = kNotADocument;
    if (!node)
        return std::string();
    for (const DataNode* c = node->FirstChild(); c; c = c->Next()) {
        if (c != node->FirstChild())
            out += ", ";
        AppendInline(out, c);
    }
    return out.ToString();
}

namespace {

void WriteDocument(const DataNode* root, TextBuffer& out)
{
    if (const DataNode* meta = root->GetMeta()) {
        WriteComment(out, meta->LeadingComment());
        // The block is always "#?", whatever the meta node is called.
        out += "#?";
        const DataNode* first = meta->FirstChild();
        if (first && !first->Next()) {
            out += ' ';
            AppendInline(out, first);
        } else if (first) {
            out += '(';
            for (const DataNode* c = first; c; c = c->Next()) {
                if (c != first)
                    out += ", ";
                AppendInline(out, c);
            }
            out += ')';
        }
        out += "\r\n\r\n";
    }
    for (const DataNode* c = root->FirstChild(); c; c = c->Next())
        WriteNodeText(c, out, 0);
    WriteComment(out, root->LeadingComment());
}

}  // namespace

std::string FormatDocument(const DataNode* root)
{
    TextBuffer out;
    if (root)
        WriteDocument(root, out);
    return out.ToString();
}

bool DataNode::SaveFile(const char* fileName, bool scramble) const
{
    if (!fileName)
        return false;
    TextBuffer out;
    if (scramble) {
        out += std::string_view(kScrambleTag, kScrambleTagLength);
        out.documentStart = kScrambleTagLength;
    }
    WriteDocument(this, out);
    if (scramble) {
        auto* bytes = reinterpret_cast<unsigned char*>(out.data());
        ScrambleBytes(bytes + kScrambleTagLength, out.size() - kScrambleTagLength);
    }
    return WriteFileReplacing(fileName, out.data(), out.size());
}
