/*
 * Turns the records of a finished race into what the reward window shows: the filled podium, the
 * prize numbers of the player's own record and the growing experience gauge. Eval binds the
 * widgets, loads the stage and works out where the driver stands within his level, so it has to
 * run before results are shown. Show with records then keeps a copy for ShowAgain, fills the
 * podium and sets the labels. From there Update drives the rest from one timer, which opens the
 * prize window and fills the gauge. The view borrows the podium's environment and camera, so the
 * destructor detaches them.
 */
#include "scenes/race/RewardWindow.h"

#include "core/DataNode.h"
#include "engine/SceneManager.h"
#include "render/Camera.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "render/UiBatch.h"
#include "scenes/race/RewardPodium.h"
#include "ui/EnvironmentWidget.h"
#include "ui/UiContext.h"
#include "world/SceneEnv.h"

#include "core/Log.h"
#include "core/StringTable.h"
#include "course/Course.h"
#include "game/RaceRewards.h"
#include "game/session/GarageModel.h"
#include "game/session/RoomModel.h"
#include "game/session/SessionModels.h"
#include "ui/GaugeWidgets.h"
#include "ui/LabelWidget.h"

#include <algorithm>
#include <cmath>

namespace {

// The labels in the order of RewardWindow's Label; the gauge is looked up on its own.
const char* const kLabelNames[] = {
    "teamRankLabel",      "basePrizeLabel",   "courseBonusLabel", "finishBonusLabel", "teamBonusLabel",
    "carClassBonusLabel", "driftBonusLabel",  "repairChargeLabel", "totalPrizeLabel", "totalPrizeMALabel",
    "jumpPrizeLabel",     "jumpPrizeMALabel", "driverExpLabel",
};

// Truncated toward zero into the 32-bit range.
std::int32_t Truncated(double value)
{
    // Clamped before the cast, because converting a double outside the 32-bit range to an integer
    // is undefined in C++. A value of -3.7 becomes -3, not -4.
    const double limited = std::clamp(std::trunc(value), -2147483648.0, 2147483647.0);
    return static_cast<std::int32_t>(limited);
}

}  // namespace

// Splits a record into the displayed parts, with the percentages turned into factors first. With
// base 1000, rate 150, course 25, lap 200, finish 125, share 50 and car class 0, the course bonus
// is 0.25 * 1000 * 2 * 1.5 = 750, the team bonus 750 and the finish bonus 1875 - 1500 = 375.
// Points of 3375 then leave a base prize of 1500; points of 3400 leave 1525, so a difference lands
// in the base prize.
PrizeBreakdown RewardWindow::Breakdown(const RaceReward& record)
{
    // Each bonus as the points rule adds it up: the product in double precision, truncated once.
    const double r = record.rate / 100.0;
    const double b = record.basePoint;
    const double c = record.courseBonus / 100.0;
    const double l = record.lapBonus / 100.0;
    const double s = record.sharePercent / 100.0;
    const double k = record.carClassBonus / 100.0;
    const double f = record.finishBonus / 100.0;
    PrizeBreakdown prize;
    prize.teamRank = record.extra + 1;
    prize.courseBonus = Truncated(((c * b) * l) * r);
    prize.teamBonus = Truncated((s * b) * r);
    prize.carClassBonus = Truncated((k * b) * r);
    // The points hold the base times the full-distance percentage: the finish bonus is what that
    // percentage adds over the base at the room's rate.
    prize.finishBonus = Truncated((b * f) * r) - Truncated(b * r);
    // The base prize is what the points hold besides the bonuses, so that the parts add up to the
    // total paid whatever points the record carries (the server's own, online).
    prize.basePrize = Truncated(static_cast<double>(record.points) - prize.courseBonus - prize.finishBonus -
                                prize.teamBonus - prize.carClassBonus);
    // From here on the values come straight from the record. The repair price is negated so that
    // it reads as a deduction, and the total is the record's own sum, not one added up from the
    // parts above.
    prize.driftBonus = record.driftBonus;
    prize.repairCharge = -record.price.money;
    prize.total = record.TotalPrize();
    return prize;
}

