#include "core/DataLexer.h"

#include "core/DataCheck.h"
#include "core/DataNode.h"
#include "core/DataScan.h"
#include "core/DataScramble.h"
#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/MappedFile.h"
#include "core/Text.h"

#include <cstdarg>
#include <cstring>
#include <memory>

#include <unistd.h>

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

// Bytes that end a run of ordinary bytes inside a quoted token: its quote, a backslash, a line
// end and TAB (the tab report).
constexpr data_scan::ByteSet kDoubleQuotedStop('"', '\\', '\r', '\n', '\t');
constexpr data_scan::ByteSet kSingleQuotedStop('\'', '\\', '\r', '\n', '\t');

bool IsBare(int c)
{
    return c >= 0 && kBare.bare[c];
}

bool IsLexerBlank(int c)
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

// Takes the resource build's check line off the front of the text. A text that is not what the
// build wrote is said once, in the report or in one log line naming the document. The tree still
// gets what can be read; the parse of a text cut short logs nothing more, since its errors would
// only be the cut's, while a changed text's errors still point to the lines that changed.
// False when the parse is to log nothing more.
bool TakeCheckLine(const DataNode* root, const unsigned char*& text, std::size_t& length, DataTextReport* report)
{
    const DataCheck check = CheckBuiltData(reinterpret_cast<const char*>(text), length);
    text += check.lineLength;
    length -= check.lineLength;
    if (check.result != DataCheckResult::Damaged)
        return true;
    if (report) {
        report->damaged = true;
        report->problem = "not the data that was built (" + check.problem + ")";
        report->line = 1;
    } else {
        LogError("DataLexer: data file damaged since it was built, read as far as it goes; file=%s reason=%s",
                 root->Name(), check.problem.c_str());
    }
    return !check.cut;
}

// Both readers' end: the check line taken off, then the parse into root (its children cleared).
bool ParseChecked(DataNode* root, const unsigned char* bytes, std::size_t length, DataTextReport* report)
{
    if (report)
        *report = DataTextReport{};
    const bool logErrors = TakeCheckLine(root, bytes, length, report);
    DataLexer lexer(root, reinterpret_cast<const char*>(bytes), length, report == nullptr && logErrors);
    const bool ok = lexer.Parse();
    if (report && !report->damaged) {
        report->damaged = !ok || lexer.EndedEarly();
        report->line = lexer.FirstProblemLine();
        report->problem = lexer.FirstProblem();
    }
    return ok;
}

}  // namespace

DataLexer::DataLexer(DataNode* root, const char* text, std::size_t length, bool logged)
    : root(root),
      cursor(reinterpret_cast<const unsigned char*>(text)),
      end(TextEnd(reinterpret_cast<const unsigned char*>(text), length)),
      attach(root),
      logged(logged)
{
    indent[0] = -1;
    lineNode[0] = root;
    if (text && end < reinterpret_cast<const unsigned char*>(text) + length)
        stopByte = *end;
}

bool DataLexer::Parse()
{
    ReadDocument();
    if (logged && errorCount > kMaxLoggedErrors)
        LogError("DataLexer: %d more errors left out; file=%s lastLine=%d", errorCount - kMaxLoggedErrors, root->Name(),
                 lastErrorLine);
    if (stopByte >= 0) {
        // The stop is kept, but a text cut short (a power cut leaves zeros) must not pass unseen.
        if (logged)
            LogError("DataLexer: text ends early at a 0x%02X byte; file=%s line=%d", stopByte, root->Name(), line);
        if (firstProblem.empty()) {
            char problem[64];
            SafeSnprintf(problem, sizeof problem, "text ends early at a 0x%02X byte", stopByte);
            firstProblem = problem;
            firstProblemLine = line;
        }
    }
    return !failed;
}

