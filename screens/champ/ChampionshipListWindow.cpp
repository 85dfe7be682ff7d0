/*
 * Ties the championship list, the race list, the conditions panel and the join button together.
 * Choosing a championship rebuilds its races and then checks the selected car and the player's
 * licence against each condition; the outcome gathers in the eligible flag. The join button needs
 * that flag plus a chosen championship and race, so it is updated after a change to any of them.
 * The visibility of the class labels doubles as the state of the class switches, which decide what
 * the championship list offers. Joining stores the driving aids from the spins in the session
 * before the race is started.
 */
#include "screens/champ/ChampionshipListWindow.h"

#include "core/DataNode.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "game/CarStats.h"
#include "game/ChampionshipRace.h"
#include "game/Championships.h"
#include "game/session/GameSession.h"
#include "game/session/SessionModels.h"
#include "screens/champ/ChampRaceListWindow.h"
#include "screens/champ/ChampionshipListWidget.h"
#include "ui/ActionTable.h"
#include "ui/LabelWidget.h"
#include "ui/SpinWidget.h"

#include <cmath>
#include <string>

namespace {

constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
constexpr float kGrey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
constexpr const char* kChampGradeNames[kCarClassCount] = {"L1", "L2", "L3", "L4", "L5", "F"};
// Indexed by the car's drivetrain number and, in the same order, by driveTypeAllowed.
constexpr const char16_t* kDriveNames[4] = {u"FF", u"FR", u"MR", u"4WD"};
constexpr std::size_t kChampTextSize = 256;

// Row numbers into info and infoLabels. Eval binds those arrays by the position of each name in
// kInfoNames, so both orders have to be changed together.
enum InfoRow { kDrive, kTurbo, kWeight, kClass, kLicense, kCar, kMaker, kHp, kCc, kTune, kNation };

std::u16string Joined(const std::u16string& list, const char16_t* item)
{
    return list.empty() ? std::u16string(item) : list + u"," + item;
}

// "str_over", "str_under" or "str_over_under" with the bounds and their unit; 0 is no bound.
std::u16string BoundText(float low, float high, const char16_t* unit)
{
    char16_t text[kChampTextSize] = {};
    // Fractions are cut off for display only; the check in Within uses the bounds as they are.
    // Bounds of 0 and 1200 give the "str_under" text with 1200. With both at 0 the last branch
    // runs as well, but SetRow then hides the text.
    const int lo = static_cast<int>(low);
    const int hi = static_cast<int>(high);
    if (low != 0.0f && high != 0.0f)
        SafeSwprintf(text, kChampTextSize, LookupString("str_over_under"), lo, unit, hi, unit);
    else if (low != 0.0f)
        SafeSwprintf(text, kChampTextSize, LookupString("str_over"), lo, unit);
    else
        SafeSwprintf(text, kChampTextSize, LookupString("str_under"), hi, unit);
    return text;
}

// Both ends are inclusive and 0 leaves an end open: 1200 passes for 0 to 1200, 1201 does not.
bool Within(float value, float low, float high)
{
    return (low == 0.0f || value >= low) && (high == 0.0f || value <= high);
}

// Display texts of catalogue ids ("manufacturer.%s" style keys when prefix is set).
std::u16string NamesOf(const char* type, const char* prefix, const std::vector<int>& ids)
{
    std::u16string text;
    for (int id : ids) {
        const char* name = IdCatalog::NameOf(type, id);
        // An id the catalogue doesn't know is left out of the text; it still counts in the check
        // made by RefreshInfo.
        if (!name)
            continue;
        text = Joined(text, prefix ? LookupStringf("%s.%s", prefix, name) : LookupString(name));
    }
    return text;
}

// Whether a part fitted on the selected car makes it count as tuned.
bool SelectedCarTuned(const GameSession& session)
{
    const std::uint32_t car = session.GetSelectedCarItemId();
    for (const OwnedPart& part : session.GetOwnedParts())
        if (part.parentId == car && part.partState == 0 && IsNonTunePart(static_cast<int>(part.partId)))
            return true;
    return false;
}

}  // namespace

