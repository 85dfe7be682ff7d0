#pragma once
// The community's small text helpers, shared by its chat, its lists and mail, and by its wire
// and offline links.
//
//     SendWhere(CutText(name, CommunityModel::kMaxSentName).c_str());

#include "net/ProtocolRecords.h"

#include <cstddef>
#include <string>

// At most max characters of text (null: empty), for what goes to the server.
std::u16string CutText(const char16_t* text, std::size_t max);
// Player names compare with A-Z folded, as the server compares them.
bool SameName(const char16_t* a, const char16_t* b);
// The display text of a name check's failure (codes 1..5; "" for others).
const char16_t* NameErrorText(int code);
// "%d%02d%02d%02d%02d%02d" of the local time now.
void MakeTimeStamp(char (&out)[kTimeStampSize]);
