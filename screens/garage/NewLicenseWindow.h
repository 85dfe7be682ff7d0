#pragma once
// NewLicenseWindow: the garage's licence centre ("newLicenseWin"). It lists the missions of one
// licence level ("licenseTestList": the trophy held, the mission's title), shows the chosen
// mission's car turning in "displayCar", its course snapshot, description and trophy times, and
// starts the mission, or its demonstration, in the scene "license" when the player meets its
// requirements (LicenseMissions.h); otherwise "missionRequistesWin" lists them beside what the
// player has. The levels above the player's next licence stay disabled.
//
//     newLicenseWindow
//         id newLicenseWin
//         ...  list ( id licenseTestList ... )  car ( id displayCar ... )
//         ...  button ( id license1Btn, action ( setLicense beginner ) ) ...
//
// Actions: a row chosen in the list, "startTestBtn" and "previewTestBtn" pressed, "setLicense
// NAME" ("default" or nothing: the player's next licence), "licenseRewardsOkay". Showing it plays
// "Sound/menu02.ogg"; hiding it clears the chosen mission and plays "Sound/menu01.ogg" again.
// Main thread only.

#include "ui/WindowWidget.h"

#include <cstdint>
#include <vector>

class CardWidget;
class CarWidget;
class GarageHost;
class LabelWidget;
class ListWidget;

class NewLicenseWindow : public WindowWidget {
public:
    static constexpr int kLicenseLevels = 5;
    static constexpr const char* kLicenseMusic = "Sound/menu02.ogg";
    static constexpr const char* kMenuMusic = "Sound/menu01.ogg";

    NewLicenseWindow() = default;
    ~NewLicenseWindow() override = default;

    void Eval(DataNode* node) override;
    bool HandleAction(Widget* source, DataNode* action) override;
    void Show() override;
    void Hide() override;

    // Lists the missions of a licence; selectId 1 or more selects that mission, else the first
    // without a trophy (row 0 when every one has one).
    void ShowLicense(const char* name, int selectId);
    // Shows the mission of a row; a row outside the list hides the description and forgets the
    // mission shown.
    void ShowMission(int row);
    // Fills the requirement labels; whether the player may drive the mission. A row outside the
    // list is refused (false, logged).
    bool ShowRequirements(int row);
    // The start and demonstration buttons: start the mission shown, or open the requirements.
    void StartMission(bool demo);

    void SetHost(GarageHost* garageHost) { host = garageHost; }
    int GetMissionId() const { return missionId; }
    const std::vector<const DataNode*>& GetMissions() const { return missions; }

private:
    GarageHost* host = nullptr;
    std::vector<const DataNode*> missions;   // the list's rows; the data root's nodes
    int missionId = 0;                       // the mission shown; below 1 none
    ListWidget* licenseTestList = nullptr;
    CarWidget* displayCar = nullptr;
    Widget* licenseDescWin = nullptr;
    Widget* startTestBtn = nullptr;
    Widget* previewTestBtn = nullptr;
    LabelWidget* carName = nullptr;
    CardWidget* carEdt = nullptr;
    LabelWidget* courseName = nullptr;
    LabelWidget* missionName = nullptr;
    ListWidget* missionText = nullptr;
    LabelWidget* missionGoldTime = nullptr;
    LabelWidget* missionSilverTime = nullptr;
    LabelWidget* missionBronzeTime = nullptr;
    Widget* backgroundImage = nullptr;
    Widget* licenseButtons[kLicenseLevels] = {};
    Widget* licenseMarks[kLicenseLevels] = {};
    Widget* numPlayers = nullptr;
    WindowWidget* missionRequistesWin = nullptr;
    LabelWidget* requiredLabels[3] = {};   // licence, mission, races
    LabelWidget* currentLabels[3] = {};
};