RewardWindow::RewardWindow() : podium(std::make_unique<RewardPodium>()) {}

RewardWindow::~RewardWindow()
{
    // This body runs before the podium member is destroyed, so the view drops its pointers while
    // the environment and camera still exist.
    if (stageView) {
        stageView->SetEnvironment(nullptr);
        stageView->SetCamera(nullptr, 45.0f, false);
    }
}

// Restarts the clock, so the prize window and the gauge count from the moment the window appears.
// The once-per-result state, such as levelUpPlayed, is reset by the overload that takes records,
// not here.
void RewardWindow::Show()
{
    WindowWidget::Show();
    podium->StartCameraFlight();
    timer = 0;
}

void RewardWindow::Hide()
{
    podium->StopCameraFlight();
    WindowWidget::Hide();
}

// Returns indexes into records, not seats, in record order and at most one per podium step. A
// skipped record leaves no gap: the next suitable one moves up. In a team race the first record's
// team takes the podium: if records 0 to 3 belong to teams 0, 1, 0, 0, the result is 0, 2, 3. Both
// slots and slotTeams are indexed by seat and need kDriverSlotCount entries.
std::vector<int> RewardWindow::ChoosePodium(int count, const RaceReward* records, const RoomSlot* slots,
                                            int teamCount, const int* slotTeams)
{
    std::vector<int> places;
    if (!records || !slots || count <= 0)
        return places;
    const int firstSlot = records[0].slot;
    // The range check guards the slotTeams lookup below; a first record with an invalid seat turns
    // the team filter off.
    const bool teams = teamCount > 1 && slotTeams && firstSlot >= 0 && firstSlot < kDriverSlotCount;
    for (int i = 0; i < std::min(count, kDriverSlotCount) && places.size() < std::size_t(RewardPodium::kPlaces); ++i) {
        const int slot = records[i].slot;
        if (slot < 0 || slot >= kDriverSlotCount || slots[slot].state != kSlotTaken)
            continue;
        if (teams && slotTeams[slot] != slotTeams[firstSlot])
            continue;
        places.push_back(i);
    }
    return places;
}

void RewardWindow::Eval(DataNode* node)
{
    WindowWidget::Eval(node);
    for (int i = 0; i < kLabelCount - 1; ++i) {
        RequireChild(kLabelNames[i], labels[i]);
        // The box from the data is remembered here, before a number resizes the label, since
        // SetNumberLabel lays out from it each time.
        if (labels[i])
            numberBoxes[i] = labels[i]->GetBounds();
    }
    RequireChild("driverExpGauge", expGauge);
    RequireChild("rewardEnv", stageView);
    if (SceneManager* scenes = GetSceneManager())
        podium->SetAnimationManager(scenes->GetAnimationManager());
    if (podium->Load(node ? node->FindChild("stage") : nullptr)) {
        stageView->SetEnvironment(podium->GetEnvironment());
        if (podium->GetCamera())
            stageView->SetCamera(podium->GetCamera(), podium->GetFov(), false);
        // Remembered so that Update sets the camera again only when the rectangle differs.
        stageView->GetScreenRect(stageRect);
    }
    // A widget that is absent or of another type gives null here, and Update then opens nothing.
    prizeWindow = dynamic_cast<WindowWidget*>(FindWidget("prizeWin"));
    jumpPrizeWindow = dynamic_cast<WindowWidget*>(FindWidget("jumpPrizeWin"));

    // The driver's place within the level before this race.
    progress = -1;
    const GarageModel* garage = GetGarageModel();
    const DriverInfo* driver = garage ? garage->GetInstalledDriverInfo() : nullptr;
    if (!driver) {
        // No driver of one's own: the gauge and its title stay out of sight.
        expGauge->SetVisible(false);
        if (Widget* title = FindWidget("driverExpTitle"))
            title->SetVisible(false);
        return;
    }
    // At the top level there is no next threshold to measure against, so the gauge is simply shown
    // full.
    if (driver->level >= kTopDriverLevel) {
        if (labels[kDriverExpLabel])
            labels[kDriverExpLabel]->SetText(LookupString("str_max"));
        if (expGauge) {
            expGauge->SetRange(0.0f, 100.0f);
            expGauge->SetValues(100.0f, 100.0f, false);
        }
        return;
    }
    // The gauge covers one level, not the whole experience. With thresholds of 1000 for this level
    // and 1500 for the next, the range is 500, and a driver with 1200 stands at 200, labelled
    // "200/500".
    const std::int32_t maximum = DriverExpForLevel(driver->level + 1) - DriverExpForLevel(driver->level);
    if (maximum <= 0) {
        // Without the experience table the label alone tells the experience.
        if (labels[kDriverExpLabel])
            labels[kDriverExpLabel]->SetTextF(u"%d", driver->experience);
        return;
    }
    progress = driver->experience - DriverExpForLevel(driver->level);
    expGauge->SetRange(0.0f, static_cast<float>(maximum));
    ShowExperience();
}

