// The channel server's part of the test server: the messages after the channel login, the file
// exchange, and the commands that script them (TestServer.h lists them).

#include "tools/testserver/TestServer.h"

#include "net/RecordKinds.h"
#include "tools/testserver/Wire.h"

#include "core/Text.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

using namespace testserver;

namespace {

// The client's limit of P_FILE_REQUEST kinds that name a course and a car.
bool CarriesTarget(std::uint32_t kind)
{
    // ReadRequest, askfile and offer all use this test, so the layouts that are read and written
    // stay in step. Kinds 0 and 1 take seven bytes, other kinds just one.
    return kind == 0 || kind == 1;
}

// Reads a FileRequest; false when the body is shorter. at moves past it.
bool ReadRequest(const std::uint8_t* body, std::uint32_t length, std::uint32_t& at, std::vector<std::uint8_t>& request)
{
    // The kind byte is read next, so there must be at least one byte left. An empty body fails
    // here.
    if (at >= length)
        return false;
    // The seven bytes are kind, course, car and a four-byte value.
    const std::uint32_t size = CarriesTarget(body[at]) ? 7 : 1;
    // Because at is below length here, the subtraction can't wrap, which a sum of at and size
    // could.
    if (length - at < size)
        return false;
    // The bytes are kept in wire form because answers echo them at the head of a kFileOffer. On
    // failure neither request nor at is changed.
    request.assign(body + at, body + at + size);
    at += size;
    return true;
}

// Needs a request as ReadRequest leaves it: never empty, and seven bytes long exactly when it has
// a course and a car. The value is shown signed, so the bytes FF FF FF FF print as -1.
std::string RequestFacts(const std::vector<std::uint8_t>& request)
{
    std::string facts = " kind=" + std::to_string(request[0]);
    if (request.size() == 7) {
        facts += " course=" + std::to_string(request[1]) + " car=" + std::to_string(request[2]) +
                 " value=" + std::to_string(static_cast<std::int32_t>(GetU32(request.data() + 3)));
    }
    return facts;
}

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    // Only a failed open counts as failure; an empty file gives true with no bytes, and QueueFile
    // then offers it without an error.
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// "1:5,2:7" as pairs; false for a broken list.
bool ParsePairs(const std::string& text, std::vector<std::pair<std::uint32_t, std::string>>& pairs)
{
    // An absent list is valid and gives no pairs, so commands can pass an empty text when the
    // argument was left out.
    pairs.clear();
    if (text.empty())
        return true;
    std::istringstream items(text);
    // A trailing comma adds no item, so "1:5," gives one pair. An empty item in the middle, as in
    // "1:5,,2:7", has no colon and breaks the list.
    for (std::string item; std::getline(items, item, ',');) {
        const std::size_t colon = item.find(':');
        std::uint32_t first;
        // Just the part before the colon must be a number. The rest stays text because stategroups
        // sends it as typed, while licence parses it itself. On failure pairs still holds the
        // items read so far.
        if (colon == std::string::npos || !ParseNumber(item.substr(0, colon), &first))
            return false;
        pairs.emplace_back(first, item.substr(colon + 1));
    }
    return true;
}

}  // namespace

