/*
 * Runs the licence centre: it turns the data root's licence missions into list rows, shows the
 * details of the picked row and starts the mission once its requirements are met. Show picks a
 * level and calls ShowLicense, which fills the list and calls ShowMission for one row; later
 * clicks come through HandleAction to ShowMission or StartMission. The methods share missions,
 * whose index is the list row, and missionId, which is below 1 when nothing may start. Eval has to
 * run first, because it finds the child widgets used here.
 */
#include "screens/garage/NewLicenseWindow.h"

#include "core/Clock.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/FileSystem.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "device/Audio.h"
#include "engine/SceneManager.h"
#include "game/GameDataHelpers.h"
#include "game/LicenseRewards.h"
#include "game/session/GameSession.h"
#include "screens/CarWidget.h"
#include "screens/GarageHost.h"
#include "screens/garage/GarageWindowText.h"
#include "screens/garage/LicenseMissions.h"
#include "screens/garage/MissionCar.h"
#include "ui/CardWidget.h"
#include "ui/LabelWidget.h"
#include "ui/ListWidget.h"
#include "ui/UiContext.h"
#include "ui/WindowManager.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

// The word of each trophy in the list's first column.
constexpr const char* kTrophyWords[] = {"none", "bronze", "silver", "gold"};
// The licence level shown when the chosen mission names none.
constexpr int kFallbackLevel = 2;
// The labels of the licence tabs the player can open and of those still shut.
constexpr float kOpenTabColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kShutTabColour[4] = {0.62f, 0.64f, 0.68f, 1.0f};
// The requirement labels: licence, mission, races.
constexpr const char* kRequirementWords[3] = {"license", "mission", "races"};
constexpr std::size_t kLabelChars = 256;

// None while the licence centre is closed (its tables could not be read): no test to start.
const DataNode* Missions()
{
    DataNode* root = GetDataRoot();
    return root && IsLicenseCentreOpen() ? root->Find("license") : nullptr;
}

// The mission's node of a mission id, or null.
const DataNode* FindMission(int missionId)
{
    const char* name = IdCatalog::NameOf("mission", missionId);
    DataNode* root = GetDataRoot();
    return name && root ? root->Find(name) : nullptr;
}

// The attribute holds a string table key, not the text itself. A null node or a missing or empty
// attribute gives an empty string without a lookup.
const char16_t* TextOf(const DataNode* node, const char* key)
{
    const char* value = node ? node->GetString(key, "") : "";
    return value[0] ? LookupString(value) : u"";
}

}  // namespace

// Later methods use these pointers without a null check, so the names must match the window's
// definition. Numbered children count from 1 and the arrays from 0: n = 0 finds license1Btn. The
// requirement labels are built from kRequirementWords, so n = 1 finds missionRequiredLabel and
// missionCurrentLabel.
void NewLicenseWindow::Eval(DataNode* node)
{
    WindowWidget::Eval(node);
    host = FindGarageHost();
    RequireChild("licenseTestList", licenseTestList);
    RequireChild("displayCar", displayCar);
    RequireChild("licenseDescWin", licenseDescWin);
    RequireChild("startTestBtn", startTestBtn);
    RequireChild("previewTestBtn", previewTestBtn);
    RequireChild("carName", carName);
    RequireChild("carEdt", carEdt);
    RequireChild("courseName", courseName);
    RequireChild("missionName", missionName);
    RequireChild("missionText", missionText);
    RequireChild("missionGoldTime", missionGoldTime);
    RequireChild("missionSilverTime", missionSilverTime);
    RequireChild("missionBronzeTime", missionBronzeTime);
    RequireChild("backgroundImage", backgroundImage);
    for (int n = 0; n < kLicenseLevels; ++n) {
        char name[48];
        SafeSnprintf(name, sizeof name, "license%dBtn", n + 1);
        RequireChild(name, licenseButtons[n]);
        SafeSnprintf(name, sizeof name, "license%dSelectionLabel", n + 1);
        RequireChild(name, licenseMarks[n]);
    }
    RequireChild("numPlayers", numPlayers);
    RequireChild("missionRequistesWin", missionRequistesWin);
    for (int n = 0; n < 3; ++n) {
        char name[48];
        SafeSnprintf(name, sizeof name, "%sRequiredLabel", kRequirementWords[n]);
        RequireChild(name, requiredLabels[n]);
        SafeSnprintf(name, sizeof name, "%sCurrentLabel", kRequirementWords[n]);
        RequireChild(name, currentLabels[n]);
    }
}

