#include "game/session/OfflineModel.h"

#include <algorithm>

void OfflineModel::SetAiCount(int n)
{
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
