#include "core/DataLexer.h"

#include "core/DataNode.h"
#include "core/DataScramble.h"
#include "core/MappedFile.h"
#include "core/Text.h"

#include <cstdarg>
#include <cstring>
#include <memory>

namespace {

constexpr int kCR = '\r';
constexpr int kLF = '\n';
constexpr unsigned char kByteOrderMark[3] = {0xef, 0xbb, 0xbf};
constexpr std::size_t kFormattedTextSize = 1024;

// Bytes that may stand in a bare token: above 32 except "(", ")" and ",". 0xFF never reaches
// the scanner (it ends the text).
struct BareTable {
    bool bare[256];
    constexpr BareTable() : bare()
    {
        for (int c = 0; c < 256; ++c)
            bare[c] = c > 32 && c != '(' && c != ')' && c != ',';
    }
};
constexpr BareTable kBare;

bool IsBare(int c)
{
    return c >= 0 && kBare.bare[c];
}

bool IsBlank(int c)
{
    return c == ' ' || c == '\t';
}

bool IsLineEnd(int c)
{
    return c == kCR || c == kLF;
}

// The text ends at the first zero byte or 0xFF byte.
const unsigned char* TextEnd(const unsigned char* text, std::size_t length)
{
    if (const void* zero = std::memchr(text, 0, length))
        length = static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - text);
    if (const void* ff = std::memchr(text, 0xff, length))
        length = static_cast<std::size_t>(static_cast<const unsigned char*>(ff) - text);
    return text + length;
}

bool HasPrefix(const unsigned char* text, std::size_t length, const void* prefix)
{
    return length >= 3 && std::memcmp(text, prefix, 3) == 0;
}

}  // namespace

DataLexer::DataLexer(DataNode* root, const char* text, std::size_t length)
    : root_(root),
      cursor_(reinterpret_cast<const unsigned char*>(text)),
      end_(TextEnd(reinterpret_cast<const unsigned char*>(text), length)),
      attach_(root)
{
    token_.reserve(256);
    indent_[0] = -1;
    lineNode_[0] = root;
}

bool DataLexer::Parse()
{
    ReadDocument();
    return !failed_;
}

void DataLexer::Error(const char* message)
{
    failed_ = true;
    DebugPrintf(root_->Name(), line_, "%s\n", message);
}

void DataLexer::ErrorWithChar(const char* format, int c)
{
    char message[64];
    SafeSnprintf(message, sizeof message, format, c);
    Error(message);
}

void DataLexer::NestingTooDeep()
{
    failed_ = true;
    if (nestingReportArmed_) {
        nestingReportArmed_ = false;
        Error("nesting too deep");
    }
}

// The next byte becomes current (a CR LF pair reads as one CR).
void DataLexer::Load()
{
    if (cursor_ >= end_) {
        current_ = -1;
        return;
    }
    int c = *cursor_++;
    if (c == kCR) {
        if (cursor_ < end_ && *cursor_ == kLF)
            ++cursor_;
    } else if (c == '\t' && tabWarningArmed_) {
        tabWarningArmed_ = false;
        Error("Data stream contains tabs.");
    }
    current_ = c;
}

void DataLexer::NextChar()
{
    if (current_ < 0)
        return;
    if (IsLineEnd(current_)) {
        ++line_;
        atLineStart_ = true;
    } else if (IsBare(current_)) {
        atLineStart_ = false;
    }
    Load();
}

void DataLexer::PutChar(int c)
{
    if (token_.size() < kMaxTokenLength) {
        token_.push_back(static_cast<char>(c));
    } else if (overflowReportArmed_) {
        overflowReportArmed_ = false;
        Error("lexer token too large");
    }
}

void DataLexer::PutBytes(const unsigned char* bytes, std::size_t count)
{
    std::size_t room = kMaxTokenLength - token_.size();
    if (count <= room) {
        token_.append(reinterpret_cast<const char*>(bytes), count);
        return;
    }
    token_.append(reinterpret_cast<const char*>(bytes), room);
    if (overflowReportArmed_) {
        overflowReportArmed_ = false;
        Error("lexer token too large");
    }
}

void DataLexer::TakeChar()
{
    PutChar(current_);
    NextChar();
}

void DataLexer::Expect(int c)
{
    if (current_ == c)
        NextChar();
    else
        ErrorWithChar("Syntax error.  Expecting '%c'", c);
}

int DataLexer::SkipBlanks()
{
    int count = 0;
    if (current_ == ' ') {
        // A run of spaces at once (indentation): leaving a space changes no state.
        const unsigned char* p = cursor_;
        while (p < end_ && *p == ' ')
            ++p;
        count = 1 + static_cast<int>(p - cursor_);
        cursor_ = p;
        Load();
    }
    for (;;) {
        if (IsBlank(current_) || (parenDepth_ > 0 && IsLineEnd(current_))) {
            NextChar();
            ++count;
        } else {
            return count;
        }
    }
}

