#pragma once
// PlayerListItemWidget: one seat of the current race room as a list item: the start position
// (on the owner's own background), the player's name, the car's icon (dimmed while the player
// is not ready), the car's power and the seat's latency; a right click opens the menu that fits
// the seat: the owner's menu on another player, the open/close menu on a free or closed seat,
// the members' menu on another player for everybody else.
//
// Its template holds the children "gridPosItem", "playerNameItem", "carImageItem", "carPower",
// "pingGaugeItem" (each optional), the grid backgrounds "ownerGridBg" and "normalGridBg", the
// menus "ownerPopup", "memberPopup", "openClosePopup" (action nodes), and at least five
// "teamListDef" look sets (normal, over, select; a "ref" names a registered set): sets 0 and 1
// the teams, set 4 a closed or watcher's seat.

#include "screens/ListItemWidget.h"

#include <string>
#include <vector>

struct RoomSlot;
class GaugeWidget;
class LabelWidget;

class PlayerListItemWidget : public ListItemWidget {
public:
    static constexpr int kSeats = 12;
    static constexpr int kClosedLook = 4;

    PlayerListItemWidget() = default;
    ~PlayerListItemWidget() override;

    void Eval(DataNode* node) override;
    DataNode* GetPopupAction() override;
    void ShowEntry(int index) override;
    int GetSelectedEntry() const override { return -1; }
    int ClampEntryIndex(int) const override { return -1; }
    int GetEntryId() const override { return seat; }
    int GetEntryCount() const override { return kSeats; }

    // The look set shown last; -1 before the first.
    int GetLookSet() const { return lookSet; }

    // The power in PS of the seat's car as it is tuned (0 without a car).
    static int SeatCarPower(const RoomSlot& slot);

private:
    struct Looks {
        WidgetDrawable* normal = nullptr;
        WidgetDrawable* select = nullptr;
        WidgetDrawable* over = nullptr;
    };

    LabelWidget* gridPosLabel = nullptr;
    LabelWidget* nameLabel = nullptr;
    Widget* carImage = nullptr;
    LabelWidget* powerLabel = nullptr;
    GaugeWidget* pingGauge = nullptr;
    std::vector<Looks> teamLooks;
    DataNode* ownerPopup = nullptr;        // owned copies
    DataNode* memberPopup = nullptr;
    DataNode* openClosePopup = nullptr;
    WidgetDrawable* ownerGridLook = nullptr;
    WidgetDrawable* normalGridLook = nullptr;
    int seat = -1;
    int lookSet = -1;
    float pingLow = 0.0f;          // the ping gauge's own low bound: an unknown latency shows it
    std::string powerSetup;        // the car setup whose power is shown, and that power
    int power = 0;
};
