#pragma once
// GuideNoticeWindow: up to three notice buttons in the garage ("guideNoticeWin"), each standing
// for a guide the player has not read yet (ID catalog type "guide"). The garage scene hands it
// the unseen guides at load; clicking a notice asks the scene to show that guide with the action
// "showGuideWin <guide name>", unless the player has seen it meanwhile:
//
//     guideNoticeWin->SetGuides({1, 3});   // two notices: "notice1" and "notice2"
//
// With one guide the middle notice is used, with two the first two. Each notice's action is
// "clicked". Main thread only.

#include "ui/WindowWidget.h"

#include <cstdint>
#include <set>
#include <vector>

class ButtonWidget;

class GuideNoticeWindow : public WindowWidget {
public:
    static constexpr int kNotices = 3;

    GuideNoticeWindow() = default;
    ~GuideNoticeWindow() override;

    void Eval(DataNode* node) override;
    bool HandleAction(Widget* source, DataNode* action) override;

    // The guides waiting (at most three are shown, the lowest ids first); shows the notices that
    // stand for one and the window when any does, hides it otherwise.
    void SetGuides(const std::vector<int>& ids);
    // Asks the scene for the guide at that position of the waiting guides (ascending ids);
    // nothing for a position past them or a guide already seen.
    void ShowGuide(int position);

    // The position of the guide a notice stands for with count notices in use; -1 none.
    static int NoticePosition(int count, int notice);
    int GetShownGuide() const { return shownGuide; }
    int GetShownCount() const { return shownCount; }

private:
    ButtonWidget* notices[kNotices] = {};   // "notice1".."notice3"
    std::set<int> pendingGuides;             // ids, ascending
    int shownGuide = -1;                     // the guide asked for last
    int shownCount = 0;                      // notices in use, 0..3
};
