#pragma once
// ChannelListItemWidget: one race room of the lobby's channel list (the session's page of
// ChannelInfo entries): the course icon, the lock, booster and team marks, the title, the
// players and laps, the owner's car grade and the licence range as cards. An item past the last
// room is empty and disabled.
//
// Its template ("listItem" of the list) holds the children "courseImageItem",
// "privateKeyImageItem", "boosterImageItem", "teamImageItem" (these three with the background
// they show when their mark is on, each required), "titleItem", "courseItem", and the cards
// "ownerClassItem", "minLimitItem", "maxLimitItem"; and eight look sets, each a node with a
// "listItemDef" ( normal, over, select ): "backgroundItem" (an empty item), "normalItem",
// "difficultyItem", "easyItem", "overItem", "underItem", "unlimited", "execiseItem".

#include "screens/ListItemWidget.h"

class CardWidget;
class LabelWidget;

class ChannelListItemWidget : public ListItemWidget {
public:
    static constexpr int kLookSets = 8;
    // The look sets used.
    static constexpr int kLookEmpty = 0;
    static constexpr int kLookNormal = 1;
    static constexpr int kLookUnlimited = 6;
    static constexpr int kLookExercise = 7;

    ChannelListItemWidget() = default;
    ~ChannelListItemWidget() override;

    void Eval(DataNode* node) override;
    void ShowEntry(int index) override;
    int GetSelectedEntry() const override;
    int ClampEntryIndex(int index) const override;
    int GetEntryId() const override { return channelId; }
    int GetEntryCount() const override;

    // The look set shown last (kLookEmpty..kLookExercise).
    int GetLookSet() const { return lookSet; }

private:
    struct Looks {
        WidgetDrawable* normal = nullptr;
        WidgetDrawable* select = nullptr;
        WidgetDrawable* over = nullptr;
    };
    void UseLooks(int set);

    Looks looks[kLookSets];
    Widget* courseImage = nullptr;
    Widget* lockImage = nullptr;
    Widget* boosterImage = nullptr;
    Widget* teamImage = nullptr;
    LabelWidget* titleLabel = nullptr;
    LabelWidget* courseLabel = nullptr;
    CardWidget* ownerClass = nullptr;
    CardWidget* minLicense = nullptr;
    CardWidget* maxLicense = nullptr;
    WidgetDrawable* lockLook = nullptr;      // one reference each
    WidgetDrawable* boosterLook = nullptr;
    WidgetDrawable* teamLook = nullptr;
    int channelId = -1;
    int lookSet = kLookEmpty;
};