// Rebuilds the list for one licence level and picks the starting row. With selectId below 1 and
// trophies 3, 1, 0, 0 down the list, row 2 is chosen as the first with trophy 0; with a selectId
// of 1 or more the trophies play no part in the choice.
void NewLicenseWindow::ShowLicense(const char* name, int selectId)
{
    const int level = LicenseIdFromName(name);
    for (int n = 0; n < kLicenseLevels; ++n)
        licenseMarks[n]->SetVisible(n + 1 == level);
    // missions and the list are emptied together and grow together, so a list row is also an index
    // into missions. A child has to be skipped before both AddItem and push_back, or rows would
    // open the wrong mission.
    missions.clear();
    licenseTestList->Clear();
    int selectRow = -1;
    const DataNode* all = Missions();
    for (const DataNode* child = all ? all->FirstChild() : nullptr; child; child = child->Next()) {
        if (LicenseIdFromName(child->GetString("category", "")) != level)
            continue;
        const int id = MissionIdOf(child);
        if (id < 0) {
            LogError("Missing ID for mission; path=%s", child->PathName().c_str());
            continue;
        }
        const int trophy = MissionTrophy(id);
        const int row = licenseTestList->AddItem(Utf8ToUtf16(kTrophyWords[trophy >= 0 && trophy <= 3 ? trophy : 0]).c_str());
        licenseTestList->SetCellText(row, 1, TextOf(child, "name"));
        missions.push_back(child);
        if (selectRow < 0 && ((selectId >= 1 && id == selectId) || (selectId < 1 && trophy == 0)))
            selectRow = row;
    }
    // With no match the first row is taken. If the list is empty, row 0 is out of range for
    // ShowMission, which then hides the description and clears missionId.
    if (selectRow < 0)
        selectRow = 0;
    licenseTestList->SelectRow(selectRow);
    ShowMission(selectRow);
    SendAction("wait");
    if (GameSession* session = GetGameSession())
        session->RequestLicenseRecords(level);
}

void NewLicenseWindow::ShowMission(int row)
{
    if (row < 0 || row >= static_cast<int>(missions.size())) {
        // Nothing is shown, so nothing may start.
        missionId = 0;
        licenseDescWin->SetVisible(false);
        return;
    }
    const DataNode* mission = missions[static_cast<std::size_t>(row)];
    const std::string path = mission->PathName();
    missionId = MissionIdOf(mission);
    missionName->SetText(TextOf(mission, "name"));
    MissionCar car;
    if (!LoadMissionCar(*mission, displayCar, car))
        return;
    carEdt->ShowCard(car.driveType.c_str());
    const std::string& course = car.course;
    if (course.empty()) {
        LogError("Failed to get course path; test=%s", path.c_str());
        return;
    }
    DataNode* root = GetDataRoot();
    // The course's catalogue name serves as the path of its node in the data root and, further
    // down, as the string table key of its displayed name.
    const DataNode* courseNode = root ? root->Find(course.c_str()) : nullptr;
    if (!courseNode) {
        LogError("failed to find course data; courseId=%d", IdCatalog::IdOf("course", course.c_str()));
        return;
    }
    const std::string snapshot = JoinPath(courseNode->GetString("folder", ""), "Snapshot.tex");
    backgroundImage->SetBackgroundImage(snapshot.c_str());
    carName->SetText(CarDisplayText(car.carId));
    courseName->SetText(LookupString(course.c_str()));
    missionText->Clear();
    missionText->AddItem(TextOf(mission, "desc"));
    licenseDescWin->SetVisible(true);
    missionGoldTime->SetTimeText(ParseTimeMs(mission->GetString("trophy.gold", "")));
    missionSilverTime->SetTimeText(ParseTimeMs(mission->GetString("trophy.silver", "")));
    missionBronzeTime->SetTimeText(ParseTimeMs(mission->GetString("trophy.bronze", "")));
}