void DataLexer::ExpectNewline()
{
    if (!IsLineEnd(current_))
        ErrorWithChar("Syntax error.  Expecting newline, got '%c'", current_);
    NextChar();
}

DataNode* DataLexer::MakeNode(const char* name, std::size_t length)
{
    if (attachDepth_ >= kMaxDataDepth) {
        NestingTooDeep();
        return nullptr;
    }
    auto* node = new DataNode(name, length);
    if (!pending_.empty()) {
        node->EditComments().leading.swap(pending_);
        pending_.clear();
    }
    // A fresh node: linked directly, without AppendChild's checks.
    DataNode* parent = attach_;
    node->parent_ = parent;
    node->prev_ = parent->lastChild_;
    if (parent->lastChild_)
        parent->lastChild_->next_ = node;
    else
        parent->firstChild_ = node;
    parent->lastChild_ = node;
    attach_ = node;
    ++attachDepth_;
    return node;
}

// A comment: "#" (already consumed) and the rest of the line.
void DataLexer::ReadComment(bool atLineStart)
{
    token_.assign(1, '#');
    if (current_ >= 0 && !IsLineEnd(current_)) {
        // current_ is the byte just before cursor_; take the whole run up to the line end at once.
        const unsigned char* start = cursor_ - 1;
        const unsigned char* p = cursor_;
        while (p < end_ && *p != kCR && *p != kLF)
            ++p;
        if (tabWarningArmed_ && std::memchr(cursor_, '\t', static_cast<std::size_t>(p - cursor_))) {
            tabWarningArmed_ = false;
            Error("Data stream contains tabs.");
        }
        PutBytes(start, static_cast<std::size_t>(p - start));
        cursor_ = p;
        Load();
    }
    if (atLineStart) {
        pending_ += token_;
        pending_ += '\n';
    } else {
        attach_->SetTrailingComment(token_);
    }
}

// The meta block: "#?" (already consumed) and the rest of the line as its children.
void DataLexer::ReadMeta()
{
    if (nesting_ >= kMaxGroupNesting) {
        NestingTooDeep();
        while (current_ >= 0 && !IsLineEnd(current_))
            NextChar();
        return;
    }
    auto* meta = new DataNode("#?", 2);
    if (!pending_.empty()) {
        meta->EditComments().leading.swap(pending_);
        pending_.clear();
    }
    DataNode* savedAttach = attach_;
    int savedDepth = attachDepth_;
    attach_ = meta;
    attachDepth_ = savedDepth + 1;
    ++nesting_;
    ReadItemList();
    --nesting_;
    attach_ = savedAttach;
    attachDepth_ = savedDepth;
    if (level_ == 1) {
        root_->SetMeta(meta);
    } else {
        Error("meta data can only exist at the top level");
        delete meta;
    }
}

// A quoted token, opened by the current character and ended by the same one.
void DataLexer::ReadQuoted()
{
    const int quote = current_;
    NextChar();
    for (;;) {
        int c = current_;
        if (c < 0) {
            Error("missing end quote");
            return;
        }
        if (c == quote) {
            NextChar();
            return;
        }
        if (c == '\\') {
            NextChar();
            if (current_ == '\'' || current_ == '"' || current_ == '\\') {
                TakeChar();
                continue;
            }
            PutChar('\\');
            // A line end or the end of the text after the backslash is handled as any other.
            if (current_ >= 0 && !IsLineEnd(current_))
                TakeChar();
            continue;
        }
        if (IsLineEnd(c)) {
            ExpectNewline();
            SkipBlanks();
            PutChar('\n');
            continue;
        }
        if (c == '\t') {
            TakeChar();
            continue;
        }
        // A run of ordinary bytes at once: no line end, TAB, backslash or quote in it.
        const unsigned char* start = cursor_ - 1;
        const unsigned char* p = cursor_;
        while (p < end_) {
            int b = *p;
            if (b == quote || b == '\\' || b == kCR || b == kLF || b == '\t')
                break;
            ++p;
        }
        PutBytes(start, static_cast<std::size_t>(p - start));
        atLineStart_ = false;
        cursor_ = p;
        Load();
    }
}

