#pragma once
// RewardWidget: a button showing one reward, an icon and what it gives ("reward" in the UI data);
// RewardListWidget: a scrolling column of them built from a template ("rewardList").
//
//     reward
//         id reward1
//         bounds ( x 0, y 0, width 300, height 40 )
//         imageBounds ( x 4, y 4, width 64, height 32 )   // car and part icons fill it; money and
//         textBounds ( x 72, y 0, width 224, height 40 )  // licence icons stand square in its middle
//         normalBg ( color "#20202080" )
//         selectedBg ( color "#806020C0" )
//         textFormat ( staticText ( font default, align 0 ) )
//
//     rewardList
//         id rewardDescList
//         gab 2                         // the gap between two rewards
//         template ( ...a reward's definition... )
//
// The list places reward 0 at the top: the last reward is laid first at y 0 and each one above
// the previous (the UI's y axis points up). Main thread only.

#include "core/MathGeometry.h"
#include "ui/ButtonWidget.h"
#include "ui/ScrollWidgets.h"

#include <cstdint>
#include <memory>

class DataNode;
class TextDrawable;
struct RewardRecord;

class RewardWidget : public ButtonWidget {
public:
    RewardWidget() = default;
    ~RewardWidget() override;

    void Eval(DataNode* node) override;
    void DrawContent() override;

    // The icon and text of a reward; selectable is the option number a quest window hands back.
    void SetReward(const RewardRecord& reward, std::int32_t selectable);
    // The selected background while selected, else the normal one.
    void SetSelected(bool selected);

    bool IsSelected() const { return selected; }
    std::int32_t GetSelectable() const { return selectable; }
    const Rect& GetImageBounds() const { return imageBounds; }
    const Rect& GetSquareImageBounds() const { return squareImageBounds; }
    // Where the icon is drawn for the current reward.
    const Rect& GetCurrentImageBounds() const { return currentImageBounds; }
    const Rect& GetTextBounds() const { return textBounds; }
    WidgetDrawable* GetIcon() const { return icon; }
    WidgetDrawable* GetNormalBackground() const { return normalBg; }
    WidgetDrawable* GetSelectedBackground() const { return selectedBg; }
    // The describing text now shown (empty without a text format).
    std::u16string GetText() const;

private:
    void SetIcon(WidgetDrawable* drawable);   // takes the caller's reference

    Rect imageBounds;
    Rect squareImageBounds;
    Rect currentImageBounds;
    Rect textBounds;
    WidgetDrawable* normalBg = nullptr;     // one reference each; may be null
    WidgetDrawable* selectedBg = nullptr;
    WidgetDrawable* icon = nullptr;
    TextDrawable* text = nullptr;           // owned reference; null without "textFormat"
    std::int32_t selectable = 0;
    bool selected = false;
};

class RewardListWidget : public ScrollWindowWidget {
public:
    RewardListWidget();
    ~RewardListWidget() override;

    void Eval(DataNode* node) override;
    // Replaces the column by one widget per reward, reward 0 at the top.
    void SetRewards(int count, const RewardRecord* rewards);

    float GetGap() const { return gap; }
    bool HasTemplate() const { return static_cast<bool>(rewardTemplate); }

private:
    std::unique_ptr<DataNode> rewardTemplate;   // a copy of the "template" child
    float gap = 2.0f;
};
