/*
 * Turns one player's record into label texts. Eval looks up every label by id and keeps the
 * pointers in an array, and SetProfile writes through that array without null checks, so Eval has
 * to run first. Counters go out as plain numbers or through string-table formats, while
 * percentages pass through Rate, which absorbs zero totals and out-of-range counts.
 */
#include "screens/community/UserProfileWindow.h"

#include "core/StringTable.h"
#include "core/Text.h"
#include "game/GameDataHelpers.h"
#include "net/ProtocolRecords.h"
#include "game/session/SessionHelpers.h"
#include "ui/LabelWidget.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

constexpr std::size_t kProfileTextSize = 256;
constexpr std::size_t kCarsTextSize = 64;

// These values index both labels and kLabelIds, so the order here must match the id table entry
// for entry. For example, kLastTenG is 15 and kLabelIds[15] is "lastTenRecordG"; inserting a value
// in one list alone would shift every later text to the wrong label.
enum Label {
    kNickname, kLicenseName, kDriverName, kTotalOwnedCars, kTotalGame, kTotalGameP, kTotalGameT, kOfficialGame,
    kOfficialGameP, kOfficialGameT, kOfficialRecordG, kOfficialRecordS, kOfficialRecordC, kOfficialRecordT,
    kTotalPrize, kLastTenG, kLastTenS, kLastTenC, kLastTenT, kPersonWinRate, kTeamWinRate, kMannerRate,
};

}  // namespace

const char* const UserProfileWindow::kLabelIds[kLabelCount] = {
    "nickname",        "license",         "driverName",      "totalOwnedCars",  "totalGame",      "totalGameP",
    "totalGameT",      "officialGame",    "officialGameP",   "officialGameT",   "officialRecordG", "officialRecordS",
    "officialRecordC", "officialRecordT", "totalPrize",      "lastTenRecordG",  "lastTenRecordS", "lastTenRecordC",
    "lastTenRecordT",  "personWinRate",   "teamWinRate",     "mannerRate",
};

void UserProfileWindow::Eval(DataNode* node)
{
    WindowWidget::Eval(node);
    for (int n = 0; n < kLabelCount; ++n)
        RequireChild(kLabelIds[n], labels[n]);
}

float UserProfileWindow::Rate(double part, double whole)
{
    // The negated test also sends a NaN total to 0, which a plain "whole <= 0" would let through.
    if (!(whole > 0.0))
        return 0.0f;
    // 3 of 8 gives 37.5, 12 of 10 is held at 100, and a negative part is held at 0.
    const double rate = std::clamp(100.0 * part / whole, 0.0, 100.0);
    return static_cast<float>(rate);
}

namespace {

// Two of the server's counters together, held at the ends of the shown range rather than wrapped.
int CounterSum(std::int32_t a, std::int32_t b)
{
    // Widening one operand first makes the addition 64-bit, so 2147483647 + 1 ends as 2147483647
    // instead of overflowing.
    const std::int64_t sum = static_cast<std::int64_t>(a) + b;
    return static_cast<int>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                     std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

void UserProfileWindow::SetProfile(const PlayerProfile& profile)
{
    const PlayerInfoStat& stat = profile.stats;
    char16_t text[kProfileTextSize];
    // Both helpers write into the one shared buffer, so each label is set before the next value is
    // formatted.
    auto number = [&](int label, int value) {
        SafeSwprintf(text, kProfileTextSize, u"%d", value);
        labels[label]->SetText(text);
    };
    // The looked-up text serves as the format string itself, so its entry must take exactly one
    // int.
    auto formatted = [&](int label, const char* key, int value) {
        SafeSwprintf(text, kProfileTextSize, LookupString(key), value);
        labels[label]->SetText(text);
    };

    // The bound is the name's size, not the buffer's, so it must not exceed kProfileTextSize.
    SafeWcscpy(text, kPlayerNameSize, profile.name);
    labels[kNickname]->SetText(text);
    labels[kLicenseName]->SetText(LookupStringf("license_%s", LicenseName(static_cast<int>(profile.licenseLevel))));
    SafeWcscpy(text, kRoomTitleSize, profile.furtherText);
    labels[kDriverName]->SetText(text);
    char16_t cars[kCarsTextSize];
    SafeSwprintf(cars, kCarsTextSize, LookupString("str_total_cars_format"), static_cast<int>(profile.ownedCarCount));
    labels[kTotalOwnedCars]->SetText(cars);
    formatted(kTotalGame, "str_record_format", CounterSum(stat.totalRacesI, stat.totalRacesT));
    number(kTotalGameP, stat.totalRacesI);
    number(kTotalGameT, stat.totalRacesT);
    formatted(kOfficialGame, "str_record_format", CounterSum(stat.effRacesI, stat.effRacesT));
    number(kOfficialGameP, stat.effRacesI);
    number(kOfficialGameT, stat.effRacesT);
    number(kOfficialRecordG, stat.numGold);
    number(kOfficialRecordS, stat.numSilver);
    number(kOfficialRecordC, stat.numBronze);
    number(kOfficialRecordT, stat.numGoldT);
    number(kTotalPrize, stat.totalPrizes);
    int g = 0, s = 0, c = 0, t = 0;
    CountLastTenResults(stat, g, s, c, t);
    number(kLastTenG, g);
    number(kLastTenS, s);
    number(kLastTenC, c);
    number(kLastTenT, t);

    // With 20 official races, 5 gold, 3 silver and 2 bronze the label reads "25.0% / 50.0%": wins
    // first, then all three places. The places are added as doubles, so large counters cannot
    // overflow an int.
    const double personal = stat.effRacesI;
    SafeSwprintf(text, kProfileTextSize, u"%.1f%% / %.1f%%", static_cast<double>(Rate(stat.numGold, personal)),
                 static_cast<double>(Rate(static_cast<double>(stat.numGold) + stat.numSilver + stat.numBronze, personal)));
    labels[kPersonWinRate]->SetText(text);
    SafeSwprintf(text, kProfileTextSize, u"%.1f%%", static_cast<double>(Rate(stat.numGoldT, stat.effRacesT)));
    labels[kTeamWinRate]->SetText(text);
    // The share of games not counted in numOut: 40 games with 3 out give 92.5%. A player without
    // games shows 0.0%.
    const double games = static_cast<double>(stat.totalRacesI) + stat.totalRacesT;
    const float manner = games > 0.0 ? Rate(games - stat.numOut, games) : 0.0f;
    SafeSwprintf(text, kProfileTextSize, u"%.1f%%", static_cast<double>(manner));
    labels[kMannerRate]->SetText(text);
}
