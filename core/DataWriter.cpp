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
#include "core/DataScan.h"
#include "core/DataScramble.h"
#include "core/DataText.h"
#include "core/Log.h"
#include "core/SafeFile.h"

#include <cstring>
#include <string_view>

namespace {

// Where the text goes: the DataText, which a save hands to the file in pieces between lines
// (the writer cuts a line back when its one-line form fails, so a line stays whole until it is
// finished).
class TextSink {
public:
    virtual void Take(char* text, std::size_t size) = 0;  // may change the bytes (scrambling)

protected:
    ~TextSink() = default;
};

// A save hands its text on once this much has gathered.
constexpr std::size_t kSaveChunk = 64 * 1024;

struct Output {
    explicit Output(DataText& text, TextSink* sink = nullptr) : text(text), sink(sink) {}

    // True while nothing of the document is written yet: its first bytes would be read as a
    // scramble tag or a byte-order mark if they looked like one. Inline forms are no documents.
    bool AtDocumentStart() const { return document && handed + text.size() == 0; }

    // Between two lines: with a sink, hands it the text once a piece has gathered.
    void LineBoundary()
    {
        if (sink && text.size() >= kSaveChunk)
            Hand();
    }
    void Hand()
    {
        if (!sink || text.empty())
            return;
        handed += text.size();
        sink->Take(const_cast<char*>(text.data()), text.size());
        text.Clear();
    }

    DataText& text;
    TextSink* sink;
    std::size_t handed = 0;  // bytes already given to the sink
    bool document = true;
};

constexpr std::size_t kOneLineLimit = 150;  // a one-line node's line is shorter than this
constexpr int kIndentWidth = 4;
// The deepest writer depth whose lines still read back at their own level: level 0 is the
// document root and top-level nodes stand at level 1. Deeper subtrees are written inline.
constexpr int kDeepestLineDepth = DataLexer::kMaxLevels - 2;
// A save keeps its text buffer for the next one up to this size.
constexpr std::size_t kKeptSaveBuffer = 1024 * 1024;

// Bytes that a quoted token cannot hold as they are.
constexpr data_scan::ByteSet kQuotedSpecial('\r', '\n', '\\', '"', '"');

const unsigned char* Bytes(std::string_view text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

// How a name is written: its text (up to a zero byte) and whether it goes in quotes.
struct Token {
    std::string_view text;
    bool quoted;
};

Token ClassifyToken(const std::string& name, bool atDocumentStart)
{
    const unsigned char* begin = Bytes(name);
    const unsigned char* end = begin + name.size();
    // One scan finds the first byte that needs quotes (of 32 or less, "(", ")", "," or 0xFF),
    // or a zero byte, which ends the text.
    const unsigned char* special = begin + data_scan::FirstSpecialOf(name.data(), name.size(), name.capacity());
    Token token{name, special != end};
    if (special != end && *special == 0) {
        token.text = std::string_view(name.data(), static_cast<std::size_t>(special - begin));
        token.quoted = false;
    } else if (token.quoted) {
        if (const void* zero = std::memchr(special, 0, static_cast<std::size_t>(end - special)))
            token.text = std::string_view(name.data(),
                                          static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - begin));
    }
    const std::string_view text = token.text;
    if (token.quoted || text.empty())
        return token;
    // The first bytes of a file are read as a scramble tag or a byte-order mark when they look
    // like one.
    if (atDocumentStart &&
        (text.substr(0, kScrambleTagLength) == kScrambleTag || text.substr(0, 3) == "\xef\xbb\xbf"))
        token.quoted = true;
    // Bare, these would read back as something else: a quoted token, a comment or a meta block.
    if (text[0] == '"' || text[0] == '\'')
        token.quoted = true;
    if (text[0] == '#' && (text.size() == 1 || text[1] == '?' || text[1] == '"' || text[1] == '\''))
        token.quoted = true;
    return token;
}

// Appends the token; a line break inside quotes continues on the next line at depth's
// indentation plus one blank (the reader drops it). Without longForm a line break fails.
bool QuoteToken(DataText& out, const Token& token, int depth, bool longForm)
{
    const std::string_view text = token.text;
    if (text.empty()) {
        out.Append("\"\"");
        return true;
    }
    if (!token.quoted) {
        out.Append(text);
        return true;
    }
    out.Append('"');
    const unsigned char* p = Bytes(text);
    const unsigned char* end = p + text.size();
    for (;;) {
        const unsigned char* run = p;
        p = data_scan::FirstOf(p, end, kQuotedSpecial);
        out.Append(std::string_view(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run)));
        if (p == end)
            break;
        const char c = static_cast<char>(*p++);
        if (c == '\r' || c == '\n') {
            if (!longForm)
                return false;
            const std::size_t indent = static_cast<std::size_t>(depth * kIndentWidth) + 1;
            out.Reserve(2 + indent);
            out.PutBytes("\r\n", 2);
            out.PutSpaces(indent);
        } else if (c == '\\') {
            const bool doubled = p == end || *p == '\'' || *p == '"' || *p == '\\';
            out.Append(doubled ? std::string_view("\\\\") : std::string_view("\\"));
        } else {
            out.Append("\\\"");
        }
    }
    out.Append('"');
    return true;
}