void DataLexer::Error(const char* message)
{
    failed = true;
    if (firstProblem.empty()) {
        firstProblem = message;
        firstProblemLine = line;
    }
    // A damaged file is seen in the log, but a file of thousands of bad lines costs it a few.
    if (++errorCount <= kMaxLoggedErrors && logged)
        LogError("DataLexer: %s; file=%s line=%d", message, root->Name(), line);
    lastErrorLine = line;
}

void DataLexer::ErrorWithChar(const char* format, int c)
{
    char message[64];
    SafeSnprintf(message, sizeof message, format, c);
    Error(message);
}

void DataLexer::NestingTooDeep()
{
    failed = true;
    if (nestingReportArmed) {
        nestingReportArmed = false;
        Error("nesting too deep");
    }
}

// The next byte becomes current (a CR LF pair reads as one CR).
inline void DataLexer::Load()
{
    if (cursor >= end) {
        current = -1;
        return;
    }
    int c = *cursor++;
    if (c == kCR) {
        if (cursor < end && *cursor == kLF)
            ++cursor;
    } else if (c == '\t' && tabWarningArmed) {
        tabWarningArmed = false;
        Error("Data stream contains tabs.");
    }
    current = c;
}

inline void DataLexer::NextChar()
{
    if (current < 0)
        return;
    if (IsLineEnd(current)) {
        ++line;
        atLineStart = true;
    } else if (IsBare(current)) {
        atLineStart = false;
    }
    Load();
}

void DataLexer::PutChar(int c)
{
    if (tokenLength < kMaxTokenLength) {
        token[tokenLength++] = static_cast<char>(c);
    } else if (overflowReportArmed) {
        overflowReportArmed = false;
        Error("lexer token too large");
    }
}

void DataLexer::PutBytes(const unsigned char* bytes, std::size_t count)
{
    std::size_t room = kMaxTokenLength - tokenLength;
    if (count <= room) {
        std::memcpy(token + tokenLength, bytes, count);
        tokenLength += count;
        return;
    }
    std::memcpy(token + tokenLength, bytes, room);
    tokenLength = kMaxTokenLength;
    if (overflowReportArmed) {
        overflowReportArmed = false;
        Error("lexer token too large");
    }
}

void DataLexer::TakeChar()
{
    PutChar(current);
    NextChar();
}

void DataLexer::Expect(int c)
{
    if (current == c)
        NextChar();
    else
        ErrorWithChar("Syntax error.  Expecting '%c'", c);
}

inline int DataLexer::SkipBlanks()
{
    // Mostly there is nothing to skip.
    if (current != ' ' && current != '\t' && (parenDepth == 0 || !IsLineEnd(current)))
        return 0;
    int count = 0;
    if (current == ' ') {
        // A run of spaces at once (indentation): leaving a space changes no state.
        const unsigned char* p = cursor;
        while (p < end && *p == ' ')
            ++p;
        count = 1 + static_cast<int>(p - cursor);
        cursor = p;
        Load();
    }
    for (;;) {
        if (IsLexerBlank(current) || (parenDepth > 0 && IsLineEnd(current))) {
            NextChar();
            ++count;
        } else {
            return count;
        }
    }
}

void DataLexer::ExpectNewline()
{
    if (!IsLineEnd(current))
        ErrorWithChar("Syntax error.  Expecting newline, got '%c'", current);
    NextChar();
}

DataNode* DataLexer::MakeNode(const char* name, std::size_t length)
{
    if (attachDepth >= kMaxDataDepth) {
        NestingTooDeep();
        return nullptr;
    }
    auto* node = new DataNode(name, length);
    if (!pending.empty()) {
        node->EditExtras().leading.swap(pending);
        pending.clear();
    }
    // A fresh node: linked directly, without AppendChild's checks.
    DataNode* parent = attach;
    node->parent = parent;
    if (DataNode* first = parent->firstChild) {
        node->prev = first->prev;
        first->prev->next = node;
        first->prev = node;
    } else {
        node->prev = node;  // alone: the first child and the last
        parent->firstChild = node;
    }
    attach = node;
    ++attachDepth;
    return node;
}

