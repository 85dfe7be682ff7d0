/*
 * Lists the quests that are under way or waiting for their reward, and shows the chosen one's
 * objectives or rewards. Eval binds the child widgets and sets ready, without which neither the
 * list nor a quest is shown. RefreshList fills the catalogue and the parallel keys array; a click
 * on a row goes through HandleAction to ShowQuest, which picks the pane by the quest's session
 * state. Choosing an offered reward enables the claim button, and ClaimReward reports the chosen
 * option to the session. Quest texts pass through one shared buffer, so a result must be used or
 * copied before the next GetQuestText call.
 */
#include "screens/QuestWindow.h"

#include "core/ConfigValue.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "game/GameDataHelpers.h"
#include "game/session/GameSession.h"
#include "net/RecordKinds.h"
#include "screens/RewardWidget.h"
#include "ui/LabelWidget.h"
#include "ui/ListWidget.h"
#include "ui/WidgetData.h"

#include <cstring>
#include <string>

namespace {

char16_t gQuestText[kQuestTextSize];

constexpr float kQuestBlack[4] = {0, 0, 0, 1};
constexpr float kDarkGrey[4] = {0.2f, 0.2f, 0.2f, 1};
constexpr float kMidGrey[4] = {0.5f, 0.5f, 0.5f, 1};
constexpr int kQuestRewardsState = 2;
constexpr int kQuestFinishedState = 3;
// States 17 to 41 inclusive count as under way. The letters fit a character code less that of '0':
// 65 - 48 = 17 and 89 - 48 = 41.
constexpr int kFirstUnderWay = 17;   // 'A'
constexpr int kLastUnderWay = 41;    // 'Y'

// A missing, null or empty setting falls back to "english", so the name of a text entry always
// gets a language suffix.
const char* Language()
{
    ConfigValue* value = GetConfigValue("language");
    const char* text = value ? value->GetString() : nullptr;
    return text && *text ? text : "english";
}

// The low half of a key is the quest type's id and the high half the quest's id within that type.
// Without a session the state is 0, which RefreshList doesn't list.
int QuestState(std::uint32_t key)
{
    GameSession* session = GetGameSession();
    return session ? session->GetGroupState(int(ItemKeyLow(key)), int(ItemKeyHigh(key))) : 0;
}

const char16_t* Display(const char* key)
{
    const char16_t* text = LookupString(key);
    return text ? text : u"";
}

}  // namespace

// Returns the shared buffer, never null: empty when the quest has no "desc", the quest's name and
// the field when the current language has no entry, otherwise the entry's lines joined by
// newlines.
const char16_t* GetQuestText(std::uint32_t key, const char* field)
{
    gQuestText[0] = 0;
    const char* name = QuestNameFromKey(key);
    const DataNode* quest = FindQuestData(name);
    const DataNode* desc = quest ? quest->Find("desc") : nullptr;
    if (!desc)
        return gQuestText;
    const std::string entry = std::string(field) + "." + Language();
    const DataNode* lines = nullptr;
    // The name is compared whole, dot included: field "title" in English looks for a child named
    // "title.english". The first match wins.
    for (const DataNode* child = desc->FirstChild(); child && !lines; child = child->Next())
        if (entry == child->Name())
            lines = child;
    if (!lines) {
        const std::string fallback = std::string(name) + " " + field;
        Utf8ToWide(gQuestText, kQuestTextSize, fallback.c_str());
        return gQuestText;
    }
    char16_t line[kQuestTextSize];
    // Each child's name is itself a line of text. The newline goes before every line but the
    // first, so the result has none at its end.
    for (const DataNode* l = lines->FirstChild(); l; l = l->Next()) {
        if (l != lines->FirstChild())
            SafeWcscat(gQuestText, kQuestTextSize, u"\n");
        // Leaves a terminated string for the append even if the conversion writes nothing.
        line[0] = 0;
        Utf8ToWide(line, kQuestTextSize, l->Name());
        SafeWcscat(gQuestText, kQuestTextSize, line);
    }
    return gQuestText;
}

