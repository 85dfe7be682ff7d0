#pragma once
// RewardWindow: the prize of the race just run, broken into its parts, and the installed driver's
// experience filling up ("rewardWindow" in the UI data). The race hands it the race's results when
// the race ends (Show with the records); the player's own record fills the labels, the unit labels
// follow the total. A second after opening the prize window inside it opens ("jumpPrizeWin" on a
// jump course); the experience gauge fills over five seconds and plays its animation when the
// driver reaches the next level.
//
// The money itself is credited by the session at the race's end, not here: the window only shows.
//
//     window->Show(count, records, levelUps, driver, groupCount, queenGroups);   // at the race's end
//     windows->OpenWindow(window);                       // after the results
//     window->Update(frameMs);                           // once a frame while open

#include "net/ProtocolRecords.h"
#include "ui/WindowWidget.h"

#include <cstdint>
#include <memory>
#include <vector>

class EnvironmentWidget;
class Font;
class Gauge2Widget;
class LabelWidget;
class RewardPodium;

// What a reward window was shown with, kept so that the same podium and prize can be shown again
// after the race's replay (the money is not credited again: the window never credits).
struct RewardShowing {
    std::vector<RaceReward> records;
    std::vector<bool> levelUps;
    DriverInfo driver;
    std::vector<ByteList> queenGroups;
    std::int32_t progress = -1;   // the installed driver's experience within the level before the race
};

// The parts of a race's prize as the window lists them.
struct PrizeBreakdown {
    std::int32_t teamRank = 0;
    std::int32_t basePrize = 0;
    std::int32_t courseBonus = 0;
    std::int32_t finishBonus = 0;
    std::int32_t teamBonus = 0;
    std::int32_t carClassBonus = 0;
    std::int32_t driftBonus = 0;
    std::int32_t repairCharge = 0;   // negative: it is taken off
    std::int64_t total = 0;          // what the session credits
};

class RewardWindow : public WindowWidget {
public:
    static constexpr int kLabelCount = 14;
    static constexpr std::uint32_t kPrizeWindowMs = 1000;
    static constexpr std::uint32_t kExperienceFillMs = 5000;
    static constexpr int kTopDriverLevel = 25;
    static constexpr float kNumberLift = 2.0f;   // UI units a prize number stands above its box's middle

    RewardWindow();
    ~RewardWindow() override;

    // The window's children (the labels, the gauge, "prizeWin" and "jumpPrizeWin"), and the
    // installed driver's place within the level. A missing label or gauge throws Error "Could
    // not find widget '%s'": the window is refused.
    void Eval(DataNode* node) override;
    // Fills the labels from the own seat's record; with no record of it (an observer) they stay
    // empty and nothing is shown gained. The podium takes the first three cars with their
    // drivers, the race queens of the groups (none given: the catalogue's race queens at every
    // queen place of the stage), the stage's effects, and the level-up effect at each driver
    // whose flag is set.
    void Show(int count, const RaceReward* records, const bool* levelUps, const DriverInfo& driver,
              int queenGroupCount = 0, const ByteList* queenGroups = nullptr);
    // As the window opens: the camera's flight starts and the timer starts from zero.
    void Show() override;
    // As it closes: the camera's flight stops where it is.
    void Hide() override;
    // Shows what another reward window was shown with: the same podium, prize and experience
    // gained, the gauge starting where the driver stood before that race.
    void ShowAgain(const RewardShowing& showing);
    // What the last Show was given, with the driver's place before the race.
    const RewardShowing& GetShowing() const { return showing; }
    // Opens the prize window once the timer passes a second, fills the gauge and moves the
    // podium's camera along its flight.
    void Update(std::uint32_t elapsedMs) override;
    // The window, then the drivers' name tags over the podium: pictures standing in the stage's
    // world two metres above each driver, as large as their pixels times the stage's font scale,
    // so that they grow and shrink with the camera's distance (not while the window itself is
    // still sliding in).
    void DrawContent() override;

    // The records (indexes in results order) that stand on the podium, gold first: the first
    // three whose seat is taken and, when the room has more than one team, whose seat is of the
    // first record's team (slotTeams: the team of each driver seat).
    static std::vector<int> ChoosePodium(int count, const RaceReward* records, const RoomSlot* slots, int teamCount,
                                         const int* slotTeams);
    RewardPodium* GetPodium() const { return podium.get(); }

    // The parts of the record's prize, which add up to the total paid (drift bonus less the repair
    // charge plus the points). The course, team and class bonuses are percentages of the base
    // points times the rate, each product truncated, as the points hold them; the finish bonus is
    // what the full-distance percentage adds over the base at that rate; the base prize is the
    // rest of the points.
    static PrizeBreakdown Breakdown(const RaceReward& record);

    bool HasOwnRecord() const { return hasOwnRecord; }
    // The own record's prize as the labels show it (all zero without an own record).
    const PrizeBreakdown& GetOwnPrize() const { return ownPrize; }
    // Whether the race has opened the window since Show (it opens once per race).
    bool WasOpened() const { return opened; }
    void SetOpened() { opened = true; }
    std::int32_t GetGainedExperience() const { return gained; }
    std::int32_t GetExperienceProgress() const { return progress; }
    std::uint32_t GetTimer() const { return timer; }
    bool PlayedLevelUp() const { return levelUpPlayed; }
    // How many times the prize window was opened (once per race).
    int GetPrizeWindowOpenings() const { return prizeOpenings; }

private:
    enum Label {
        kTeamRank,
        kBasePrize,
        kCourseBonus,
        kFinishBonus,
        kTeamBonus,
        kCarClassBonus,
        kDriftBonus,
        kRepairCharge,
        kTotalPrize,
        kTotalPrizeUnit,
        kJumpPrize,
        kJumpPrizeUnit,
        kDriverExpLabel,
    };
    void SetNumberLabel(int label, std::int64_t value);
    void UpdateDriverExp(std::uint32_t t);
    bool DriverContractRunning() const;

    void FillPodium(int count, const RaceReward* records, const bool* levelUps, int queenGroupCount,
                    const ByteList* queenGroups);
    void DrawNames();

    void ShowExperience();

    RewardShowing showing;
    std::unique_ptr<RewardPodium> podium;
    EnvironmentWidget* stageView = nullptr;   // "rewardEnv"
    int stageRect[4] = {};                    // its screen rectangle when its camera was set
    LabelWidget* labels[kLabelCount - 1] = {};
    Rect numberBoxes[kLabelCount - 1] = {};   // the labels' boxes as the data gives them
    Gauge2Widget* expGauge = nullptr;
    WindowWidget* prizeWindow = nullptr;
    WindowWidget* jumpPrizeWindow = nullptr;
    bool jumpCourse = false;
    bool hasOwnRecord = false;
    PrizeBreakdown ownPrize;
    bool opened = false;
    bool levelUpPlayed = false;
    int prizeOpenings = 0;
    std::int32_t gained = 0;
    std::int32_t progress = -1;    // within the driver's level; -1 unknown or at the top
    std::uint32_t timer = 0;
};
