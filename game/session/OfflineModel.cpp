/*
 * Keeps the settings of an offline race within range and picks, from one flag, which side of each
 * link a caller gets. The flag is read on every call, so a link reference kept across Start or
 * Stop still points to the earlier side.
 */
#include "game/session/OfflineModel.h"

#include "game/OfflineSession.h"
#include "game/session/SessionLinks.h"

#include <algorithm>

void OfflineModel::SetAiCount(int n)
{
    // Clamping before the cast keeps a negative count from wrapping: -1 becomes 0, not a huge
    // unsigned number.
    aiCount = static_cast<std::uint32_t>(std::clamp(n, 0, kMaxAiCount));
}

void OfflineModel::SetAiDifficulty(int n)
{
    aiDifficulty = static_cast<std::uint32_t>(std::clamp(n, 1, 3));
}

void OfflineModel::SetAiCarLimit(int n)
{
    aiCarLimit = static_cast<std::uint32_t>(std::clamp(n, 1, 4));
}

const GarageLink& OfflineModel::Garage() const
{
    return offline ? OfflineGarageLink() : WireGarageLink();
}

const CommunityLink& OfflineModel::Community() const
{
    return offline ? OfflineCommunityLink() : WireCommunityLink();
}

const RoomLink& OfflineModel::Room() const
{
    return offline ? OfflineRoomLink() : WireRoomLink();
}

const RaceLink& OfflineModel::Race() const
{
    return offline ? OfflineRaceLink() : WireRaceLink();
}

const ProgressLink& OfflineModel::Progress() const
{
    return offline ? OfflineProgressLink() : WireProgressLink();
}

const ConnectionLink& OfflineModel::Connection() const
{
    return offline ? OfflineConnectionLink() : WireConnectionLink();
}

void OfflineModel::Stop()
{
    if (!offline)
        return;
    // The flag falls only after the close, so whatever asks this model during it still gets the
    // offline side.
    CloseOfflinePlayer();
    offline = false;
}