// Decodes one message by its type, queues the answers and adds what it decoded to facts. In the
// cases handled here, a malformed body sets bodyOk to false and returns false before anything is
// queued or stored.
bool TestServer::OnChannelMessage(Stream& stream, std::uint16_t type, const std::uint8_t* body, std::uint32_t length,
                                  std::string& facts, bool& bodyOk)
{
    facts = " body=" + Hex(body, length);
    switch (type) {
    case kCreatePlayer: {
        // The body is a two-byte count and then that many two-byte UTF-16 units, so a name of 3
        // units needs exactly 8 bytes. The test for 2 must come first, as GetU16 reads the count.
        // The loop below relies on this check for its bounds.
        if (length < 2 || length != 2u + 2u * GetU16(body)) {
            bodyOk = false;
            return false;
        }
        std::u16string name;
        for (std::uint32_t n = 0; n < GetU16(body); ++n)
            name += static_cast<char16_t>(GetU16(body + 2 + 2 * n));
        const std::string utf8 = Utf16ToUtf8(name);
        facts += " name=" + Escape(utf8);
        std::vector<std::uint8_t> result;
        // The answer carries at most 16 units of the name, while the account and the player info
        // get all of it.
        PutWide(result, name.substr(0, 16));
        result.push_back(acceptNewPlayers ? 1 : 0);
        QueuePacket(stream, kCreatePlayerResult, result);
        // A refused name gets the result alone. An accepted one is stored in the account first,
        // then the result is followed by the player info, the UDP server and the community login,
        // in that order.
        if (acceptNewPlayers && stream.channelAccount) {
            stream.channelAccount->hasPlayer = true;
            stream.channelAccount->playerName = utf8;
            SendPlayerInfo(stream, utf8, stream.channelAccount->licenseLevel, stream.channelAccount->money);
            SendUdpServer(stream);
            CommunityLogin(stream);
        }
        return true;
    }
    case kFileRequest: {
        std::uint32_t at = 0;
        std::vector<std::uint8_t> request;
        // The request must fill the body exactly; bytes left over are as wrong as missing ones.
        if (!ReadRequest(body, length, at, request) || at != length) {
            bodyOk = false;
            return false;
        }
        facts += RequestFacts(request);
        // The file is chosen by kind alone. Course and car play no part in the lookup and are just
        // echoed in the offer.
        auto best = bestFiles.find(request[0]);
        if (best == bestFiles.end() || best->second.path.empty()) {
            // With no file set, the answer is the echoed request, error byte 1 and size 0, the
            // same form QueueFile sends for a file it can't read.
            std::vector<std::uint8_t> offer = request;
            offer.push_back(1);
            PutU32(offer, 0);
            QueuePacket(stream, kFileOffer, offer);
        } else {
            QueueFile(stream, request, best->second);
        }
        return true;
    }
    case kFileOffer: {
        std::uint32_t at = 0;
        std::vector<std::uint8_t> request;
        // After the request come exactly five bytes: one for the error and four for the size.
        if (!ReadRequest(body, length, at, request) || length - at != 5) {
            bodyOk = false;
            return false;
        }
        const std::uint32_t error = body[at];
        const std::uint32_t size = GetU32(body + at + 1);
        facts += RequestFacts(request) + " error=" + std::to_string(error) +
                 " size=" + std::to_string(static_cast<std::int32_t>(size));
        // An offer starts an upload only if askfile asked for one. The flag is cleared even when
        // the client reports an error, so each offer needs its own askfile.
        if (stream.uploadAsked) {
            stream.uploadAsked = false;
            if (error == 0) {
                stream.uploading = true;
                stream.uploadSize = size;
                stream.upload.clear();
                // With size 0 there is no data to wait for, so the upload is completed here, which
                // writes an empty file.
                if (size == 0)
                    return OnUploadData(stream, nullptr, 0);
            }
        }
        return true;
    }
    case kUploadFiles:
        QueuePacket(stream, kUploadFilesDone, {});
        return true;
    default: {
        // The handlers are tried in turn until one sets handled, and that one's result is
        // returned. OnRaceMessage comes last and has no handled flag, so its result stands for
        // whatever the others left.
        bool handled = false;
        bool keep = OnRoomMessage(stream, type, body, length, facts, bodyOk, handled);
        if (handled)
            return keep;
        keep = OnCommunityMessage(stream, type, body, length, facts, bodyOk, handled);
        if (handled)
            return keep;
        keep = OnGarageMessage(stream, type, body, length, facts, bodyOk, handled);
        if (handled)
            return keep;
        keep = OnProgressMessage(stream, type, body, length, facts, bodyOk, handled);
        return handled ? keep : OnRaceMessage(stream, type, body, length, facts, bodyOk);
    }
    }
}

// Gathers an upload in memory and writes it to uploadPath once the size from the client's offer is
// reached. OnChannelMessage must have set uploadSize and emptied the buffer first.
bool TestServer::OnUploadData(Stream& stream, const std::uint8_t* chunk, std::uint32_t count)
{
    // More data than was offered is refused whole. With a size of 100 and 90 bytes held, a chunk
    // of 20 is reported and none of it is kept.
    if (stream.upload.size() + count > stream.uploadSize) {
        Report("bad port=channel conn=" + std::to_string(stream.id) + " reason=upload");
        return false;
    }
    stream.upload.insert(stream.upload.end(), chunk, chunk + count);
    if (stream.upload.size() < stream.uploadSize)
        return true;
    // The upload ends here whether or not the file can be written.
    stream.uploading = false;
    bool stored = false;
    if (std::FILE* file = std::fopen(stream.uploadPath.c_str(), "wb")) {
        stored = std::fwrite(stream.upload.data(), 1, stream.upload.size(), file) == stream.upload.size();
        // Buffered bytes may reach the disk only on closing, so a failing fclose also counts as
        // not stored. It stands left of the && so that the file is closed even after a short
        // write.
        stored = std::fclose(file) == 0 && stored;
    }
    Report("upload conn=" + std::to_string(stream.id) + " size=" + std::to_string(stream.upload.size()) +
           (stored ? " stored=yes" : " stored=no"));
    // A failed write shows up as stored=no in the report and isn't returned as an error.
    return true;
}

