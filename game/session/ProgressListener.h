#pragma once
// ProgressListener: what the game session tells a scene about the player's progress: quests,
// rewards and licence records. Each event is empty by default, so a scene overrides only those
// it cares about; the session reaches it through SessionListeners.
//
// Names ending in a message number are the answers to that channel message. Pointers and
// references passed in are valid only during the call. Main thread only.

#include "net/ProtocolRecords.h"

#include <vector>

class ProgressListener {
public:
    virtual ~ProgressListener() = default;

    virtual void OnQuestInfo(int /*group*/, int /*item*/, int /*state*/) {}
    virtual void OnQuestUpdate(const QuestKey& /*key*/, int /*count*/, const RewardRecord* /*rewards*/) {}
    // Nothing calls it; kept for the scenes that name it.
    virtual void OnSlot92(int /*first*/, int /*second*/) {}
    // kind: 1 quest, 2 mission, 19 present, 20 championship.
    virtual void OnRewards(int /*kind*/, int /*count*/, const RewardRecord* /*rewards*/) {}
    // The licence records of a category.
    virtual void OnRecv1153(int /*category*/, const std::vector<LicenseRecord>& /*records*/) {}
};