bool QuoteToken(Output& output, const std::string& name, int depth, bool longForm)
{
    return QuoteToken(output.text, ClassifyToken(name, output.AtDocumentStart()), depth, longForm);
}

// Appends a comment as stored, each line end as CR LF; a last line without its end gets one.
void WriteComment(DataText& out, const std::string& comment)
{
    if (comment.empty())
        return;
    std::string_view rest = comment;
    for (std::size_t lineEnd; (lineEnd = rest.find('\n')) != std::string_view::npos;) {
        out.Append(rest.substr(0, lineEnd));
        out.Append("\r\n");
        rest.remove_prefix(lineEnd + 1);
    }
    out.Append(rest);
    if (comment.back() != '\n')
        out.Append("\r\n");
}

// Appends the one-line form of node; false when it cannot be one line (the text then ends in a
// partial line the caller cuts off). lineStart is where the line, indentation included, begins.
bool AppendOneLine(const DataNode* node, Output& output, std::size_t lineStart, bool isChild)
{
    DataText& out = output.text;
    if (node->GetMeta() || !node->TrailingComment().empty())
        return false;
    // A child's comment has no place on the line: its parent goes long so the comment is kept.
    if (isChild && !node->LeadingComment().empty())
        return false;
    const DataNode* first = node->FirstChild();
    if (first && first->OwnLine())
        return false;
    // The token takes at least its own bytes: when they already reach the limit, the line fails
    // without writing them.
    const Token token = ClassifyToken(node->NameString(), output.AtDocumentStart());
    if (out.size() - lineStart + token.text.size() >= kOneLineLimit)
        return false;
    if (!QuoteToken(out, token, 0, false) || out.size() - lineStart >= kOneLineLimit)
        return false;
    if (first) {
        if (!first->Next()) {
            out.Append(' ');
            if (!AppendOneLine(first, output, lineStart, true))
                return false;
        } else {
            out.Append(" ( ");
            for (const DataNode* c = first; c; c = c->Next()) {
                if (c != first)
                    out.Append(", ");
                if (!AppendOneLine(c, output, lineStart, true))
                    return false;
            }
            out.Append(" )");
        }
    }
    return out.size() - lineStart < kOneLineLimit;
}

void AppendInline(Output& output, const DataNode* node)
{
    DataText& out = output.text;
    QuoteToken(output, node->NameString(), 0, true);
    const DataNode* first = node->FirstChild();
    if (!first)
        return;
    if (!first->Next()) {
        out.Append(' ');
        AppendInline(output, first);
        return;
    }
    out.Append('(');
    for (const DataNode* c = first; c; c = c->Next()) {
        if (c != first)
            out.Append(", ");
        AppendInline(output, c);
    }
    out.Append(')');
}