DataNode* DataLexer::ReadItem()
{
    token_.clear();
    overflowReportArmed_ = true;
    bool hashPrefix = false;
    if (current_ == '#') {
        bool lineStart = atLineStart_;
        NextChar();
        if (IsBlank(current_) || IsLineEnd(current_)) {
            ReadComment(lineStart);
            return nullptr;
        }
        if (current_ == '?') {
            NextChar();
            ReadMeta();
            return nullptr;
        }
        hashPrefix = true;
        PutChar('#');
    }
    if (current_ == '"' || current_ == '\'') {
        ReadQuoted();
        return MakeNode(token_.data(), token_.size());
    }
    if (!IsBare(current_))
        return hashPrefix ? MakeNode("#", 1) : nullptr;

    // A bare token: current_ is the byte before cursor_ (and "#" the one before that).
    const unsigned char* start = cursor_ - (hashPrefix ? 2 : 1);
    const unsigned char* p = cursor_;
    while (p < end_ && kBare.bare[*p])
        ++p;
    std::size_t length = static_cast<std::size_t>(p - start);
    if (length > kMaxTokenLength) {
        Error("lexer token too large");
        length = kMaxTokenLength;
    }
    atLineStart_ = false;
    cursor_ = p;
    Load();
    return MakeNode(reinterpret_cast<const char*>(start), length);
}

DataNode* DataLexer::ReadGroup()
{
    if (nesting_ >= kMaxGroupNesting) {
        NestingTooDeep();
        NextChar();
        return nullptr;
    }
    Expect('(');
    ++parenDepth_;
    ++nesting_;
    SkipBlanks();
    DataNode* head = ReadItemList();
    SkipBlanks();
    --nesting_;
    --parenDepth_;
    Expect(')');
    return head;
}

DataNode* DataLexer::ReadItemList()
{
    DataNode* start = attach_;
    int startDepth = attachDepth_;
    DataNode* head = current_ == '(' ? ReadGroup() : ReadItem();
    for (;;) {
        int c = current_;
        if (IsBlank(c)) {
            NextChar();
            continue;
        }
        if (IsLineEnd(c)) {
            if (parenDepth_ > 0) {
                NextChar();
                continue;
            }
            break;
        }
        if (c < 0 || c == ')' || c < 32)
            break;
        if (c == ',') {
            NextChar();
            attach_ = start;
            attachDepth_ = startDepth;
        }
        SkipBlanks();
        if (current_ == '(')
            ReadGroup();
        else
            ReadItem();
    }
    return head;
}

void DataLexer::ReadLine()
{
    const int entryLevel = level_;
    int width = SkipBlanks();
    int level = level_;
    if (width > indent_[level]) {
        if (level + 1 < kMaxLevels)
            ++level;
        else
            NestingTooDeep();
    } else {
        while (width <= indent_[level - 1])
            --level;
    }
    level_ = level;
    attach_ = lineNode_[level - 1];
    attachDepth_ = level - 1;
    DataNode* head = ReadItemList();
    if (head && width != 0)
        head->ownLine_ = true;
    SkipBlanks();
    if (!head) {
        level_ = entryLevel;
    } else {
        indent_[level] = width;
        lineNode_[level] = head;
    }
}

void DataLexer::ReadDocument()
{
    Load();
    ReadLine();
    while (current_ >= 0) {
        if (!IsLineEnd(current_))
            ErrorWithChar("Syntax error.  Expecting newline, got '%c'", current_);
        NextChar();
        ReadLine();
    }
    if (!pending_.empty())
        root_->SetComment(pending_);
}

// --- DataNode's readers ----------------------------------------------------------------

bool DataNode::ParseBuffer(const char* text, std::size_t length)
{
    ClearChildren();
    if (!text)
        length = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    if (HasPrefix(bytes, length, kByteOrderMark)) {
        text += 3;
        length -= 3;
    }
    DataLexer lexer(this, text ? text : "", length);
    return lexer.Parse();
}

bool DataNode::ParseText(const char* text)
{
    return ParseBuffer(text, text ? std::strlen(text) : 0);
}

bool DataNode::ParseTextf(const char* format, ...)
{
    char text[kFormattedTextSize];
    va_list args;
    va_start(args, format);
    SafeVsnprintf(text, sizeof text, format, args);
    va_end(args);
    return ParseText(text);
}

bool DataNode::LoadFile(const char* fileName)
{
    if (!fileName)
        return false;
    SetName(fileName);
    MappedFile* map = OpenMappedFile(fileName);
    if (!map)
        return false;
    const unsigned char* bytes = map->data;
    std::size_t size = map->size;
    std::unique_ptr<unsigned char[]> plain;
    if (HasPrefix(bytes, size, kScrambleTag)) {
        size -= kScrambleTagLength;
        plain.reset(new unsigned char[size ? size : 1]);
        std::memcpy(plain.get(), bytes + kScrambleTagLength, size);
        ScrambleBytes(plain.get(), size);
        bytes = plain.get();
    }
    if (HasPrefix(bytes, size, kByteOrderMark)) {
        bytes += 3;
        size -= 3;
    }
    ClearChildren();
    DataLexer lexer(this, reinterpret_cast<const char*>(bytes), size);
    bool ok = lexer.Parse();
    CloseMappedFile(map);
    return ok;
}