// A comment: "#" (already consumed) and the rest of the line.
void DataLexer::ReadComment(bool atLineStart)
{
    token[0] = '#';
    tokenLength = 1;
    if (current >= 0 && !IsLineEnd(current)) {
        // current is the byte just before cursor; take the whole run up to the line end at once.
        const unsigned char* start = cursor - 1;
        const unsigned char* p = cursor;
        while (p < end && *p != kCR && *p != kLF)
            ++p;
        if (tabWarningArmed && std::memchr(cursor, '\t', static_cast<std::size_t>(p - cursor))) {
            tabWarningArmed = false;
            Error("Data stream contains tabs.");
        }
        PutBytes(start, static_cast<std::size_t>(p - start));
        cursor = p;
        Load();
    }
    if (atLineStart) {
        pending.append(token, tokenLength);
        pending += '\n';
    } else {
        attach->SetTrailingComment(std::string_view(token, tokenLength));
    }
}

// The meta block: "#?" (already consumed) and the rest of the line as its children.
void DataLexer::ReadMeta()
{
    if (nesting >= kMaxGroupNesting) {
        NestingTooDeep();
        while (current >= 0 && !IsLineEnd(current))
            NextChar();
        return;
    }
    auto* meta = new DataNode("#?", 2);
    if (!pending.empty()) {
        meta->EditExtras().leading.swap(pending);
        pending.clear();
    }
    DataNode* savedAttach = attach;
    int savedDepth = attachDepth;
    attach = meta;
    attachDepth = savedDepth + 1;
    ++nesting;
    ReadItemList();
    --nesting;
    attach = savedAttach;
    attachDepth = savedDepth;
    if (level == 1) {
        root->SetMeta(meta);
    } else {
        Error("meta data can only exist at the top level");
        delete meta;
    }
}

// A quoted token, opened by the current character and ended by the same one.
void DataLexer::ReadQuoted()
{
    const int quote = current;
    NextChar();
    for (;;) {
        int c = current;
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
            if (current == '\'' || current == '"' || current == '\\') {
                TakeChar();
                continue;
            }
            PutChar('\\');
            // A line end or the end of the text after the backslash is handled as any other.
            if (current >= 0 && !IsLineEnd(current))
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
        const unsigned char* start = cursor - 1;
        const unsigned char* p =
            data_scan::FirstOf(cursor, end, quote == '"' ? kDoubleQuotedStop : kSingleQuotedStop);
        PutBytes(start, static_cast<std::size_t>(p - start));
        atLineStart = false;
        cursor = p;
        Load();
    }
}

DataNode* DataLexer::ReadItem()
{
    tokenLength = 0;
    overflowReportArmed = true;
    bool hashPrefix = false;
    if (current == '#') {
        bool lineStart = atLineStart;
        NextChar();
        if (IsLexerBlank(current) || IsLineEnd(current)) {
            ReadComment(lineStart);
            return nullptr;
        }
        if (current == '?') {
            NextChar();
            ReadMeta();
            return nullptr;
        }
        hashPrefix = true;
        PutChar('#');
    }
    if (current == '"' || current == '\'') {
        ReadQuoted();
        return MakeNode(token, tokenLength);
    }
    if (!IsBare(current))
        return hashPrefix ? MakeNode("#", 1) : nullptr;

    // A bare token: current is the byte before cursor (and "#" the one before that).
    const unsigned char* start = cursor - (hashPrefix ? 2 : 1);
    const unsigned char* p = data_scan::FirstSpecial(cursor, end);
    std::size_t length = static_cast<std::size_t>(p - start);
    if (length > kMaxTokenLength) {
        Error("lexer token too large");
        length = kMaxTokenLength;
    }
    atLineStart = false;
    cursor = p;
    Load();
    return MakeNode(reinterpret_cast<const char*>(start), length);
}