void WriteNodeText(const DataNode* node, Output& output, int depth)
{
    output.LineBoundary();
    DataText& out = output.text;
    WriteComment(out, node->LeadingComment());
    const std::size_t lineStart = out.size();
    const std::size_t indent = static_cast<std::size_t>(depth * kIndentWidth);
    out.AppendSpaces(indent);
    if (AppendOneLine(node, output, lineStart, false)) {
        out.Append("\r\n");
        return;
    }
    out.Truncate(lineStart + indent);
    if (depth >= kDeepestLineDepth) {
        // No deeper line would read back under this one: the subtree stays on this line.
        AppendInline(output, node);
        if (!node->FirstChild() && !node->TrailingComment().empty()) {
            out.Append(' ');
            out.Append(node->TrailingComment());
        }
        out.Append("\r\n");
        return;
    }
    QuoteToken(output, node->NameString(), depth, true);
    if (!node->TrailingComment().empty()) {
        out.Append(' ');
        out.Append(node->TrailingComment());
    }
    out.Append("\r\n");
    for (const DataNode* c = node->FirstChild(); c; c = c->Next())
        WriteNodeText(c, output, depth + 1);
}

void WriteDocument(const DataNode* root, Output& output)
{
    DataText& out = output.text;
    if (const DataNode* meta = root->GetMeta()) {
        WriteComment(out, meta->LeadingComment());
        // The block is always "#?", whatever the meta node is called.
        out.Append("#?");
        const DataNode* first = meta->FirstChild();
        if (first && !first->Next()) {
            out.Append(' ');
            AppendInline(output, first);
        } else if (first) {
            out.Append('(');
            for (const DataNode* c = first; c; c = c->Next()) {
                if (c != first)
                    out.Append(", ");
                AppendInline(output, c);
            }
            out.Append(')');
        }
        out.Append("\r\n\r\n");
    }
    for (const DataNode* c = root->FirstChild(); c; c = c->Next())
        WriteNodeText(c, output, 0);
    output.LineBoundary();
    WriteComment(out, root->LeadingComment());
}

// A save's text on its way to the file, scrambled on request.
class FileSink : public TextSink {
public:
    FileSink(SafeFileWriter& file, bool scramble) : file(file), scramble(scramble) {}

    void Take(char* text, std::size_t size) override
    {
        if (scramble)
            ScrambleBytes(reinterpret_cast<unsigned char*>(text), size, position);
        position += size;
        file.Write(text, size);
    }

private:
    SafeFileWriter& file;
    bool scramble;
    std::size_t position = 0;  // of the text's first byte after the tag
};

std::string InlineText(const DataNode* node, bool childrenOnly)
{
    DataText text;
    Output output(text);
    output.document = false;
    if (node && !childrenOnly) {
        AppendInline(output, node);
    } else if (node) {
        for (const DataNode* c = node->FirstChild(); c; c = c->Next()) {
            if (c != node->FirstChild())
                text.Append(", ");
            AppendInline(output, c);
        }
    }
    return std::string(text.View());
}

}  // namespace

std::string FormatNodeInline(const DataNode* node)
{
    return InlineText(node, false);
}

std::string JoinChildrenText(const DataNode* node)
{
    return InlineText(node, true);
}

void FormatDocument(const DataNode* root, DataText& text)
{
    text.Clear();
    Output output(text);
    if (root)
        WriteDocument(root, output);
}

std::string FormatDocument(const DataNode* root)
{
    DataText text;
    FormatDocument(root, text);
    return std::string(text.View());
}

bool DataNode::SaveFile(const char* fileName, bool scramble) const
{
    if (!fileName)
        return false;
    SafeFileWriter file(fileName);
    if (!file.IsOpen()) {
        LogError("Cannot open file %s for writing", file.TempName());
        return false;
    }
    if (scramble)
        file.Write(kScrambleTag, kScrambleTagLength);
    // The text goes to the file in pieces as it is written; the buffer stays for the next save.
    thread_local DataText text;
    text.Clear();
    FileSink sink(file, scramble);
    Output output(text, &sink);
    WriteDocument(this, output);
    output.Hand();
    if (text.capacity() > kKeptSaveBuffer)
        text.Release();
    if (!file.Good() || !file.Commit()) {
        LogError("Cannot write file %s", file.TempName());
        return false;
    }
    return true;
}