// Checks the licence, the earlier missions and the race count, and writes required and current
// values into the labels as it goes. It does not stop at the first failed requirement, so the
// window opened by StartMission has its labels filled for the later ones too.
bool NewLicenseWindow::ShowRequirements(int row)
{
    if (row < 0 || row >= static_cast<int>(missions.size())) {
        LogError("illegal mission id: %d", row);
        return false;
    }
    const DataNode* mission = missions[static_cast<std::size_t>(row)];
    // A mission that already has a trophy may be driven again without further checks. The labels
    // stay as they were, since StartMission does not open the requirements window in this case.
    if (MissionTrophy(MissionIdOf(mission)) > 0)
        return true;
    GameSession* session = GetGameSession();
    const int level = session ? static_cast<int>(session->GetLicenseLevel()) : 0;
    bool ok = true;
    const std::string current = std::string("license_") + LicenseName(level);
    currentLabels[0]->SetText(LookupString(current.c_str()));
    const DataNode* license = mission->FindChild("requiredLicense");
    if (license && license->FirstChild()) {
        const std::string required = std::string("license_") + license->FirstChild()->Name();
        requiredLabels[0]->SetText(LookupString(required.c_str()));
        // Levels compare by number: a player at level 1 fails a mission whose required licence has
        // id 2, while level 2 or 3 passes. Without a session the level counts as 0.
        ok = level >= LicenseIdFromName(license->FirstChild()->Name());
    } else {
        requiredLabels[0]->SetText(LookupString("str_not_applicable"));
    }
    char16_t text[kLabelChars];
    const DataNode* required = mission->FindChild("requiredMission");
    if (required && required->FirstChild()) {
        for (const DataNode* child = required->FirstChild(); child; child = child->Next()) {
            FormatMissionName(child->Name(), text, kLabelChars);
            requiredLabels[1]->SetText(text);
            // Once ok is false, from the licence or an earlier required mission, the remaining
            // missions are not tested, so a later success cannot turn it back to true.
            if (ok) {
                ok = MissionTrophy(IdCatalog::IdOf("mission", child->Name())) >= 1;
                FormatMissionName(IdCatalog::NameOf("mission", missionId), text, kLabelChars);
                currentLabels[1]->SetText(text);
            }
            if (!ok)
                currentLabels[1]->SetText(LookupString("str_not_applicable"));
        }
    } else {
        requiredLabels[1]->SetText(LookupString("str_not_applicable"));
        currentLabels[1]->SetText(LookupString("str_not_applicable"));
    }
    // -1 stands for a mission without a race requirement. Otherwise the counts are compared
    // directly: 10 required against 7 driven makes ok false, while 10 against 10 passes.
    const int races = mission->GetInt("requiredNumRaces", -1);
    if (races == -1) {
        requiredLabels[2]->SetText(LookupString("str_not_applicable"));
        currentLabels[2]->SetText(LookupString("str_not_applicable"));
    } else {
        const int count = PlayerRaceCount();
        if (races > count)
            ok = false;
        SafeSwprintf(text, kLabelChars, LookupString("str_fmt_num_races"), races);
        requiredLabels[2]->SetText(text);
        SafeSwprintf(text, kLabelChars, LookupString("str_fmt_num_races"), count);
        currentLabels[2]->SetText(text);
    }
    return ok;
}

// Both buttons come here, so the demonstration is held to the same requirements as the test. The
// list's selected row and missionId describe the same mission because HandleAction and ShowLicense
// pass the selected row to ShowMission.
void NewLicenseWindow::StartMission(bool demo)
{
    if (missionId < 1)
        return;
    if (!ShowRequirements(licenseTestList->GetSelectedIndex())) {
        if (WindowManager* windows = GetUiWindowManager())
            windows->OpenModal(missionRequistesWin);
        return;
    }
    GameSession* session = GetGameSession();
    if (session) {
        session->SetLicenseMission(static_cast<std::uint32_t>(missionId));
        session->SetLicenseViewDemo(demo);
    }
    if (SceneManager* manager = GetSceneManager())
        manager->ShowScene("license", false);
}

