#include "scenes/race/RewardWindow.h"

#include "core/Log.h"
#include "core/StringTable.h"
#include "course/Course.h"
#include "game/RaceRewards.h"
#include "net/GameSession.h"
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

// a * b, truncated toward zero.
double Times(double a, double b)
{
    return std::trunc(a * b);
}

}  // namespace

PrizeBreakdown RewardWindow::Breakdown(const RaceReward& record)
{
    const double rate = record.rate / 100.0;
    const double base = record.basePoint;
    PrizeBreakdown prize;
    prize.teamRank = record.extra + 1;
    prize.basePrize = record.basePoint;
    prize.courseBonus =
        static_cast<std::int32_t>(Times(Times(Times(record.courseBonus / 100.0, base), record.lapBonus / 100.0), rate));
    prize.finishBonus = static_cast<std::int32_t>(Times(Times(record.finishBonus / 100.0, base), rate));
    prize.teamBonus = static_cast<std::int32_t>(Times(Times(record.sharePercent / 100.0, base), rate));
    prize.carClassBonus = static_cast<std::int32_t>(Times(Times(record.carClassBonus / 100.0, base), rate));
    prize.driftBonus = record.driftBonus;
    prize.repairCharge = -record.price.money;
    prize.total = record.TotalPrize();
    return prize;
}

void RewardWindow::Eval(DataNode* node)
{
    WindowWidget::Eval(node);
    for (int i = 0; i < kLabelCount - 1; ++i)
        RequireChild(kLabelNames[i], labels[i]);
    RequireChild("driverExpGauge", expGauge);
    prizeWindow = dynamic_cast<WindowWidget*>(FindWidget("prizeWin"));
    jumpPrizeWindow = dynamic_cast<WindowWidget*>(FindWidget("jumpPrizeWin"));

    // The driver's place within the level before this race.
    progress = -1;
    const GameSession* session = GetGameSession();
    const DriverInfo* driver = session ? session->GetInstalledDriverInfo() : nullptr;
    if (!driver) {
        // No driver of one's own: the gauge and its title stay out of sight.
        expGauge->SetVisible(false);
        if (Widget* title = FindWidget("driverExpTitle"))
            title->SetVisible(false);
        return;
    }
    if (driver->level >= kTopDriverLevel) {
        if (labels[kDriverExpLabel])
            labels[kDriverExpLabel]->SetText(LookupString("str_max"));
        if (expGauge) {
            expGauge->SetRange(0.0f, 100.0f);
            expGauge->SetValues(100.0f, 100.0f, false);
        }
        return;
    }
    const std::int32_t maximum = DriverExpForLevel(driver->level + 1) - DriverExpForLevel(driver->level);
    if (maximum <= 0) {
        // Without the experience table the label alone tells the experience.
        if (labels[kDriverExpLabel])
            labels[kDriverExpLabel]->SetTextF(u"%d", driver->experience);
        return;
    }
    progress = driver->experience - DriverExpForLevel(driver->level);
    if (expGauge) {
        expGauge->SetRange(0.0f, static_cast<float>(maximum));
        expGauge->SetValues(static_cast<float>(progress), static_cast<float>(progress), false);
    }
    if (labels[kDriverExpLabel])
        labels[kDriverExpLabel]->SetTextF(u"%d/%d", progress, maximum);
}

void RewardWindow::SetNumberLabel(int label, std::int64_t value)
{
    LabelWidget* widget = labels[label];
    if (!widget)
        return;
    widget->SetTextF(u"%lld", static_cast<long long>(value));
}

void RewardWindow::Show(int count, const RaceReward* records, const bool*, const DriverInfo&)
{
    hasOwnRecord = false;
    opened = false;
    gained = 0;
    timer = 0;
    prizeOpenings = 0;
    levelUpPlayed = false;
    const GameSession* session = GetGameSession();
    if (!session || !records || session->IsObserver())
        return;
    const Course* course = session->GetCourse();
    jumpCourse = course && course->IsJumpMode();
    const int mySeat = session->GetMySlot();
    for (int i = 0; i < std::min(count, kDriverSlotCount); ++i) {
        if (records[i].slot != mySeat)
            continue;
        const PrizeBreakdown prize = Breakdown(records[i]);
        hasOwnRecord = true;
        gained = records[i].driverExp;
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

void RewardWindow::Update(std::uint32_t elapsedMs)
{
    WindowWidget::Update(elapsedMs);
    if (timer <= kPrizeWindowMs && timer + elapsedMs > kPrizeWindowMs) {
        if (WindowWidget* window = jumpCourse ? jumpPrizeWindow : prizeWindow) {
            window->SetShown(true);
            window->Show();
            ++prizeOpenings;
        }
    }
    timer += elapsedMs;
    UpdateDriverExp(timer);
}

bool RewardWindow::DriverContractRunning() const
{
    const GameSession* session = GetGameSession();
    const StaffItem* driver = session ? session->GetInstalledDriver() : nullptr;
    return driver && (driver->expirations >= 1 || driver->permanence);
}

void RewardWindow::UpdateDriverExp(std::uint32_t t)
{
    if (gained == 0 || progress < 0 || !expGauge || !DriverContractRunning())
        return;
    const float maximum = expGauge->GetMaxValue();
    const int shownMaximum = static_cast<int>(maximum);
    if (t >= kExperienceFillMs) {
        const std::int32_t target = progress + gained;
        const bool levelUp = static_cast<float>(target) >= maximum;
        expGauge->SetValues(static_cast<float>(progress), static_cast<float>(target), levelUp && !levelUpPlayed);
        levelUpPlayed = levelUpPlayed || levelUp;
        if (labels[kDriverExpLabel])
            labels[kDriverExpLabel]->SetTextF(u"%d/%d", target, shownMaximum);
        return;
    }
    const double part = static_cast<double>(gained) * t / kExperienceFillMs;
    expGauge->SetValues(static_cast<float>(progress), static_cast<float>(progress + part), false);
    if (labels[kDriverExpLabel])
        labels[kDriverExpLabel]->SetTextF(u"%d/%d", static_cast<int>(part) + progress, shownMaximum);
}