void RewardWindow::ShowExperience()
{
    if (!expGauge || progress < 0)
        return;
    expGauge->SetValues(static_cast<float>(progress), static_cast<float>(progress), false);
    if (labels[kDriverExpLabel])
        labels[kDriverExpLabel]->SetTextF(u"%d/%d", progress, static_cast<int>(expGauge->GetMaxValue()));
}

void RewardWindow::ShowAgain(const RewardShowing& again)
{
    // The session holds the driver as the race left him: the gauge starts where he stood before.
    if (again.progress >= 0 && progress >= 0) {
        // Has to happen before Show below, which copies progress into the kept showing. If either
        // value is negative, the gauge stays as Eval left it.
        progress = again.progress;
        ShowExperience();
    }
    // Show takes a plain bool array. The extra element keeps it from being empty, and the zero
    // initialisation makes records without a stored flag count as no level-up.
    std::unique_ptr<bool[]> levelUps(new bool[again.records.size() + 1]());
    for (std::size_t i = 0; i < again.levelUps.size() && i < again.records.size(); ++i)
        levelUps[i] = again.levelUps[i];
    Show(int(again.records.size()), again.records.data(), levelUps.get(), again.driver, int(again.queenGroups.size()),
         again.queenGroups.empty() ? nullptr : again.queenGroups.data());
}

void RewardWindow::SetNumberLabel(int label, std::int64_t value)
{
    LabelWidget* widget = labels[label];
    if (!widget)
        return;
    widget->SetTextF(u"%lld", static_cast<long long>(value));
    // The label shrinks to its number (its left edge kept, centred on its box as the data gives
    // it and lifted a little), so a unit label can stand right behind it. The box is the data's,
    // not the last showing's: a prize shown again stays where it was.
    Font* font = widget->GetFont();
    if (!font)
        return;
    float size[2] = {0.0f, 0.0f};
    font->MeasureText(size, widget->GetText().c_str());
    if (!(size[0] > 0.0f && size[1] > 0.0f))
        return;   // a font without glyphs: the label keeps its box
    const Rect& box = numberBoxes[label];
    const float middle = 0.5f * (box.min.y + box.max.y) + kNumberLift;
    widget->SetBounds(box.min.x, middle - 0.5f * size[1], box.min.x + size[0], middle + 0.5f * size[1]);
    // Both unit labels move on each call, whichever number was set, so the last one decides where
    // they stand; Show sets the total last. With a box starting at 100 and a number 48 wide, the
    // unit begins at 148 and keeps its own width and height.
    for (const int unit : {kTotalPrizeUnit, kJumpPrizeUnit}) {
        LabelWidget* behind = labels[unit];
        if (!behind)
            continue;
        const Rect& r = behind->GetBounds();
        behind->SetBounds(box.min.x + size[0], r.min.y, box.min.x + size[0] + (r.max.x - r.min.x), r.max.y);
    }
}