void ChampionshipListWindow::Eval(DataNode* node)
{
    WindowWidget::Eval(node);
    RequireChild("championshipList", championshipList);
    RequireChild("champRaceList", champRaceList);
    RequireChild("joinChampRace", joinChampRace);
    RequireChild("championshipInfo", championshipInfo);
    for (int n = 0; n < kSelectionLabels; ++n) {
        char name[32];
        // Names run from "l1SelectionLabel" while the array starts at 0, so label n stands for
        // class n + 1 in the actions.
        SafeSnprintf(name, sizeof name, "l%dSelectionLabel", n + 1);
        RequireChild(name, selectionLabels[n]);
    }
    for (int row = 0; row < kInfoRows; ++row) {
        RequireChild(kInfoNames[row], info[row]);
        RequireChild((std::string(kInfoNames[row]) + "Label").c_str(), infoLabels[row]);
    }
    RequireChild("tractionControlSpin", tractionControlSpin);
    RequireChild("autoShiftSpin", autoShiftSpin);
    RequireChild("steerAidSpin", steerAidSpin);
    RequireChild("absSpin", absSpin);
    // One class is on from the start, so the first ApplyClassFilters has a switch to set.
    for (int n = 0; n < kSelectionLabels; ++n)
        selectionLabels[n]->SetVisible(n == 0);
    // Child windows start hidden; the two lists are always shown.
    championshipList->SetVisible(true);
    champRaceList->SetVisible(true);
    championshipInfo->SetVisible(false);
    joinChampRace->SetVisible(false);
}

// Copies label visibility into the class switches that ListedChampionships reads. The list doesn't
// notice by itself: RebuildPage or SelectChampionship has to follow.
void ChampionshipListWindow::ApplyClassFilters()
{
    for (int n = 0; n < kSelectionLabels; ++n)
        SetClassFilter(n, selectionLabels[n]->IsVisible());
}

// Takes the class number counted from 1 and leaves exactly one label visible. For n = 3 the label
// at index 2 stays, so only switch 2 is on and the championships of licence level 2 are listed. A
// number out of range changes nothing. The selected championship, its races and the conditions
// panel stay as they are.
void ChampionshipListWindow::ChangeCarClass(int n)
{
    if (n < 1 || n > kSelectionLabels) {
        LogError("ChampionshipListWindow: no such class; n=%d", n);
        return;
    }
    for (int k = 0; k < kSelectionLabels; ++k)
        selectionLabels[k]->SetVisible(k + 1 == n);
    ApplyClassFilters();
    championshipList->RebuildPage();
}

// Sets the spins from the session's aids; JoinRace converts the same texts back, so the number and
// "on"/"off" forms have to agree in both.
void ChampionshipListWindow::LoadSpins()
{
    const GameSession* session = GetGameSession();
    if (!session)
        return;
    const DrivingAids& aids = session->GetDrivingAids();
    tractionControlSpin->SelectValue(std::to_string(aids.tractionControl).c_str());
    steerAidSpin->SelectValue(std::to_string(aids.steerAid).c_str());
    autoShiftSpin->SelectValue(aids.autoshift ? "on" : "off");
    absSpin->SelectValue(aids.abs ? "on" : "off");
}

// Fills one condition row. A row that isn't set greys its label, hides its text and ignores met,
// so callers may pass a meaningless met for it. A set row that isn't met turns red and clears
// eligible; nothing here sets the flag again, which is why RefreshInfo has to raise it before the
// first row.
void ChampionshipListWindow::SetRow(int row, bool set, bool met, const std::u16string& text)
{
    infoLabels[row]->SetColorRGBA(set ? kWhite : kGrey);
    info[row]->SetVisible(set);
    info[row]->SetText(text);
    info[row]->SetColorRGBA(met ? kWhite : kRed);
    if (set && !met)
        eligible = false;
}

