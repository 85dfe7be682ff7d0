/*
 * Prices car repairs, matches decal locations to part types, tallies race letters, and converts
 * two compact stored forms: state digits in a string and guide bits in base64. The repair cost
 * builds on the price lookup, which prefers loaded data over the built-in table. The guide text
 * passes through a fixed stack buffer on the way in, and the writer lays its bytes out in the
 * order the reader expects, so both must change together.
 */
#include "game/session/SessionHelpers.h"

#include "core/Base64.h"
#include "car/CarGrade.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "net/ProtocolRecords.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Repair prices by grade when the data has none; the last entry is "no grade".
constexpr int kDefaultRepairPrices[kCarGradeCount + 1] = {3000, 5000, 8000, 10000, 20000, 20000, 0};

// Base64 characters of whole groups that fit the decode buffer: 42 groups, 126 bytes.
constexpr std::size_t kGuideTextLimit = GuideState::kDecodeBytes / 3 * 4;

// The bytes a whole base64 text decodes to: three per complete group of four characters, less
// the padding of the last one.
std::size_t DecodedLength(const char* text, std::size_t size)
{
    // An unfinished last group is not counted. A 24-character text ending in "==" gives 6 * 3 - 2
    // = 16 bytes.
    std::size_t groups = size / 4;
    if (groups == 0)
        return 0;
    std::size_t padding = 0;
    if (size >= 2 && text[size - 1] == '=' && text[size - 2] == '=')
        padding = 2;
    else if (text[size - 1] == '=')
        padding = 1;
    return groups * 3 - padding;
}

}  // namespace

int GetRepairPrice(int grade)
{
    DataNode* root = GetDataRoot();
    DataNode* prices = root ? root->Find("reward.repairPrice") : nullptr;
    // The table serves only when the whole price node is absent. Once the node exists, a grade it
    // lacks costs 0 and does not fall back to the table.
    if (!prices)
        return grade >= 0 && grade <= kCarGradeCount ? kDefaultRepairPrices[grade] : 0;
    const char* name = CarGradeName(grade);
    return name ? prices->GetInt(name, 0) : 0;
}

void ComputeRepairCost(int grade, float damagePercent, Price& price)
{
    // Computed in double and cut toward zero: grade price 8000 at 12.5 percent gives 1000.
    const double money = std::trunc(static_cast<double>(GetRepairPrice(grade)) * damagePercent * 0.01);
    // The range must be settled before the cast, because converting a NaN or an out-of-range
    // double to an integer is undefined in C++. NaN also fails every comparison below, so it has
    // to be caught first.
    if (!std::isfinite(money))
        price.money = 0;
    else if (money >= std::numeric_limits<std::int32_t>::max())
        price.money = std::numeric_limits<std::int32_t>::max();
    else if (money <= std::numeric_limits<std::int32_t>::min())
        price.money = std::numeric_limits<std::int32_t>::min();
    else
        price.money = static_cast<std::int32_t>(money);
    price.cash = 0;
}

const char* GetDecalLocationPartType(int decalLocationId)
{
    const char* location = IdCatalog::NameOf("decalLoc", decalLocationId);
    if (!location)
        return nullptr;
    // Tested ahead of the catalog, so a location holding "body" gives that answer even if it also
    // holds another part type's name.
    if (std::strstr(location, "body"))
        return "body";
    std::vector<int> ids;
    IdCatalog::GetIds("partType", ids);
    const char* found = nullptr;
    int foundId = 0;
    // The first part type in id order whose name the location holds.
    for (int id : ids) {
        const char* partType = IdCatalog::NameOf("partType", id);
        // An empty name is skipped because strstr finds it in every text. Comparing ids makes the
        // lowest matching id win whatever order GetIds delivers.
        if (partType && *partType && std::strstr(location, partType) && (!found || id < foundId)) {
            found = partType;
            foundId = id;
        }
    }
    return found;
}

void CountLastTenResults(const PlayerInfoStat& stat, int& c, int& d, int& e, int& b)
{
    c = d = e = b = 0;
    // Stops at the first zero, so a player with fewer races is counted correctly, and never reads
    // the array's last element. Other letters are passed over without ending the count.
    for (int i = 0; i < kLastTenSize - 1 && stat.last10[i] != 0; ++i) {
        switch (stat.last10[i]) {
        case 'c': ++c; break;
        case 'd': ++d; break;
        case 'e': ++e; break;
        case 'b': ++b; break;
        default: break;
        }
    }
}