// The name, license and money are parameters so that the player command can send values that
// differ from the account's. The fields have no tags, so their order and widths are the format.
void TestServer::SendPlayerInfo(Stream& stream, const std::string& name, std::uint32_t license, std::uint32_t money)
{
    std::vector<std::uint8_t> body;
    PutWide(body, Utf8ToUtf16(name));
    // Without an account the id is 0, and so is the slot count below.
    PutU32(body, stream.channelAccount ? stream.channelAccount->userNumber : 0);  // player id
    PutWide(body, u"");                 // introduction
    PutWide(body, u"");                 // club name
    PutU32(body, 0);                    // no club
    body.push_back(0);                  // club grade
    body.push_back(static_cast<std::uint8_t>(stream.channelAccount ? stream.channelAccount->garage.slots : 0));
    body.push_back(static_cast<std::uint8_t>(license));
    PutU32(body, money);
    PutU32(body, 0);                    // cash
    PutU32(body, 0);                    // event status
    for (int n = 0; n < 14; ++n)
        PutU32(body, 0);                // race counters
    body.push_back(0);                  // jackpot points
    PutNarrow(body, "zzzzzzzzzz");      // no results yet
    QueuePacket(stream, kPlayerInfo, body);
}

void TestServer::SendUdpServer(Stream& stream)
{
    std::vector<std::uint8_t> body;
    // This is the IPv4 loopback address, so the client has to run on the same machine as the
    // server.
    PutU32(body, 0x7F000001u);
    // Port 0 is sent when the udpserver command chose zero; udpSocket is used only in the other
    // case.
    PutU16(body, udpServerZero ? 0 : udpSocket->LocalAddress().port);
    QueuePacket(stream, kUdpServer, body);
}

// Queues the offer and then the file in chunks, with the disturbances that file asks for: a false
// size, a second offer midway or an early end. request must hold at least the kind byte.
void TestServer::QueueFile(Stream& stream, const std::vector<std::uint8_t>& request, const BestFile& file)
{
    std::vector<std::uint8_t> bytes;
    const bool read = ReadWholeFile(file.path, bytes);
    std::vector<std::uint8_t> offer = request;
    offer.push_back(read ? 0 : 1);
    // An announced size replaces the real one in the offer only; the loop below still sends the
    // bytes the file has.
    PutU32(offer, !read ? 0 : file.hasAnnounce ? file.announce : static_cast<std::uint32_t>(bytes.size()));
    QueuePacket(stream, kFileOffer, offer);
    if (!read)
        return;
    std::size_t sent = 0;
    bool secondSent = false;
    while (sent < bytes.size()) {
        // A negative cutAt means no cut. A cutAt of 0 stops before the first chunk, so the offer
        // is followed by no data.
        if (file.cutAt >= 0 && sent >= static_cast<std::size_t>(file.cutAt))
            break;
        // The second offer goes between chunks, at the first boundary at or past secondAt; 0 puts
        // it before any data. If the data ends or is cut before that point, it isn't sent.
        if (!secondSent && file.secondAt >= 0 && sent >= static_cast<std::size_t>(file.secondAt)) {
            std::vector<std::uint8_t> second = request;
            // Flipping the lowest bit turns kind 0 into 1 and 1 into 0, or 2 into 3. Both kinds of
            // such a pair have the same layout, so the copied request still fits.
            second[0] = static_cast<std::uint8_t>(request[0] ^ 1);
            second.push_back(0);
            PutU32(second, 100);
            QueuePacket(stream, kFileOffer, second);
            secondSent = true;
        }
        std::size_t count = std::min<std::size_t>(kMaxChunk, bytes.size() - sent);
        // Shortens the last chunk so that exactly cutAt bytes go out. The check at the top of the
        // loop keeps sent below cutAt, so the subtraction can't wrap.
        if (file.cutAt >= 0)
            count = std::min<std::size_t>(count, static_cast<std::size_t>(file.cutAt) - sent);
        // Each chunk starts with its length, low byte first: 300 bytes give 2C 01.
        std::vector<std::uint8_t> chunk(2 + count);
        chunk[0] = static_cast<std::uint8_t>(count);
        chunk[1] = static_cast<std::uint8_t>(count >> 8);
        std::copy_n(bytes.data() + sent, count, chunk.data() + 2);
        QueuePacket(stream, kFileData, chunk);
        sent += count;
    }
    // Applies even when the file is shorter than cutAt. Without a cut nothing follows the data,
    // and the client can tell the end only by the announced size.
    if (file.cutAt >= 0) {
        if (file.cutByClose)
            stream.closeWhenWritten = true;
        else
            QueuePacket(stream, kFileEnd, {});
    }
}

