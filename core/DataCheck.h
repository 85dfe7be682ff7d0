#pragma once
// The check line of a built data file. The resource build writes every data file it makes with
// one line in front of the text, a comment to any reader that does not know it:
//
//     # data check; bytes=5123 md5=9e107d9d372bb6826bd81d3542a419d6
//
// the length and the MD5 digest of the text after that line. The data readers
// (DataNode::ParseBuffer and LoadFile, and so the data root) take the line off and compare: a
// file cut short, grown, or changed since the build (a copy that stopped half-way, a flipped
// byte) is told apart from a sound one, even where its text still parses. A text without the
// line (a hand-made file, the player's own files, text from memory) is read as it is.
//
// A text that is no longer what was built is logged in one line naming the document
// ("DataLexer: data file damaged since it was built, read as far as it goes; file=%s reason=%s"),
// or put in the reader's report for the callers that take one; the tree still holds what could be
// read and the parse's answer stands. The parse of a text cut short logs nothing more (its errors
// would only be the cut's). The data root (core/DataRoot.h) keeps such files as they are and
// remembers them (IsDataFileDamaged below) for the tables that must be whole or not at all.
//
//     std::string text = FormatDocument(&document);
//     std::string file = MakeDataCheckLine(text) + text;
//
//     DataCheck check = CheckBuiltData(bytes, size);
//     if (check.result == DataCheckResult::Damaged) LogError("... reason=%s", check.problem.c_str());
//     bytes += check.lineLength; size -= check.lineLength;   // the text itself

#include <cstddef>
#include <string>
#include <string_view>

// What every check line begins with.
constexpr char kDataCheckPrefix[] = "# data check;";

enum class DataCheckResult {
    Unchecked,  // no check line: not a built file
    Intact,     // the text is the one the build wrote
    Damaged,    // cut, grown or changed since the build, or its check line is unreadable
};

struct DataCheck {
    DataCheckResult result = DataCheckResult::Unchecked;
    std::size_t lineLength = 0;  // bytes of the check line with its line end (0 when none)
    std::string problem;         // for Damaged: what is wrong, in a few words
    bool cut = false;            // for Damaged: shorter than built (its end is missing)
};

// The check line (with its CR LF) for text.
std::string MakeDataCheckLine(std::string_view text);
// Looks for the check line at the start of length bytes and checks the rest against it.
DataCheck CheckBuiltData(const char* bytes, std::size_t length);

// Whether a file of the global data root ("license.g", "part/engine.g"; core/DataRoot.h) is a
// built file that is no longer what the build wrote (cut, grown or changed; logged when it was
// read). Its node holds what could be read; a table that must be whole or not at all refuses it.
bool IsDataFileDamaged(const char* relativePath);
// The files of the global data root that IsDataFileDamaged answers for, by their paths
// ("Resource/Data/part/engine.g"), joined by ","; "none" when there are none.
std::string DamagedDataFileList();