void ChampionshipListWindow::RefreshInfo()
{
    const int index = championshipList->GetSelectedChampionship();
    const ChampionshipDef* def = GetChampionship(index);
    eligible = def != nullptr;
    championshipInfo->SetVisible(def != nullptr);
    if (!def) {
        // The button still has to be updated on this path, or it would stay visible from the
        // championship chosen before.
        UpdateJoinButton();
        return;
    }
    const GameSession* session = GetGameSession();
    const CarStat* car = session ? FindCarStat(static_cast<int>(session->GetSelectedCarId())) : nullptr;
    static const CarStat kNoCar;
    const CarStat& stat = car ? *car : kNoCar;
    // Without a car the rows are still filled, from a default CarStat, so the player can read the
    // conditions, but joining is ruled out whatever they yield.
    if (!car)
        eligible = false;

    std::u16string drives;
    bool allDrives = true;
    for (int d = 0; d < 4; ++d) {
        allDrives = allDrives && def->driveTypeAllowed[d];
        if (def->driveTypeAllowed[d])
            drives = Joined(drives, kDriveNames[d]);
    }
    // A drivetrain outside 0 to 3 is treated as 1, FR, which keeps the index below in range. If
    // only FR and 4WD are allowed, the text is "FR,4WD" and a car with drivetrain 2 turns the row
    // red.
    const int drive = stat.drivetrain >= 0 && stat.drivetrain < 4 ? stat.drivetrain : 1;
    SetRow(kDrive, !allDrives, def->driveTypeAllowed[drive], drives);

    // The row is set only when one kind is shut out. If NA cars are not admitted the car needs a
    // turbo, otherwise it must not have one.
    const bool turboSet = !def->admitsNa || !def->admitsTurbo;
    SetRow(kTurbo, turboSet, !def->admitsNa ? stat.turbo : !stat.turbo, !def->admitsNa ? u"Turbo" : u"NA");

    SetRow(kWeight, def->weightMin != 0.0f || def->weightMax != 0.0f, Within(stat.mass, def->weightMin, def->weightMax),
           BoundText(def->weightMin, def->weightMax, u"Kg"));

    std::u16string classes;
    bool allClasses = true;
    for (int c = 0; c < kCarClassCount; ++c) {
        allClasses = allClasses && def->classAllowed[c];
        if (def->classAllowed[c])
            classes = Joined(classes, Utf8ToUtf16(kChampGradeNames[c]).c_str());
    }
    // A car of unknown class fails any class restriction, and the test keeps carClass from
    // indexing outside the array.
    const bool knownClass = stat.carClass >= 0 && stat.carClass < kCarClassCount;
    SetRow(kClass, !allClasses, knownClass && def->classAllowed[stat.carClass], classes);

    const int level = def->licenseLevel;
    const int playerLevel = session ? static_cast<int>(session->GetLicenseLevel()) : 0;
    // Level 0 asks for nothing. A level beyond the grade names shows "?" but is still compared
    // with the player's level.
    SetRow(kLicense, level >= 1, playerLevel >= level,
           level >= 1 && level <= kCarClassCount ? Utf8ToUtf16(kChampGradeNames[level - 1]) : std::u16string(u"?"));

    std::u16string cars;
    for (int id : def->cars)
        if (const char* name = IdCatalog::NameOf("car", id))
            cars = Joined(cars, LookupString(name));
    SetRow(kCar, !def->anyCar, def->anyCar || def->cars.count(stat.carId) != 0, cars);

    // Zero entries are fillers: a list of {0, 0} admits every id, while {0, 5} admits only 5.
    auto listed = [](const std::vector<int>& ids, int id) {
        bool any = false;
        for (int entry : ids) {
            any = any || entry != 0;
            if (entry != 0 && entry == id)
                return true;
        }
        return !any;
    };
    SetRow(kMaker, !def->makers.empty(), listed(def->makers, stat.manufacturer),
           NamesOf("manufacturer", "manufacturer", def->makers));
    SetRow(kNation, !def->nations.empty(), listed(def->nations, stat.nation), NamesOf("nation", "nation", def->nations));
    SetRow(kHp, def->horsepowerMin != 0.0f || def->horsepowerMax != 0.0f,
           Within(std::trunc(stat.power), def->horsepowerMin, def->horsepowerMax),
           BoundText(def->horsepowerMin, def->horsepowerMax, u"HP"));
    SetRow(kCc, def->displacementMin != 0.0f || def->displacementMax != 0.0f,
           Within(static_cast<float>(stat.displacement), def->displacementMin, def->displacementMax),
           BoundText(def->displacementMin, def->displacementMax, u"cc"));
    const bool tuned = session && SelectedCarTuned(*session);
    // Works like the turbo row: set when tuned or untuned cars are shut out, with the tuned-only
    // case tested first.
    const bool tuneSet = !def->admitsTuned || !def->admitsUntuned;
    SetRow(kTune, tuneSet, !def->admitsUntuned ? tuned : !tuned,
           LookupString(!def->admitsUntuned ? "str_tune_only" : "str_notune_only"));
    // Has to come after the last SetRow, as any row may still have cleared eligible.
    UpdateJoinButton();
}

void ChampionshipListWindow::UpdateJoinButton()
{
    const bool picked = championshipList->GetSelectedChampionship() >= 0 && champRaceList->GetSelectedRace() >= 0;
    joinChampRace->SetVisible(picked && eligible);
}

bool ChampionshipListWindow::JoinRace()
{
    const int index = championshipList->GetSelectedChampionship();
    const int race = champRaceList->GetSelectedRace();
    // The button's conditions are tested again because a race item can send the join action too,
    // without the button being visible.
    if (!eligible || index < 0 || race < 0)
        return false;
    GameSession* session = GetGameSession();
    if (!session)
        return false;
    // Starts from a copy of the session's aids, so that fields without a spin here keep their
    // values.
    DrivingAids aids = session->GetDrivingAids();
    const auto value = [](SpinWidget* spin) { return spin->GetItemValue(spin->GetSelection()); };
    aids.tractionControl = std::atoi(value(tractionControlSpin));
    aids.steerAid = std::atoi(value(steerAidSpin));
    aids.autoshift = std::string(value(autoShiftSpin)) == "on" ? 1 : 0;
    aids.abs = std::string(value(absSpin)) == "on" ? 1 : 0;
    // Stored before the start, so the session already holds the chosen aids when
    // StartChampionshipRace runs.
    session->SetDrivingAids(aids);
    return StartChampionshipRace(index, race);
}

