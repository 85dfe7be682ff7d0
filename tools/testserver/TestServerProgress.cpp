// The progress part of the test server: licence results and records kept per account, quest
// steps and the conditions a player met, and the commands that script the rewards they pay
// (TestServer.h lists them).

#include "tools/testserver/TestServer.h"

#include "net/RecordKinds.h"
#include "tools/testserver/Wire.h"

#include <algorithm>
#include <sstream>

using namespace testserver;

namespace {

// The mission group of the state groups: licence medals.
constexpr std::uint8_t kLicenceGroup = 0;
// The quest state a claimed step leads to.
constexpr std::uint8_t kQuestClaimedState = 3;

// One reward record of a kind, as the channel part's questupdate writes it.
void PutReward(std::vector<std::uint8_t>& body, std::uint32_t kind, std::uint32_t reason, std::uint32_t value)
{
    // The reason goes out ahead of the kind, the reverse of the parameter order, and each is cut
    // to its low byte.
    body.push_back(static_cast<std::uint8_t>(reason));
    body.push_back(static_cast<std::uint8_t>(kind));
    body.push_back(0);
    // The kind decides how long the payload is: four bytes for money, one for a licence or upgrade
    // point, two (low byte first) for a quest. Other kinds end after the three bytes above and
    // their value is dropped.
    if (kind == kRewardMoney)
        PutU32(body, value);
    else if (kind == kRewardLicense || kind == kRewardUpgradePoint)
        body.push_back(static_cast<std::uint8_t>(value));
    else if (kind == kRewardQuest)
        body.insert(body.end(), {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)});
}

// Puts a three-byte head in front of reward records that PutReward has already encoded. The count
// is not checked against the records, so callers must keep the two in step.
std::vector<std::uint8_t> QuestUpdate(std::uint8_t group, std::uint8_t item, int count,
                                      const std::vector<std::uint8_t>& records)
{
    std::vector<std::uint8_t> body{group, item, static_cast<std::uint8_t>(count)};
    body.insert(body.end(), records.begin(), records.end());
    return body;
}

}  // namespace

// Dispatches on the message type. A wrong length clears bodyOk and returns false before the body
// is read; a type not listed here clears handled but still returns true, so the caller must look
// at handled first.
bool TestServer::OnProgressMessage(Stream& stream, std::uint16_t type, const std::uint8_t* body, std::uint32_t length,
                                   std::string& facts, bool& bodyOk, bool& handled)
{
    handled = true;
    switch (type) {
    case kConditionDone:
        if (length != 1) {
            bodyOk = false;
            return false;
        }
        facts += " condition=" + std::to_string(body[0]);
        return true;
    case kLicenseResult: {
        if (length != 6) {
            bodyOk = false;
            return false;
        }
        const std::uint8_t mission = body[0];
        const std::uint32_t state = body[1];
        const std::uint32_t time = GetU32(body + 2);
        bool best = false;
        bool better = false;
        // Without a channel account nothing is stored, and the result is then answered as one that
        // improved nothing.
        if (Account* account = stream.channelAccount) {
            Account::LicenceRecord& record = account->licenceRecords[mission];
            // The stored medal only rises. With medal 2 on record, a result of 2 or 1 is not
            // better and pays nothing, while 3 replaces it and pays the scripted rewards.
            better = state > record.medal;
            if (better)
                record.medal = state;
            // A failed run makes no record.
            best = state > 0 && (record.time == 0 || time < record.time);
            // Medal and time are judged apart: a run with a lower medal can still set the best
            // time. A stored time of 0 stands for no time yet, so the first passed run is taken
            // whatever its time.
            if (best)
                record.time = time;
        }
        facts += " mission=" + std::to_string(mission) + " state=" + std::to_string(state) +
                 " time=" + std::to_string(time) + (best ? " best=yes" : " best=no");
        // The switch silences only the answer; the record above has been updated either way.
        if (answerLicenceResults) {
            QueuePacket(stream, kQuestUpdate,
                        better ? QuestUpdate(kLicenceGroup, mission, licenceRewards.count, licenceRewards.records)
                               : QuestUpdate(kLicenceGroup, mission, 0, {}));
        }
        return true;
    }
    case kLicenseRecordsRequest: {
        if (length != 2) {
            bodyOk = false;
            return false;
        }
        const std::uint32_t category = GetU16(body);
        // A category that the missions command has not set up filters nothing, so every timed
        // record is listed. One set up with an empty list matches no mission and gives a count of
        // 0.
        const auto listed = categoryMissions.find(category);
        std::vector<std::uint8_t> records;
        std::uint32_t count = 0;
        if (const Account* account = stream.channelAccount) {
            for (const auto& [mission, record] : account->licenceRecords) {
                // A mission that was only failed has an entry but no time, and is left out.
                if (record.time == 0)
                    continue;
                if (listed != categoryMissions.end() &&
                    std::find(listed->second.begin(), listed->second.end(), mission) == listed->second.end())
                    continue;
                PutU16(records, mission);
                PutU32(records, record.time);
                ++count;
            }
        }
        // The count stands before the records on the wire but is known only after the filter has
        // run, so the records are collected in a buffer of their own and appended here.
        std::vector<std::uint8_t> answer;
        PutU16(answer, category);
        PutU16(answer, count);
        answer.insert(answer.end(), records.begin(), records.end());
        QueuePacket(stream, kLicenseRecords, answer);
        facts += " category=" + std::to_string(category) + " count=" + std::to_string(count);
        return true;
    }
    case kQuestStep: {
        if (length != 3) {
            bodyOk = false;
            return false;
        }
        facts += " group=" + std::to_string(body[0]) + " item=" + std::to_string(body[1]) +
                 " option=" + std::to_string(body[2]);
        // The claimed state goes out before the rewards. No quest progress is kept, so the same
        // step sent twice is paid twice.
        QueuePacket(stream, kQuestInfo, {body[0], body[1], kQuestClaimedState});
        QueuePacket(stream, kQuestUpdate, QuestUpdate(body[0], body[1], questRewards.count, questRewards.records));
        return true;
    }
    default:
        // Returning true here leaves bodyOk untouched, so an unknown type is not taken for a
        // malformed one.
        handled = false;
        return true;
    }
}