// White unless the quest has a difficulty and the data holds a colour for it under its type.
// Parsing goes into a local array, so a colour that fails to parse leaves rgba white and not half
// written.
void QuestDifficultyColor(std::uint32_t key, float rgba[4])
{
    rgba[0] = rgba[1] = rgba[2] = rgba[3] = 1.0f;
    const char* type = IdCatalog::NameOf("questType", int(ItemKeyLow(key)));
    const char* name = QuestNameFromKey(key);
    const DataNode* quest = FindQuestData(name);
    const char* difficulty = quest ? quest->GetString("difficulty", nullptr) : nullptr;
    const DataNode* root = GetDataRoot();
    if (!type || !difficulty || !root)
        return;
    const DataNode* colour = root->FindPathf("quest.difficulty.%s.colors.%s", type, difficulty);
    float parsed[4];
    if (colour && colour->Value(nullptr) && ParseColor(colour->Value(""), parsed))
        std::copy(parsed, parsed + 4, rgba);
}

void QuestWindow::Eval(DataNode* node)
{
    WindowWidget::Eval(node);
    struct Child {
        const char* id;
        Widget** out;
    };
    Widget* found[9] = {};
    // The order must match the casts below, which pick the widgets by index. A missing one doesn't
    // end the loop, so a single pass logs them all.
    const char* const ids[9] = {"questCatalogList", "questTitleLabel", "objectiveWin", "objectiveDescList",
                                "rewardWin", "rewardDescList", "rewardMoneyLabel", "rewardOptionDescLabel",
                                "rewardBtn"};
    ready = true;
    for (int i = 0; i < 9; ++i) {
        found[i] = FindWidget(ids[i]);
        if (!found[i]) {
            LogError("Could not find widget '%s'", ids[i]);
            ready = false;
        }
    }
    for (int i = 0; i < kQuestRewardWidgets; ++i) {
        const std::string id = "reward" + std::to_string(i + 1);
        rewards[i] = dynamic_cast<RewardWidget*>(FindWidget(id));
        if (!rewards[i]) {
            LogError("Could not find widget '%s'", id.c_str());
            ready = false;
        }
    }
    catalog = dynamic_cast<ListWidget*>(found[0]);
    title = dynamic_cast<LabelWidget*>(found[1]);
    objectiveWin = dynamic_cast<WindowWidget*>(found[2]);
    objectives = dynamic_cast<ListWidget*>(found[3]);
    rewardWin = dynamic_cast<WindowWidget*>(found[4]);
    rewardList = dynamic_cast<ListWidget*>(found[5]);
    moneyLabel = dynamic_cast<LabelWidget*>(found[6]);
    optionLabel = dynamic_cast<LabelWidget*>(found[7]);
    claim = found[8];
    // A widget of the wrong type casts to null and clears ready here, without a log line. The
    // claim button needs no cast, and the loop above has already covered its absence.
    ready = ready && catalog && title && objectiveWin && objectives && rewardWin && rewardList && moneyLabel &&
            optionLabel;
}

void QuestWindow::Show()
{
    WindowWidget::Show();
    RefreshList();
}

// Row n of the catalogue belongs to keys[n]; 0 stands for no selection.
std::uint32_t QuestWindow::SelectedKey() const
{
    const int row = catalog ? catalog->GetSelectedIndex() : -1;
    return row >= 0 && row < int(keys.size()) ? keys[std::size_t(row)] : 0;
}

void QuestWindow::RefreshList()
{
    if (!ready)
        return;
    // Must be read before the catalogue and keys are cleared, since it is looked up through both.
    const std::uint32_t remembered = SelectedKey();
    catalog->Clear();
    title->SetText(u"");
    objectiveWin->SetVisible(false);
    rewardWin->SetVisible(false);
    keys.clear();
    GameSession* session = GetGameSession();
    std::vector<int> types;
    IdCatalog::GetIds("questType", types);
    int rememberedRow = -1;
    for (int type : types) {
        const char* typeName = IdCatalog::NameOf("questType", type);
        std::vector<int> quests;
        IdCatalog::GetIds(typeName, quests);
        for (int quest : quests) {
            const std::uint32_t key = ItemKeyMake(std::uint32_t(quest), std::uint32_t(type));
            const int state = QuestState(key);
            if (QuestHasSubQuest(key))
                continue;
            // Keeps state 2 and states 17 to 41; a finished quest (3) drops out of the list.
            if (state != kQuestRewardsState && (state < kFirstUnderWay || state > kLastUnderWay))
                continue;
            // A key is added only together with its row, after the filters, which keeps both
            // indexes equal.
            keys.push_back(key);
            const int row = catalog->AddItem(GetQuestText(key, "title"));
            float colour[4];
            QuestDifficultyColor(key, colour);
            catalog->SetRowColor(row, colour);
            // A quest ready for its reward shows the done text even if it would also count as new.
            if (state == kQuestRewardsState)
                catalog->SetCellText(row, 1, Display("str_quest_done"));
            else if (session && session->IsQuestUnmarked(key))
                catalog->SetCellText(row, 1, Display("str_quest_new"));
            if (key == remembered)
                rememberedRow = row;
        }
    }
    // A quest that has left the list isn't reselected, and both panes stay hidden.
    if (rememberedRow >= 0) {
        catalog->SelectRow(rememberedRow);
        ShowQuest(remembered);
    }
}

