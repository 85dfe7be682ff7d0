#pragma once
// The test server's byte helpers: little-endian fields, hexadecimal and decimal arguments, and
// the escaping of texts in report lines (and in command arguments, the other way).

#include <cstdint>
#include <string>
#include <vector>

namespace testserver {

// Packet types the server speaks; the client's names for them.
enum : std::uint16_t {
    kGreeting = 1,
    kChallenge = 2,
    kEchoRequest = 3,
    kEchoReply = 4,
    kPing = 5,
    kPong = 6,
    kLogout = 7,
    kFileData = 8,
    kFileEnd = 9,
    kFileAbort = 10,
    kChannelLogin = 1000,
    kChannelLoginResult = 1001,
    kPlayerInfo = 1059,
    // The garage.
    kOwnedCars = 1060,
    kBuyCar = 1061,
    kBuyCarResult = 1062,
    kPresentCar = 1063,
    kPresentResult = 1064,
    kOwnedParts = 1067,
    kStaffList = 1068,
    kStaffUpdate = 1069,
    kItemListRequest = 1070,
    kItemList = 1071,
    kBuyParts = 1074,
    kBuyPartsResult = 1075,
    kBuyGarageSlot = 1076,
    kGarageResult = 1077,
    kRepairCar = 1078,
    kRepairResult = 1079,
    kHireStaff = 1081,
    kHireStaffResult = 1082,
    kRemoveStaff = 1083,
    kRenewStaff = 1085,
    kRenewStaffResult = 1086,
    kSeatPart = 1151,
    kDrivingAids = 1118,
    kNewPlayer = 1124,
    kCreatePlayer = 1125,
    kCreatePlayerResult = 1126,
    kUdpServer = 1127,
    kUdpDone = 1128,
    kPlayerOptions = 1129,
    kConditionDone = 1058,
    kStateGroups = 1134,
    kQuestInfo = 1135,
    kValue1138 = 1138,
    kLicenseResult = 1145,
    kQuestStep = 1147,
    kQuestUpdate = 1148,
    kRewards = 1149,
    kLicenseRecordsRequest = 1152,
    kLicenseRecords = 1153,
    kFileRequest = 1154,
    kFileOffer = 1155,
    kUploadFiles = 1156,
    kUploadFilesDone = 1157,
    kUdpRegister = 1170,
    kUdpRegisterAck = 1171,
    kLogin = 2000,
    kPasswordResult = 2001,
    kChannelServerInfo = 2002,
    kLauncherLogin = 2003,
};

constexpr std::uint32_t kHeaderSize = 8;
constexpr std::uint32_t kMaxPacketSize = 3072;
// Largest P_FILE_DATA chunk.
constexpr std::uint32_t kMaxChunk = 2048;
constexpr std::uint32_t kGreetingValue = 28;
constexpr std::uint32_t kCookieLifeMs = 60000;
constexpr int kPasswordField = 17;
constexpr int kLauncherBlock = 60;
constexpr int kLauncherSecretOffset = 28;
// Receive room of a stream that is not being read: small, so the peer's sends stall soon.
constexpr int kStalledReceiveRoom = 4096;

inline std::uint16_t GetU16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t GetU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline void PutU16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline bool ParseHex(const std::string& text, std::vector<std::uint8_t>& out)
{
    if (text.size() % 2 != 0)
        return false;
    out.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int value = 0;
        for (int k = 0; k < 2; ++k) {
            const char c = text[i + static_cast<std::size_t>(k)];
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                return false;
            value = value * 16 + digit;
        }
        out.push_back(static_cast<std::uint8_t>(value));
    }
    return true;
}

inline bool ParseNumber(const std::string& text, std::uint32_t* value)
{
    if (text.empty() || text.size() > 10)
        return false;
    std::uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (v > 0xFFFFFFFFull)
        return false;
    *value = static_cast<std::uint32_t>(v);
    return true;
}

// A name as a report shows it: letters, digits and "_.-" as they are, every other byte as %XX,
// so a report line always stays one line of blank-free words.
inline std::string Escape(const std::string& text)
{
    std::string out;
    static const char kHex[] = "0123456789ABCDEF";
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// The reverse of Escape: "%XX" becomes that byte; false for a broken escape.
inline bool Unescape(const std::string& text, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        std::vector<std::uint8_t> byte;
        if (i + 2 >= text.size())
            return false;
        if (!ParseHex(text.substr(i + 1, 2), byte) || byte.size() != 1)
            return false;
        out += static_cast<char>(byte[0]);
        i += 2;
    }
    return true;
}

// A UTF-16 text as a wstr: u16 count of units, then the units.
inline void PutWide(std::vector<std::uint8_t>& out, const std::u16string& text)
{
    PutU16(out, static_cast<std::uint32_t>(text.size()));
    for (char16_t unit : text)
        PutU16(out, unit);
}

// A narrow text as a str.
inline void PutNarrow(std::vector<std::uint8_t>& out, const std::string& text)
{
    PutU16(out, static_cast<std::uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

inline std::string Hex(const std::uint8_t* bytes, std::size_t count)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 15];
    }
    return out;
}

}  // namespace testserver