bool NewLicenseWindow::HandleAction(Widget* source, DataNode* action)
{
    if (source && source == licenseTestList) {
        ShowMission(licenseTestList->GetSelectedIndex());
        if (WindowManager* windows = GetUiWindowManager())
            windows->SetActiveAnchor(previewTestBtn, nullptr);
        return true;
    }
    if (source && (source == startTestBtn || source == previewTestBtn)) {
        StartMission(source == previewTestBtn);
        return true;
    }
    if (!action)
        return false;
    std::string word, a1, a2, a3;
    SplitActionArgs(action, word, a1, a2, a3);
    if (word == "setLicense") {
        GameSession* session = GetGameSession();
        // An empty argument or "default" becomes the name of the player's next level, or of level
        // 1 without a session. The -1 below makes ShowLicense choose the row by trophy.
        if (a1.empty() || a1 == "default")
            a1 = LicenseName(session ? static_cast<int>(session->GetNextLicenseLevel()) : 1);
        ShowLicense(a1.c_str(), -1);
        if (WindowManager* windows = GetUiWindowManager())
            windows->SetActiveAnchor(licenseTestList, nullptr);
        return true;
    }
    if (word == "licenseRewardsOkay") {
        if (WindowManager* windows = GetUiWindowManager())
            windows->CloseTopModal();
        licenseDescWin->SetVisible(displayCar->IsShown());
        return true;
    }
    return false;
}

void NewLicenseWindow::Show()
{
    WindowWidget::Show();
    if (host)
        host->UnloadGarageCar();
    GameSession* session = GetGameSession();
    if (session)
        session->SetLocation(0);
    const int limit = session ? static_cast<int>(session->GetNextLicenseLevel()) : 1;
    // A mission id above 0 in the session reopens the list at that mission's own level and row,
    // with kFallbackLevel when it names no category. Without one, the player's next licence is
    // shown.
    const int mission = session ? static_cast<int>(session->GetLicenseMission()) : 0;
    if (mission > 0) {
        const DataNode* node = FindMission(mission);
        const char* category = node ? node->GetString("category", "") : "";
        ShowLicense(category[0] ? category : LicenseName(kFallbackLevel), mission);
    } else {
        ShowLicense(LicenseName(limit), -1);
    }
    // The loop starts at 1, so the first licence's tab is not touched. With limit 3, n = 1 and 2
    // (levels 2 and 3) are opened and n = 3 and 4 are shut.
    for (int n = 1; n < kLicenseLevels; ++n) {
        // A licence not yet open takes no clicks and says so by its greyed label.
        const bool open = n + 1 <= limit;
        licenseButtons[n]->SetEnabled(open);
        licenseButtons[n]->SetColorRGBA(open ? kOpenTabColour : kShutTabColour);
    }
    if (limit >= 1 && limit <= kLicenseLevels) {
        if (WindowManager* windows = GetUiWindowManager())
            windows->SetActiveAnchor(licenseButtons[limit - 1], nullptr);
    }
    licenseTestList->SetClickCount(1);
    // displayCar is registered for updates while the window is open. Hide undoes this, and the two
    // must stay paired, or the hidden car would go on being updated.
    if (UiContext* context = GetUiContext())
        context->AddUpdatedWidget(displayCar);
    StopMusic();
    PlayMusic(kLicenseMusic, true);
}

// Clearing the session's mission makes the next Show start from the player's next licence instead
// of reopening the last mission.
void NewLicenseWindow::Hide()
{
    WindowWidget::Hide();
    if (GameSession* session = GetGameSession())
        session->SetLicenseMission(0);
    if (UiContext* context = GetUiContext())
        context->RemoveUpdatedWidget(displayCar);
    StopMusic();
    PlayMusic(kMenuMusic, true);
}