// Both panes are hidden first because ShowRewards returns without showing its own when the quest
// has no "reward" data.
void QuestWindow::ShowQuest(std::uint32_t key)
{
    if (!ready)
        return;
    objectiveWin->SetVisible(false);
    rewardWin->SetVisible(false);
    title->SetText(GetQuestText(key, "title"));
    if (QuestState(key) == kQuestRewardsState)
        ShowRewards(key);
    else
        ShowObjectives(key);
    if (GameSession* session = GetGameSession())
        session->ClearQuestMark(key);
}

void QuestWindow::ShowObjectives(std::uint32_t key)
{
    objectiveWin->SetVisible(true);
    objectives->Clear();
    objectives->AddColoredItem(GetQuestText(key, "goal"), kQuestBlack);
    objectives->AddItem(u"");
    objectives->AddColoredItem(GetQuestText(key, "body"), kDarkGrey);
    const DataNode* quest = FindQuestData(QuestNameFromKey(key));
    const DataNode* next = quest ? quest->Find("end.onQuestEnd") : nullptr;
    if (!next)
        return;
    objectives->AddItem(u"");
    // The children of "end.onQuestEnd" are named after the quests that follow; finished ones are
    // listed in grey with the done text.
    for (const DataNode* child = next->FirstChild(); child; child = child->Next()) {
        const std::uint32_t followKey = QuestKeyFromName(child->Name());
        // Copied, because the shared buffer is overwritten by the next GetQuestText call.
        const std::u16string followTitle = GetQuestText(followKey, "title");
        if (QuestState(followKey) == kQuestFinishedState) {
            char16_t text[512];
            SafeSwprintf(text, 512, u"%s (%s)", followTitle.c_str(), Display("str_quest_done"));
            objectives->AddColoredItem(text, kMidGrey);
        } else {
            objectives->AddColoredItem(followTitle.c_str(), kQuestBlack);
        }
    }
}

