#pragma once
// ChampionshipListWindow ("championshipListWindow", id "championshipListWin"): the garage's
// championship screen. The player switches the licence classes listed ("carClassChanged N"),
// pages through the championships ("champNavUp", "champNavDown"), picks one
// ("selectChampionship": its restrictions are checked against the selected car in the panel
// "championshipInfo", white when met, red when not, grey when not set), picks one of its races
// ("selectRace"), sets the driving aids in four spins and starts the race ("joinChampRace"),
// which StartChampionshipRace drives offline. "joinChampRace" shows only while a championship
// and a race are picked and the car and the player meet every restriction.
//
//     championshipListWindow
//         id championshipListWin
//         championshipListWidget ( id championshipList ... )
//         champRaceListWindow ( id champRaceList ... )
//         window ( id championshipInfo  label ( id champInfoDriveLabel ) label ( id champInfoDrive ) ... )
//         label ( id l1SelectionLabel ) ... label ( id l6SelectionLabel )
//         spin ( id tractionControlSpin ) spin ( id autoShiftSpin ) spin ( id steerAidSpin ) spin ( id absSpin )
//         button ( id joinChampRace  action ( joinChampRace ) )
//
// Back from a championship race the window selects that championship, its page and the race
// played, and ends the session's championship mode. Main thread only.

#include "ui/WindowWidget.h"

#include <string>

class ChampRaceListWindow;
class ChampionshipListWidget;
class LabelWidget;
class SpinWidget;

class ChampionshipListWindow : public WindowWidget {
public:
    static constexpr int kSelectionLabels = 6;
    static constexpr int kInfoRows = 11;
    static constexpr const char* kInfoNames[kInfoRows] = {
        "champInfoDrive", "champInfoTurbo", "champInfoWeight", "champInfoClass", "champInfoLicense", "champInfoCar",
        "champInfoMaker", "champInfoHP",    "champInfoCC",     "champInfoTune",  "champInfoNation"};

    ChampionshipListWindow() = default;

    void Eval(DataNode* node) override;
    bool HandleAction(Widget* source, DataNode* action) override;
    void Show() override;

    // The garage's car changed: the panel and the start button follow.
    void OnCurrentCarChanged();
    // Shows only selection label n (1..6), sets the six class switches from the labels and
    // rebuilds the page.
    void ChangeCarClass(int n);
    // The panel of the selected championship against the selected car; sets the eligibility.
    void RefreshInfo();
    // The start button: shown while a championship and a race are picked and eligible.
    void UpdateJoinButton();
    // Stores the spins' aids and starts the picked race; false when it may not start.
    bool JoinRace();

    bool IsEligible() const { return eligible; }
    ChampionshipListWidget* GetList() const { return championshipList; }
    ChampRaceListWindow* GetRaceList() const { return champRaceList; }
    LabelWidget* GetInfo(int row) const { return row >= 0 && row < kInfoRows ? info[row] : nullptr; }
    LabelWidget* GetInfoLabel(int row) const { return row >= 0 && row < kInfoRows ? infoLabels[row] : nullptr; }
    Widget* GetJoinButton() const { return joinChampRace; }
    Widget* GetSelectionLabel(int n) const { return n >= 1 && n <= kSelectionLabels ? selectionLabels[n - 1] : nullptr; }

private:
    // The actions, by the UI definition's words.
    bool DoNavUp(Widget* source, DataNode* action);
    bool DoNavDown(Widget* source, DataNode* action);
    bool DoCarClassChanged(Widget* source, DataNode* action);
    bool DoSelectChampionship(Widget* source, DataNode* action);
    bool DoSelectRace(Widget* source, DataNode* action);
    bool DoJoinRace(Widget* source, DataNode* action);

    void ApplyClassFilters();
    void LoadSpins();
    // One panel row: unset greys the label and hides the value; set shows text, red when unmet.
    void SetRow(int row, bool set, bool met, const std::u16string& text);

    ChampionshipListWidget* championshipList = nullptr;
    ChampRaceListWindow* champRaceList = nullptr;
    Widget* joinChampRace = nullptr;
    Widget* championshipInfo = nullptr;
    Widget* selectionLabels[kSelectionLabels] = {};
    LabelWidget* info[kInfoRows] = {};
    LabelWidget* infoLabels[kInfoRows] = {};
    SpinWidget* tractionControlSpin = nullptr;
    SpinWidget* autoShiftSpin = nullptr;
    SpinWidget* steerAidSpin = nullptr;
    SpinWidget* absSpin = nullptr;
    bool eligible = false;
};
