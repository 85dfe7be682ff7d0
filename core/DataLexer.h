#pragma once
// DataLexer: the reader of the .g text format, one per parse (DataNode::ParseBuffer and
// DataNode::LoadFile make it; nothing else needs it).
//
// The text is a tree by lines and indentation: a line indented deeper than the line before
// nests under that line's first item. On one line, items separated by blanks form a chain
// ("a b c": a with child b with child c), a comma starts again from the list's start
// ("a, b": siblings) and a parenthesised group gives the item before it its children
// ("a ( b, c )"); inside parentheses line ends count as blanks. Quoted tokens ('...' or "...")
// may hold anything; "#" followed by a blank starts a comment (kept with the next node, or with
// the node before it on the same line); "#?" starts the document's meta block.
//
// Errors are logged as "DataLexer: <message>; file=<document> line=<line>" and never stop the
// parse: the tree holds everything that could be read and the parse answers false. One parse logs
// at most kMaxLoggedErrors of them, then one line for the rest ("DataLexer: %d more errors left
// out; file=%s lastLine=%d"), so a damaged file is seen in "error.log" without flooding it. A zero
// byte or a 0xFF byte ends the text where it stands; that is no parse error, but it is logged
// with the document and its line ("DataLexer: text ends early at a 0x%02X byte; file=%s line=%d"),
// and LoadFile's report counts it as damage. A caller that takes that report (the player's own
// files) says in one line of its own what was wrong: the lexer then logs nothing.
// Nesting is bounded (127 indentation levels, 128 nested groups, nodes 1,024 deep); deeper
// input is reported as "nesting too deep" and left out.

#include <cstddef>
#include <string>

class DataNode;

class DataLexer {
public:
    // Lines nest at most this many levels, the document root included.
    static constexpr int kMaxLevels = 128;
    // Parenthesised groups (and meta blocks) nest at most this deep.
    static constexpr int kMaxGroupNesting = 128;
    // Bytes a token or comment keeps; longer ones are cut and reported.
    static constexpr std::size_t kMaxTokenLength = 8191;
    // Errors of one parse logged one a line; the rest are counted in one line.
    static constexpr int kMaxLoggedErrors = 5;

    // Parses length bytes of text, ending early at a zero byte or a 0xFF byte, into root,
    // whose children must already be cleared. The text must stay valid during Parse. Without
    // logged, nothing is logged (the caller reports FirstProblem itself).
    DataLexer(DataNode* root, const char* text, std::size_t length, bool logged = true);
    DataLexer(const DataLexer&) = delete;
    DataLexer& operator=(const DataLexer&) = delete;

    // Reads the whole document; false when an error was reported.
    bool Parse();
    // After Parse: the first parse error or the early end of the text, and its line; an empty
    // text when there was neither.
    const std::string& FirstProblem() const { return firstProblem; }
    int FirstProblemLine() const { return firstProblemLine; }
    // After Parse: the text ended at a zero or 0xFF byte before its length.
    bool EndedEarly() const { return stopByte >= 0; }

private:
    void Load();
    void NextChar();
    void PutChar(int c);
    void PutBytes(const unsigned char* bytes, std::size_t count);
    void TakeChar();
    void Expect(int c);
    int SkipBlanks();
    void ExpectNewline();
    DataNode* ReadItem();
    DataNode* ReadItemList();
    DataNode* ReadGroup();
    void ReadQuoted();
    void ReadComment(bool atLineStart);
    void ReadMeta();
    DataNode* MakeNode(const char* name, std::size_t length);
    void ReadLine();
    void ReadDocument();
    void Error(const char* message);
    void ErrorWithChar(const char* format, int c);
    void NestingTooDeep();

    DataNode* root;
    const unsigned char* cursor;   // next byte to read
    const unsigned char* end;      // end of the text
    int current = -1;              // current character; -1 at the end
    std::size_t tokenLength = 0;   // bytes in token
    DataNode* attach;              // the next item is appended under it
    int attachDepth = 0;           // attach's depth below the root
    int indent[kMaxLevels];        // per level: the indentation width of its line
    DataNode* lineNode[kMaxLevels];   // per level: the head node of its line
    int level = 0;                 // current nesting level; 0 is the root
    int parenDepth = 0;            // open parentheses
    int nesting = 0;               // open groups and meta blocks (recursion depth)
    bool atLineStart = true;       // only blanks, "(", ")" and "," since the last line end
    std::string pending;           // comment lines not yet attached
    int line = 1;                  // current line, from 1
    int stopByte = -1;             // the byte that ended the text early (0x00 or 0xFF); -1 when none
    std::string firstProblem;      // the first error reported, or the early end
    int firstProblemLine = 0;      // its line
    bool tabWarningArmed = true;
    bool overflowReportArmed = true;
    bool nestingReportArmed = true;
    bool failed = false;
    bool logged = true;            // errors and the early end go to the log
    int errorCount = 0;            // errors reported so far
    int lastErrorLine = 0;         // line of the latest of them
    char token[kMaxTokenLength];   // the quoted token or comment being built
};