void RewardWindow::Show(int count, const RaceReward* records, const bool* levelUps, const DriverInfo& driver,
                        int queenGroupCount, const ByteList* queenGroups)
{
    // Null records give a count of zero, so the copies below stay empty instead of reading through
    // the pointer.
    const int kept = records ? std::clamp(count, 0, kDriverSlotCount) : 0;
    showing.records.assign(records, records + kept);
    showing.levelUps.assign(std::size_t(kept), false);
    for (int i = 0; i < kept && levelUps; ++i)
        showing.levelUps[std::size_t(i)] = levelUps[i];
    showing.driver = driver;
    showing.queenGroups.assign(queenGroups, queenGroups + (queenGroups ? std::max(queenGroupCount, 0) : 0));
    // The standing before this race's gain, so that a repeated showing can fill the gauge from the
    // same point.
    showing.progress = progress;
    hasOwnRecord = false;
    ownPrize = PrizeBreakdown{};
    opened = false;
    gained = 0;
    timer = 0;
    prizeOpenings = 0;
    levelUpPlayed = false;
    const RoomModel* room = GetRoomModel();
    // An observer's showing is still kept above, but neither podium nor numbers are filled.
    if (!room || !records || room->IsObserver())
        return;
    FillPodium(count, records, levelUps, queenGroupCount, queenGroups);
    const Course* course = room->GetCourse();
    jumpCourse = course && course->IsJumpMode();
    const int mySeat = room->GetMySlot();
    for (int i = 0; i < std::min(count, kDriverSlotCount); ++i) {
        if (records[i].slot != mySeat)
            continue;
        const PrizeBreakdown prize = Breakdown(records[i]);
        hasOwnRecord = true;
        ownPrize = prize;
        // Stays zero when no record matches the player's seat, which keeps the gauge from moving.
        gained = records[i].driverExp;
        // A jump course shows the total alone; the same flag makes Update open the jump prize
        // window instead of the normal one.
        if (jumpCourse) {
            SetNumberLabel(kJumpPrize, prize.total);
            break;
        }
        if (labels[kTeamRank])
            labels[kTeamRank]->SetTextF(u"%d", prize.teamRank);
        SetNumberLabel(kBasePrize, prize.basePrize);
        SetNumberLabel(kCourseBonus, prize.courseBonus);
        SetNumberLabel(kFinishBonus, prize.finishBonus);
        SetNumberLabel(kTeamBonus, prize.teamBonus);
        SetNumberLabel(kCarClassBonus, prize.carClassBonus);
        SetNumberLabel(kDriftBonus, prize.driftBonus);
        SetNumberLabel(kRepairCharge, prize.repairCharge);
        SetNumberLabel(kTotalPrize, prize.total);
        break;
    }
}

// Expects a room, which Show has checked. Clear comes first because the podium still holds the
// previous showing's cars, figures and started effects.
void RewardWindow::FillPodium(int count, const RaceReward* records, const bool* levelUps, int queenGroupCount,
                              const ByteList* queenGroups)
{
    const RoomModel* room = GetRoomModel();
    podium->Clear();
    const RoomSlot* slots = room->GetRoomSlots();
    int slotTeams[kDriverSlotCount] = {};
    for (int seat = 0; seat < kDriverSlotCount; ++seat)
        slotTeams[seat] = room->GetSlotTeam(seat);
    const std::vector<int> places =
        ChoosePodium(std::min(count, kDriverSlotCount), records, slots, room->GetTeamCount(), slotTeams);
    for (std::size_t place = 0; place < places.size(); ++place) {
        const RoomSlot& seat = slots[records[places[place]].slot];
        podium->PlaceCar(int(place), int(seat.carId), seat.parts, kPartTypeCount);
        podium->SetName(int(place), seat.Name());
        podium->AddDriver(int(place), seat.driverId != 0 ? int(seat.driverId) : 1);
        // Level-up flags are indexed by record, not by podium place, hence the lookup through
        // places.
        if (levelUps && levelUps[places[place]])
            podium->AddLevelUpEffect(int(place));
    }
    if (queenGroupCount > 0 && queenGroups) {
        RewardPodium::QueenGroup groups[RewardPodium::kPlaces];
        const int groupCount = std::min(queenGroupCount, RewardPodium::kPlaces);
        for (int g = 0; g < groupCount; ++g) {
            // Capped at the size of the ids array, which the loop below writes into.
            groups[g].count = std::min<int>(int(queenGroups[g].count), RewardPodium::kQueensPerPlace);
            for (int k = 0; k < groups[g].count; ++k)
                groups[g].ids[k] = queenGroups[g].values[k];
        }
        podium->AddQueens(groupCount, groups);
    }
    else
        podium->AddCatalogueQueens();
    podium->StartStageEffects();
}

