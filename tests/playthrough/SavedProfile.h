#pragma once
// What the play-throughs read back from the game's saved profile (save/player.g), and the new
// player they start from, made with the profile tool.

#include "core/DataNode.h"
#include "game/OfflineProfile.h"
#include "game/ProfileTables.h"
#include "tests/playthrough/GamePlayer.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace playthrough {

struct Kept {
    bool read = false;
    std::uint32_t money = 0;
    // Each car's wear word (high: damage %, low: km used), the first car (the one driven) first;
    // a quick race's jackpot may bring a further, new one.
    std::vector<std::uint32_t> carWear;
    std::vector<StaffItem> staff;
};

inline Kept ReadKept(const fs::path& path)
{
    Kept kept;
    DataNode tree("player");
    DataTextReport report;
    if (!tree.LoadFile(path.c_str(), &report) || report.damaged)
        return kept;
    ProfileData data;
    ProfileTables tables;
    OfflineProfile::ReadTree(tree, data, tables);
    kept.read = true;
    kept.money = data.info.money;
    for (const OwnedCar& car : data.cars)
        kept.carWear.push_back(car.flag);
    kept.staff = data.staff;
    return kept;
}

inline const StaffItem* FindStaff(const Kept& kept, std::int32_t type, std::int32_t id)
{
    for (const StaffItem& member : kept.staff)
        if (member.staffType == type && member.staffId == id)
            return &member;
    return nullptr;
}

// A new player "tester" with the sample car and money beside the first 1,000.
inline void MakePlayer(const fs::path& run, int money)
{
    const std::string tool = std::string("cd '") + run.string() + "' && '" + ProfileToolPath() + "'";
    ASSERT_EQ(std::system((tool + " new tester >/dev/null").c_str()), 0);
    ASSERT_EQ(std::system((tool + " give-car car.sample >/dev/null").c_str()), 0);
    if (money > 0) {
        ASSERT_EQ(std::system((tool + " give-money " + std::to_string(money) + " >/dev/null").c_str()), 0);
    }
}

}  // namespace playthrough