// Items count from 1 and an item past the stored digits reads as 0: with digits "203", item 3
// gives 3 and item 4 gives 0.
int StateGroupEntry::GetState(int n) const
{
    if (n < 1 || static_cast<std::size_t>(n) > digits.size())
        return 0;
    return digits[static_cast<std::size_t>(n) - 1] - '0';
}

// Returns true only when the stored digits changed; a rejected value and an unchanged one both
// give false.
bool StateGroupEntry::SetState(int n, int digit)
{
    if (n < 1 || digit < 0 || digit > 9) {
        LogError("StateGroupEntry: state out of range; group=%u item=%d state=%d", groupId, n, digit);
        return false;
    }
    const char wanted = static_cast<char>('0' + digit);
    const std::size_t at = static_cast<std::size_t>(n) - 1;
    if (at < digits.size()) {
        if (digits[at] == wanted)
            return false;
        digits[at] = wanted;
        return true;
    }
    // An item beyond the end already reads as 0, so the string is not grown for it.
    if (digit == 0)
        return false;
    // Fills the gap with zeros: "1" with item 4 set to 5 becomes "100" and then "1005". The string
    // can't shrink here, since at is no smaller than its size.
    digits.resize(at, '0');
    digits.push_back(wanted);
    return true;
}

void GuideState::SetFromText(const char* text)
{
    if (!text)
        return;
    const std::size_t size = std::strlen(text);
    // Only whole groups that fit the buffer are decoded; the rest of a longer text lies beyond
    // the four words kept anyway.
    char head[kGuideTextLimit + 1];
    // Cutting at 168 characters keeps the groups whole, so the piece decodes on its own.
    const std::size_t headSize = size < kGuideTextLimit ? size : kGuideTextLimit;
    std::memcpy(head, text, headSize);
    head[headSize] = 0;
    std::uint8_t bytes[kDecodeBytes] = {};
    std::size_t decoded = 0;
    Base64Decode(head, bytes, sizeof bytes, &decoded);

    // A cut text is measured from its full length, so the message below reports its real size: 176
    // unpadded characters count as 132 bytes, or 1056 bits, though only 126 bytes were decoded.
    const std::size_t fullLength = headSize < size ? DecodedLength(text, size) : decoded;
    // Bytes that do not fill a word are dropped, so a text of 6 bytes sets only the first 32 bits.
    std::size_t words = fullLength / 4;
    constexpr std::size_t kWords = kBits / 32;
    if (words > kWords) {
        LogInfo("guideState(%s) contains more bits (%zu / %d), additional bits are truncated", text, 8 * fullLength,
                kBits);
        words = kWords;
    }
    for (std::size_t w = 0; w < words; ++w) {
        const std::uint32_t word = static_cast<std::uint32_t>(bytes[4 * w]) |
                                   (static_cast<std::uint32_t>(bytes[4 * w + 1]) << 8) |
                                   (static_cast<std::uint32_t>(bytes[4 * w + 2]) << 16) |
                                   (static_cast<std::uint32_t>(bytes[4 * w + 3]) << 24);
        // Clear bits are written too, so a decoded word replaces the old one instead of merging
        // with it.
        for (int bit = 0; bit < 32; ++bit)
            bits.Set(static_cast<std::uint32_t>(32 * w + bit), ((word >> bit) & 1u) != 0);
    }
}

const char* LocationStringKey(std::uint32_t location)
{
    switch (location) {
    case 0:
        return "lobby_garage";
    case 1:
        return "lobby_race_room";
    default:
        return "";
    }
}

std::string GuideState::ToText() const
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t word : bits.Words()) {
        // Lowest byte first, matching how SetFromText assembles its words.
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<std::uint8_t>(word >> shift));
    }
    std::string text;
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const std::size_t left = bytes.size() - at;
        const std::uint32_t group = (static_cast<std::uint32_t>(bytes[at]) << 16) |
                                    (left > 1 ? static_cast<std::uint32_t>(bytes[at + 1]) << 8 : 0u) |
                                    (left > 2 ? static_cast<std::uint32_t>(bytes[at + 2]) : 0u);
        text.push_back(kAlphabet[(group >> 18) & 63]);
        text.push_back(kAlphabet[(group >> 12) & 63]);
        // Padding stands in for the missing bytes of the last group: four words are 16 bytes,
        // which make five full groups and one single byte, so 24 characters ending in "==".
        text.push_back(left > 1 ? kAlphabet[(group >> 6) & 63] : '=');
        text.push_back(left > 2 ? kAlphabet[group & 63] : '=');
    }
    return text;
}