// The new car can change both eligibility and the laps shown per race. Rebuild drops the chosen
// race, so the button is updated once more after it; the update inside RefreshInfo still saw the
// old choice.
void ChampionshipListWindow::OnCurrentCarChanged()
{
    RefreshInfo();
    champRaceList->Rebuild(championshipList->GetSelectedChampionship());
    UpdateJoinButton();
}

// Returning from a running championship restores its championship and race as the selection;
// otherwise the list keeps what was selected before. The class switches are applied first because
// SelectChampionship looks up the page in the filtered list.
void ChampionshipListWindow::Show()
{
    WindowWidget::Show();
    GameSession* session = GetGameSession();
    if (session)
        session->SetLocation(0);
    ApplyClassFilters();
    int race = -1;
    if (session && GetProgressModel()->IsChampionshipActive()) {
        championshipList->SelectChampionship(GetProgressModel()->GetChampionshipId());
        // The id and race are read before the session's championship race is reset to -1 just
        // below.
        race = GetProgressModel()->GetChampionshipRaceIndex();
        session->SetChampionshipRace(-1, 0);
        session->SetChampionshipReturn(false);
    } else {
        championshipList->RebuildPage();
    }
    champRaceList->Rebuild(championshipList->GetSelectedChampionship());
    // Selected only after Rebuild, which clears the race selection, and before RefreshInfo, whose
    // button update needs both choices.
    if (race >= 0)
        champRaceList->SelectRace(race);
    RefreshInfo();
    LoadSpins();
}

bool ChampionshipListWindow::HandleAction(Widget* source, DataNode* action)
{
    using Self = ChampionshipListWindow;
    // Built once and shared by all instances, since it holds only member pointers and Run is given
    // the object. Actions it doesn't handle go on to the base class.
    static const ActionTable<Self> kActions = {
        {"champNavUp", &Self::DoNavUp},
        {"champNavDown", &Self::DoNavDown},
        {"carClassChanged", &Self::DoCarClassChanged},
        {"selectChampionship", &Self::DoSelectChampionship},
        {"selectRace", &Self::DoSelectRace},
        {"joinChampRace", &Self::DoJoinRace},
    };
    return kActions.Run(*this, source, action) || WindowWidget::HandleAction(source, action);
}

// Paging leaves the selection alone, so the races, the conditions and the button need no refresh.
bool ChampionshipListWindow::DoNavUp(Widget*, DataNode*)
{
    championshipList->PreviousPage();
    return true;
}

bool ChampionshipListWindow::DoNavDown(Widget*, DataNode*)
{
    championshipList->NextPage();
    return true;
}

bool ChampionshipListWindow::DoCarClassChanged(Widget*, DataNode* action)
{
    // Text that isn't a number becomes 0, which ChangeCarClass refuses and logs.
    ChangeCarClass(std::atoi(ActionWord(action, 0)));
    return true;
}

bool ChampionshipListWindow::DoSelectChampionship(Widget*, DataNode*)
{
    // Rebuilding first clears the race of the previous championship, so the button update at the
    // end of RefreshInfo hides the button until a race is picked.
    champRaceList->Rebuild(championshipList->GetSelectedChampionship());
    RefreshInfo();
    return true;
}

bool ChampionshipListWindow::DoSelectRace(Widget*, DataNode*)
{
    // No condition depends on the race, so only the button has to follow, not the whole panel.
    UpdateJoinButton();
    return true;
}

// "joinChampRace" alone joins the chosen race; "joinChampRace <championship> <race>" from a race
// row chooses that race first, when it is of the championship shown.
bool ChampionshipListWindow::DoJoinRace(Widget*, DataNode* action)
{
    const char* championship = ActionWord(action, 0);
    const char* race = ActionWord(action, 1);
    if (championship[0] != 0 && race[0] != 0) {
        // A race item naming another championship than the selected one is ignored, as its race
        // number would otherwise pick a race of the wrong championship.
        if (std::atoi(championship) != championshipList->GetSelectedChampionship())
            return true;
        // JoinRace takes no arguments and reads the race from the list, so the selection has to be
        // made first.
        champRaceList->SelectRace(std::atoi(race));
        UpdateJoinButton();
    }
    // The action counts as handled even when joining is refused, so it isn't passed on to the base
    // class.
    JoinRace();
    return true;
}