DataNode* DataLexer::ReadGroup()
{
    if (nesting >= kMaxGroupNesting) {
        NestingTooDeep();
        NextChar();
        return nullptr;
    }
    Expect('(');
    ++parenDepth;
    ++nesting;
    SkipBlanks();
    DataNode* head = ReadItemList();
    SkipBlanks();
    --nesting;
    --parenDepth;
    Expect(')');
    return head;
}

DataNode* DataLexer::ReadItemList()
{
    DataNode* start = attach;
    int startDepth = attachDepth;
    DataNode* head = current == '(' ? ReadGroup() : ReadItem();
    for (;;) {
        int c = current;
        if (IsLexerBlank(c)) {
            NextChar();
            continue;
        }
        if (IsLineEnd(c)) {
            if (parenDepth > 0) {
                NextChar();
                continue;
            }
            break;
        }
        if (c < 0 || c == ')' || c < 32)
            break;
        if (c == ',') {
            NextChar();
            attach = start;
            attachDepth = startDepth;
        }
        SkipBlanks();
        if (current == '(')
            ReadGroup();
        else
            ReadItem();
    }
    return head;
}

void DataLexer::ReadLine()
{
    const int entryLevel = level;
    int width = SkipBlanks();
    int lineLevel = level;
    if (width > indent[lineLevel]) {
        if (lineLevel + 1 < kMaxLevels)
            ++lineLevel;
        else
            NestingTooDeep();
    } else {
        while (width <= indent[lineLevel - 1])
            --lineLevel;
    }
    level = lineLevel;
    attach = lineNode[lineLevel - 1];
    attachDepth = lineLevel - 1;
    DataNode* head = ReadItemList();
    if (head && width != 0)
        head->SetOwnLine(true);
    SkipBlanks();
    if (!head) {
        level = entryLevel;
    } else {
        indent[lineLevel] = width;
        lineNode[lineLevel] = head;
    }
}

void DataLexer::ReadDocument()
{
    Load();
    ReadLine();
    while (current >= 0) {
        if (!IsLineEnd(current))
            ErrorWithChar("Syntax error.  Expecting newline, got '%c'", current);
        NextChar();
        ReadLine();
    }
    if (!pending.empty())
        root->SetComment(pending);
}

// --- DataNode's readers ----------------------------------------------------------------

bool DataNode::ParseBuffer(const char* text, std::size_t length)
{
    return ParseBuffer(text, length, nullptr);
}

bool DataNode::ParseBuffer(const char* text, std::size_t length, DataTextReport* report)
{
    ClearChildren();
    if (!text)
        length = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text ? text : "");
    if (HasPrefix(bytes, length, kByteOrderMark)) {
        bytes += 3;
        length -= 3;
    }
    return ParseChecked(this, bytes, length, report);
}


bool DataNode::ParseText(const char* text)
{
    return ParseBuffer(text, text ? std::strlen(text) : 0, nullptr);
}

bool DataNode::ParseText(const char* text, DataTextReport* report)
{
    return ParseBuffer(text, text ? std::strlen(text) : 0, report);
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
    return LoadFile(fileName, nullptr);
}

bool DataNode::LoadFile(const char* fileName, DataTextReport* report)
{
    if (report)
        *report = DataTextReport{};
    if (!fileName)
        return false;
    SetName(fileName);
    // An empty file is an empty document (a list with nothing in it yet), not a fault: it cannot
    // be mapped, so it is told apart first.
    {
        const ReadableFile file = OpenFileForReading(ResolvePath(fileName).c_str());
        if (file.refused)
            return false;   // no regular file: said in its one line
        if (file.descriptor >= 0)
            ::close(file.descriptor);
        if (file.descriptor >= 0 && file.size == 0) {
            ClearChildren();
            return true;
        }
    }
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
    const bool ok = ParseChecked(this, bytes, size, report);
    CloseMappedFile(map);
    return ok;
}
