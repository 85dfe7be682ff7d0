#pragma once
// QuestWindow ("questWindow"): the player's quests. The list ("questCatalogList") holds every quest
// of every quest type whose state is under way ('A'..'Y') or completed with rewards waiting (2),
// leaving out sub-quests, each in its difficulty's colour and marked new or done. Selecting one
// shows its title and either its goal, body and follow-up quests ("objectiveWin",
// "objectiveDescList") or, when completed, its rewards ("rewardWin", "rewardDescList",
// "rewardMoneyLabel", the reward widgets "reward1".."reward3" (screens/RewardWidget.h: each shows a
// reward's icon and its name from the string table), "rewardOptionDescLabel"); the money of the
// rewards goes to the money label, and rewards offered as options must be chosen (the chosen one
// shows selected) before "rewardBtn" claims them (channel message 1147). A quest that asks for
// another car than the selected one says so instead. The texts come from the quest data
// ("quest.<type>.<quest>.desc", by field and language).
//
//     const char16_t* title = GetQuestText(key, "title");
//
// A missing child widget is logged and leaves the window inert. Main thread only.

#include "ui/WindowWidget.h"

#include <cstdint>
#include <vector>

class LabelWidget;
class ListWidget;
class RewardWidget;

constexpr int kQuestTextSize = 2048;   // characters of the shared quest text
constexpr int kQuestRewardWidgets = 3;

// The text of a quest's field ("title", "goal", "body", "reward") in the option "language", its
// lines joined by "\n"; "<quest> <field>" when the quest has texts but not that one; empty when
// it has none. The text is shared and holds until the next call.
const char16_t* GetQuestText(std::uint32_t key, const char* field);
// The colour of the quest's difficulty in its type's table ("quest.difficulty.<type>.colors.<d>");
// white when anything is missing.
void QuestDifficultyColor(std::uint32_t key, float rgba[4]);

class QuestWindow : public WindowWidget {
public:
    QuestWindow() = default;

    void Eval(DataNode* node) override;
    void Show() override;
    bool HandleAction(Widget* source, DataNode* action) override;

    void RefreshList();
    void Refresh() { RefreshList(); }
    void ShowQuest(std::uint32_t key);
    void ShowObjectives(std::uint32_t key);
    void ShowRewards(std::uint32_t key);
    // The selected quest's rewards with the chosen option; refused (with the message) when the
    // quest asks for another car.
    void ClaimReward();

    const std::vector<std::uint32_t>& GetKeys() const { return keys; }
    int GetFilledRewards() const { return filledRewards; }
    int GetSelectedReward() const { return selectedReward; }
    RewardWidget* GetRewardWidget(int i) const { return i >= 0 && i < kQuestRewardWidgets ? rewards[i] : nullptr; }
    bool IsReady() const { return ready; }
    // The last message the window showed (a car that does not match).
    const std::u16string& GetMessage() const { return message; }

private:
    std::uint32_t SelectedKey() const;

    bool ready = false;
    ListWidget* catalog = nullptr;
    LabelWidget* title = nullptr;
    WindowWidget* objectiveWin = nullptr;
    ListWidget* objectives = nullptr;
    WindowWidget* rewardWin = nullptr;
    ListWidget* rewardList = nullptr;
    LabelWidget* moneyLabel = nullptr;
    LabelWidget* optionLabel = nullptr;
    Widget* claim = nullptr;
    RewardWidget* rewards[kQuestRewardWidgets] = {};
    int filledRewards = 0;
    int selectedReward = -1;
    std::vector<std::uint32_t> keys;
    std::u16string message;
};