// Fills the command table. Each command returns an empty text on success or the reason it failed.
// The helpers are captured by copy because the commands outlive this function's locals.
void TestServer::RegisterChannelCommands()
{
    auto has = [](const std::vector<std::string>& words, const char* word) {
        return std::find(words.begin(), words.end(), word) != words.end();
    };
    auto number = [](const Arguments& args, const char* key, std::uint32_t* value, std::uint32_t fallback) {
        // A missing key isn't an error: it gives the fallback. False means that the key is there
        // but its text isn't a number.
        auto it = args.find(key);
        if (it == args.end()) {
            *value = fallback;
            return true;
        }
        return ParseNumber(it->second, value);
    };
    auto choice = [has](const std::vector<std::string>& words, const char* on, const char* off, bool* value) {
        // If both words are given, the first one wins; if neither is, the value keeps its old
        // setting.
        if (has(words, on))
            *value = true;
        else if (has(words, off))
            *value = false;
        else
            return false;
        return true;
    };
    // One reward record of a kind: reason, kind, value, then the payload the kind carries.
    auto putReward = [](std::vector<std::uint8_t>& body, std::uint32_t kind, std::uint32_t reason, std::uint32_t value) {
        body.push_back(static_cast<std::uint8_t>(reason));
        body.push_back(static_cast<std::uint8_t>(kind));
        body.push_back(0);
        // The payload width depends on the kind: four bytes for money, one for a license or
        // upgrade point, two for a quest with the low byte first. Other kinds end after the three
        // leading bytes.
        if (kind == kRewardMoney)
            PutU32(body, value);
        else if (kind == kRewardLicense || kind == kRewardUpgradePoint)
            body.push_back(static_cast<std::uint8_t>(value));
        else if (kind == kRewardQuest)
            body.insert(body.end(), {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)});
    };
    // The range test relies on the numeric order of the constants and shuts out both ends,
    // kRewardCar and kRewardPartUnlock. The kind must also fit the single byte it is sent in.
    auto rewardKindOk = [](std::uint32_t kind) { return kind < 256 && (kind < kRewardCar || kind > kRewardPartUnlock); };

    // Sets the flag that the next kCreatePlayer message is answered by; nothing is sent now.
    commands["newplayer"] = [this, choice](const Arguments&, const std::vector<std::string>& words) -> std::string {
        return choice(words, "accept", "refuse", &acceptNewPlayers) ? "" : "accept or refuse needed";
    };
    commands["udpserver"] = [this, choice](const Arguments&, const std::vector<std::string>& words) -> std::string {
        return choice(words, "zero", "own", &udpServerZero) ? "" : "own or zero needed";
    };
    commands["logout"] = [this, choice](const Arguments&, const std::vector<std::string>& words) -> std::string {
        return choice(words, "close", "stay", &closeOnChannelLogout) ? "" : "close or stay needed";
    };
    commands["player"] = [this, number](const Arguments& args, const std::vector<std::string>&) -> std::string {
        Stream* stream = FindStream(args);
        if (!stream || !stream->channelAccount)
            return "no channel stream";
        // Whatever isn't given is taken from the account. The account itself isn't changed, so a
        // later player command without arguments sends the stored values again.
        std::string name = stream->channelAccount->playerName;
        if (args.count("name") && !Unescape(args.at("name"), name))
            return "bad name";
        std::uint32_t license, money;
        if (!number(args, "license", &license, stream->channelAccount->licenseLevel) ||
            !number(args, "money", &money, stream->channelAccount->money))
            return "bad number";
        SendPlayerInfo(*stream, name, license, money);
        return "";
    };
    commands["stategroups"] = [this](const Arguments& args, const std::vector<std::string>&) -> std::string {
        Stream* stream = FindStream(args);
        if (!stream)
            return "no stream";
        std::vector<std::pair<std::uint32_t, std::string>> groups;
        // The count is sent as one byte, hence the limit of 255. Without list= the message goes
        // out with a count of 0.
        if (!ParsePairs(args.count("list") ? args.at("list") : "", groups) || groups.size() > 255)
            return "bad list";
        std::vector<std::uint8_t> body{static_cast<std::uint8_t>(groups.size())};
        for (const auto& [group, digits] : groups) {
            body.push_back(static_cast<std::uint8_t>(group));
            PutNarrow(body, digits);
        }
        QueuePacket(*stream, kStateGroups, body);
        return "";
    };
    commands["quest"] = [this, number](const Arguments& args, const std::vector<std::string>&) -> std::string {
        Stream* stream = FindStream(args);
        if (!stream)
            return "no stream";
        std::uint32_t group, item, state;
        if (!number(args, "group", &group, 0) || !number(args, "item", &item, 0) || !number(args, "state", &state, 0))
            return "bad number";
        QueuePacket(*stream, kQuestInfo,
                    {static_cast<std::uint8_t>(group), static_cast<std::uint8_t>(item), static_cast<std::uint8_t>(state)});
        return "";
    };
    // Builds the same command for two message types. The type is captured by value, so each
    // command keeps its own.
    auto rewardCommand = [this, number, putReward, rewardKindOk](std::uint16_t type) {
        return [this, number, putReward, rewardKindOk, type](const Arguments& args,
                                                             const std::vector<std::string>&) -> std::string {
            Stream* stream = FindStream(args);
            if (!stream)
                return "no stream";
            std::uint32_t group, item, count, kind, reason, value;
            // A bare command sends one record of kind 1 with value 0. The count must fit one byte,
            // and 0 is allowed and gives a message without records.
            if (!number(args, "group", &group, 0) || !number(args, "item", &item, 0) ||
                !number(args, "count", &count, 1) || !number(args, "kind", &kind, 1) ||
                !number(args, "reason", &reason, 0) || !number(args, "value", &value, 0) || count > 255)
                return "bad number";
            if (!rewardKindOk(kind))
                return "kind not supported";
            std::vector<std::uint8_t> body;
            // Only a quest update starts with the group and item; after that both messages have
            // the same layout.
            if (type == kQuestUpdate) {
                body.push_back(static_cast<std::uint8_t>(group));
                body.push_back(static_cast<std::uint8_t>(item));
            }
            body.push_back(static_cast<std::uint8_t>(count));
            // The records differ in their value alone: count=3 value=10 sends 10, 11 and 12.
            for (std::uint32_t n = 0; n < count; ++n)
                putReward(body, kind, reason, value + n);
            QueuePacket(*stream, type, body);
            return "";
        };
    };
    commands["questupdate"] = rewardCommand(kQuestUpdate);
    commands["rewards"] = rewardCommand(kRewards);
    commands["licence"] = [this, number](const Arguments& args, const std::vector<std::string>&) -> std::string {
        Stream* stream = FindStream(args);
        if (!stream)
            return "no stream";
        std::uint32_t category;
        std::vector<std::pair<std::uint32_t, std::string>> records;
        if (!number(args, "category", &category, 0) || category > 0xFFFF ||
            !ParsePairs(args.count("records") ? args.at("records") : "", records))
            return "bad arguments";
        std::vector<std::uint8_t> body;
        PutU16(body, category);
        PutU16(body, static_cast<std::uint32_t>(records.size()));
        for (const auto& [mission, time] : records) {
            std::uint32_t value;
            // ParsePairs leaves the part after the colon unchecked, so it is parsed here. The
            // message is queued after the loop, so one bad time means that nothing is sent.
            if (!ParseNumber(time, &value))
                return "bad time";
            PutU16(body, mission);
            PutU32(body, value);
        }
        QueuePacket(*stream, kLicenseRecords, body);
        return "";
    };
    commands["value1138"] = [this, number](const Arguments& args, const std::vector<std::string>&) -> std::string {
        Stream* stream = FindStream(args);
        if (!stream)
            return "no stream";
        std::uint32_t a, b;
        if (!number(args, "a", &a, 0) || !number(args, "b", &b, 0))
            return "bad number";
        std::vector<std::uint8_t> body;
        PutU32(body, a);
        body.push_back(static_cast<std::uint8_t>(b));
        QueuePacket(*stream, kValue1138, body);
        return "";
    };
    commands["askfile"] = [this, number](const Arguments& args, const std::vector<std::string>&) -> std::string {
        Stream* stream = FindStream(args);
        if (!stream)
            return "no stream";
        std::uint32_t kind, course, car, value;
        if (!number(args, "kind", &kind, 0) || !number(args, "course", &course, 0) || !number(args, "car", &car, 0) ||
            !number(args, "value", &value, 0) || kind > 255 || !args.count("store"))
            return "kind= and store= needed";
        // Has to match what ReadRequest takes: the kind alone, or seven bytes for kinds 0 and 1.
        std::vector<std::uint8_t> body{static_cast<std::uint8_t>(kind)};
        if (CarriesTarget(kind)) {
            body.push_back(static_cast<std::uint8_t>(course));
            body.push_back(static_cast<std::uint8_t>(car));
            PutU32(body, value);
        }
        // The flag and path wait on the stream until the client's kFileOffer arrives and
        // OnUploadData writes the file. Another askfile before then replaces the path.
        stream->uploadAsked = true;
        stream->uploadPath = args.at("store");
        QueuePacket(*stream, kFileRequest, body);
        return "";
    };
    commands["bestfile"] = [this, has, number](const Arguments& args, const std::vector<std::string>& words) -> std::string {
        std::uint32_t kind;
        // number would quietly turn a missing kind into 0, so its presence is tested separately.
        if (!args.count("kind") || !number(args, "kind", &kind, 0))
            return "kind= needed";
        if (has(words, "none")) {
            bestFiles.erase(kind);
            return "";
        }
        // The entry is built aside and stored at the end, so a bad argument leaves the earlier
        // setting for this kind in force.
        BestFile file;
        if (!args.count("path"))
            return "path= or none needed";
        // The path isn't opened here. QueueFile reads it anew for each request, so a file changed
        // in between is sent in its new form.
        file.path = args.at("path");
        std::uint32_t value;
        if (args.count("announce")) {
            if (!number(args, "announce", &value, 0))
                return "bad announce";
            file.hasAnnounce = true;
            file.announce = value;
        }
        if (args.count("cut")) {
            // Without at= the cut falls at 0, before any data.
            if (!number(args, "at", &value, 0) || (args.at("cut") != "end" && args.at("cut") != "close"))
                return "cut=end|close and at= needed";
            file.cutAt = static_cast<int>(value);
            file.cutByClose = args.at("cut") == "close";
        }
        if (args.count("second")) {
            if (!number(args, "second", &value, 0))
                return "bad second";
            file.secondAt = static_cast<int>(value);
        }
        bestFiles[kind] = file;
        return "";
    };
    commands["offer"] = [this, number](const Arguments& args, const std::vector<std::string>&) -> std::string {
        Stream* stream = FindStream(args);
        if (!stream)
            return "no stream";
        std::uint32_t kind, size;
        if (!number(args, "kind", &kind, 0) || !number(args, "size", &size, 0) || kind > 255)
            return "bad number";
        std::vector<std::uint8_t> request{static_cast<std::uint8_t>(kind)};
        // Stands for course 0, car 0 and a value of -1, which brings the request to the seven
        // bytes these kinds need.
        if (CarriesTarget(kind))
            request.insert(request.end(), {0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
        // With a path the file's data follows the offer, and size is announced in place of the
        // real length, even when it was left out and is 0. Without a path the offer goes out
        // alone, with no data behind it.
        if (args.count("path")) {
            BestFile file;
            file.path = args.at("path");
            file.hasAnnounce = true;
            file.announce = size;
            QueueFile(*stream, request, file);
        } else {
            std::vector<std::uint8_t> offer = request;
            offer.push_back(0);
            PutU32(offer, size);
            QueuePacket(*stream, kFileOffer, offer);
        }
        return "";
    };
}