// Relies on the ready check in ShowQuest: the reward widgets are used here without null tests.
void QuestWindow::ShowRewards(std::uint32_t key)
{
    const char* name = QuestNameFromKey(key);
    const DataNode* quest = FindQuestData(name);
    const DataNode* node = quest ? quest->Find("reward") : nullptr;
    // Reset before the early return, so that HandleAction doesn't accept clicks on the slots of
    // the quest shown before.
    filledRewards = 0;
    selectedReward = -1;
    if (!node)
        return;
    rewardWin->SetVisible(true);
    rewardList->Clear();
    moneyLabel->SetText(u"0");
    rewardList->AddColoredItem(GetQuestText(key, "reward"), kQuestBlack);
    GameSession* session = GetGameSession();
    // The quest's own car comes first, then the player's selected car, or 0 without a session.
    int car = QuestRewardCar(key);
    if (car < 1)
        car = session ? int(session->GetSelectedCarId()) : 0;
    int option = 0;
    // Turns one data entry into the next free reward slot. Follow-up quests and money outside the
    // options take no slot, and entries beyond the last widget are logged and dropped.
    auto show = [&](const DataNode* child, int optionNumber, bool offered) {
        RewardRecord reward;
        if (!ParseQuestReward(child, reward)) {
            LogError("failed to make reward %s", name);
            return;
        }
        if (reward.kind == kRewardQuest)
            return;
        // Money outside the options is paid with the claim whatever is chosen: no slot to choose.
        if (reward.kind == kRewardMoney && !offered) {
            char16_t amount[32];
            FormatThousands(amount, 32, reward.payload[0]);
            moneyLabel->SetText(amount);
            return;
        }
        // A part reward is given the car worked out above before the widget receives it.
        if (reward.kind == kRewardPart)
            reward.payload[1] = car;
        if (filledRewards >= kQuestRewardWidgets) {
            LogError("QuestWindow: more rewards than reward widgets; quest=%s", name);
            return;
        }
        rewards[filledRewards]->SetReward(reward, optionNumber);
        ++filledRewards;
    };
    // Options are numbered from 1, and 0 marks what is granted without a choice. With a money
    // entry and two options of one part each, the money goes to the label and the parts fill slots
    // 0 and 1 with numbers 1 and 2. Several entries within one option share its number.
    for (const DataNode* child = node->FirstChild(); child; child = child->Next()) {
        if (std::strcmp(child->Name(), "option") == 0) {
            ++option;
            for (const DataNode* choice = child->FirstChild(); choice; choice = choice->Next())
                show(choice, option, true);
        } else {
            show(child, option, false);
        }
    }
    // With options on offer the button stays disabled until HandleAction sees one chosen.
    if (claim)
        claim->SetEnabled(option == 0);
    optionLabel->SetVisible(filledRewards > 0);
    optionLabel->SetText(Display(option > 0 ? "str_quest_reward_option" : "str_quest_reward_no_option"));
    for (int i = 0; i < kQuestRewardWidgets; ++i) {
        rewards[i]->SetSelected(false);
        rewards[i]->SetVisible(i < filledRewards);
    }
}

void QuestWindow::ClaimReward()
{
    const std::uint32_t key = SelectedKey();
    GameSession* session = GetGameSession();
    if (!key || !session)
        return;
    const int car = QuestRewardCar(key);
    // A quest tied to a car can be claimed only while that car is selected; otherwise the reason
    // appears in the option label and nothing is reported. A car of 0 or less sets no such
    // condition.
    if (car > 0 && std::uint32_t(car) != session->GetSelectedCarId()) {
        message = Display("str_reward_car_not_match");
        LogInfo("QuestWindow: the quest asks for another car; car=%d", car);
        if (optionLabel) {
            optionLabel->SetText(message);
            optionLabel->SetVisible(true);
        }
        return;
    }
    // The option of the selected reward widget, the last first.
    int option = 0;
    // The scan ends at the first selected widget with a nonzero number. With none, option stays 0,
    // as for a quest without options.
    for (int i = kQuestRewardWidgets - 1; i >= 0 && option == 0; --i)
        if (rewards[i] && rewards[i]->IsSelected())
            option = rewards[i]->GetSelectable();
    QuestKey questKey;
    questKey.group = ItemKeyLow(key);
    questKey.item = ItemKeyHigh(key);
    session->ReportQuestStep(questKey, option);
}

bool QuestWindow::HandleAction(Widget* source, DataNode* action)
{
    if (ready && source == catalog && catalog->GetSelectedIndex() >= 0) {
        const int row = catalog->GetSelectedIndex();
        const char16_t* mark = catalog->GetCellText(row, 1);
        // ShowQuest doesn't rebuild the rows, so the new text is blanked here; a done text stays.
        if (mark && std::u16string(mark) == Display("str_quest_new"))
            catalog->SetCellText(row, 1, u"");
        ShowQuest(SelectedKey());
        return true;
    }
    // The null test matters because claim may be null too, and a null source would then match it.
    if (source && source == claim) {
        ClaimReward();
        return false;
    }
    for (int i = 0; i < filledRewards; ++i) {
        // Rewards numbered 0 are granted anyway and can't be chosen, so a click on one falls
        // through to the base class.
        if (source != rewards[i] || rewards[i]->GetSelectable() <= 0)
            continue;
        selectedReward = i;
        // Selects the clicked widget and deselects all others, so ClaimReward finds a single
        // choice.
        for (int k = 0; k < kQuestRewardWidgets; ++k)
            rewards[k]->SetSelected(k == i);
        if (claim)
            claim->SetEnabled(true);
        return true;
    }
    return WindowWidget::HandleAction(source, action);
}