void RewardWindow::DrawContent()
{
    WindowWidget::DrawContent();
    DrawNames();
}

void RewardWindow::DrawNames()
{
    // Names are held back until the widget's animation has finished. The qualified call uses
    // Widget's own version even if a derived class overrides it.
    if (!stageView || !Widget::IsAnimationFinished())
        return;
    int rect[4];
    stageView->GetScreenRect(rect);
    FlushUiBatch();   // the names go over what the window drew before them
    podium->DrawNameTags(rect);
}

void RewardWindow::Update(std::uint32_t elapsedMs)
{
    WindowWidget::Update(elapsedMs);
    podium->Update(elapsedMs);
    if (stageView && podium->GetCamera()) {
        // The projection follows the view's rectangle (the screen may have changed size).
        int rect[4];
        stageView->GetScreenRect(rect);
        if (!std::equal(rect, rect + 4, stageRect)) {
            std::copy(rect, rect + 4, stageRect);
            stageView->SetCamera(podium->GetCamera(), podium->GetFov(), false);
            if (podium->GetEnvironment())
                podium->GetEnvironment()->ResizeScreenFilters(rect);
        }
    }
    // True in the one frame where the timer crosses the limit, so the window opens once per run of
    // the clock. A timer landing exactly on the limit does not count yet; the next frame with
    // elapsed time opens it.
    if (timer <= kPrizeWindowMs && timer + elapsedMs > kPrizeWindowMs) {
        if (WindowWidget* window = jumpCourse ? jumpPrizeWindow : prizeWindow) {
            window->SetShown(true);
            window->Show();
            ++prizeOpenings;
        }
    }
    // Advanced before the gauge is updated, so the gauge already includes this frame's time.
    timer += elapsedMs;
    UpdateDriverExp(timer);
}

bool RewardWindow::DriverContractRunning() const
{
    const GarageModel* garage = GetGarageModel();
    const StaffItem* driver = garage ? garage->GetInstalledDriver() : nullptr;
    return driver && (driver->expirations >= 1 || driver->permanence);
}

// Fills the gauge from progress to progress plus gained, computed from the time each frame rather
// than accumulated. With progress 200, gained 150 and maximum 500, the label reads "275/500"
// halfway and "350/500" at the end.
void RewardWindow::UpdateDriverExp(std::uint32_t t)
{
    if (gained == 0 || progress < 0 || !expGauge || !DriverContractRunning())
        return;
    const float maximum = expGauge->GetMaxValue();
    const int shownMaximum = static_cast<int>(maximum);
    if (t >= kExperienceFillMs) {
        const std::int32_t target = progress + gained;
        const bool levelUp = static_cast<float>(target) >= maximum;
        // This branch runs every frame once the time is up, so levelUpPlayed limits the true flag
        // to the first of them. With progress 200, gained 400 and maximum 500, the target of 600
        // counts as a level-up.
        expGauge->SetValues(static_cast<float>(progress), static_cast<float>(target), levelUp && !levelUpPlayed);
        levelUpPlayed = levelUpPlayed || levelUp;
        if (labels[kDriverExpLabel])
            labels[kDriverExpLabel]->SetTextF(u"%d/%d", target, shownMaximum);
        return;
    }
    // Converting gained to double first keeps the product with t from overflowing and the division
    // from dropping fractions; the label truncates the result to whole points.
    const double part = static_cast<double>(gained) * t / kExperienceFillMs;
    expGauge->SetValues(static_cast<float>(progress), static_cast<float>(progress + part), false);
    if (labels[kDriverExpLabel])
        labels[kDriverExpLabel]->SetTextF(u"%d/%d", static_cast<int>(part) + progress, shownMaximum);
}