void TestServer::RegisterProgressCommands()
{
    // A missing key yields the fallback and counts as success; only text that does not parse
    // fails. This lets the commands chain their arguments in one condition.
    auto number = [](const Arguments& args, const char* key, std::uint32_t* value, std::uint32_t fallback) {
        auto it = args.find(key);
        if (it == args.end()) {
            *value = fallback;
            return true;
        }
        return ParseNumber(it->second, value);
    };
    // Builds one command for either reward set. The command keeps a reference to the set, so it
    // must be given a member that lives as long as the command map, not a local.
    auto rewardsCommand = [number](ScriptedRewards& rewards) {
        return [number, &rewards](const Arguments& args, const std::vector<std::string>&) -> std::string {
            std::uint32_t count, kind, reason, value;
            if (!number(args, "count", &count, 0) || !number(args, "kind", &kind, 1) ||
                !number(args, "reason", &reason, 0) || !number(args, "value", &value, 0) || count > 255)
                return "bad number";
            // PutReward has no branch for a car or a part unlock, so the whole range between them
            // is refused instead of being sent without its value.
            if (kind > 255 || (kind >= kRewardCar && kind <= kRewardPartUnlock))
                return "kind not supported";
            rewards.count = static_cast<int>(count);
            rewards.records.clear();
            // Successive records get successive values so that a test can tell them apart: count=3
            // value=10 writes 10, 11 and 12.
            for (std::uint32_t n = 0; n < count; ++n)
                PutReward(rewards.records, kind, reason, value + n);
            return "";
        };
    };
    commands["licencerewards"] = rewardsCommand(licenceRewards);
    commands["questrewards"] = rewardsCommand(questRewards);
    commands["licenceanswer"] = [this](const Arguments&, const std::vector<std::string>& words) -> std::string {
        if (std::find(words.begin(), words.end(), "on") != words.end())
            answerLicenceResults = true;
        else if (std::find(words.begin(), words.end(), "off") != words.end())
            answerLicenceResults = false;
        else
            return "on or off needed";
        return "";
    };
    commands["missions"] = [this, number](const Arguments& args, const std::vector<std::string>&) -> std::string {
        std::uint32_t category;
        // The category has to be given, since the fallback of 0 would otherwise set up category 0
        // unasked. The upper bound matches the 16 bits a records request carries.
        if (!args.count("category") || !number(args, "category", &category, 0) || category > 0xFFFF)
            return "bad category";
        std::vector<std::uint32_t> missions;
        std::istringstream items(args.count("list") ? args.at("list") : "");
        // An absent or empty list gives no items and is accepted, which makes the category match
        // nothing. A comma at the end adds no item: "3,5," gives 3 and 5.
        for (std::string item; std::getline(items, item, ',');) {
            std::uint32_t mission;
            if (!ParseNumber(item, &mission) || mission > 0xFFFF)
                return "bad list";
            missions.push_back(mission);
        }
        // Stored only after the whole list has parsed, so a bad item leaves the former list in
        // place.
        categoryMissions[category] = missions;
        return "";
    };
}
