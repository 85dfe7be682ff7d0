/*
 * Turns one slot of the room model into a list row and picks the menu for it. Eval reads the
 * template into child pointers, look sets and cloned menus; ShowEntry then maps a row index to a
 * slot, remembers it in seat and refreshes the children; GetPopupAction looks up that seat again
 * in the room's present state. A row that has not yet been shown has seat -1 and so offers no
 * menu. The tuned power is kept under a text key, so a refresh with an unchanged setup does not
 * build the car again.
 */
#include "screens/PlayerListItemWidget.h"

#include "core/DataNode.h"
#include "core/IdCatalog.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "game/CarStats.h"
#include "game/session/RoomModel.h"
#include "game/session/SessionModels.h"
#include "screens/RoomRules.h"
#include "ui/GaugeWidgets.h"
#include "ui/ImageDrawable.h"
#include "ui/LabelWidget.h"
#include "ui/UiContext.h"
#include "ui/WidgetData.h"
#include "ui/WidgetDrawable.h"

#include <string>

namespace {

// Null when node is null or has no such child. The clone belongs to the caller, which is why the
// destructor deletes the three menus.
DataNode* CloneChild(DataNode* node, const char* name)
{
    DataNode* child = node ? node->FindChild(name) : nullptr;
    return child ? child->Clone() : nullptr;
}

}  // namespace

PlayerListItemWidget::~PlayerListItemWidget()
{
    // Each pointer of a set stands for one reference of its own, even where select and normal are
    // the same drawable, so releasing all three stays balanced.
    for (Looks& set : teamLooks) {
        SafeRelease(set.normal);
        SafeRelease(set.select);
        SafeRelease(set.over);
    }
    SafeRelease(ownerGridLook);
    SafeRelease(normalGridLook);
    delete ownerPopup;
    delete memberPopup;
    delete openClosePopup;
}

void PlayerListItemWidget::Eval(DataNode* node)
{
    ListItemWidget::Eval(node);
    // The casts give null for a missing child and for one of another type, so ShowEntry tests each
    // pointer before using it.
    gridPosLabel = dynamic_cast<LabelWidget*>(FindWidget("gridPosItem"));
    nameLabel = dynamic_cast<LabelWidget*>(FindWidget("playerNameItem"));
    carImage = FindWidget("carImageItem");
    powerLabel = dynamic_cast<LabelWidget*>(FindWidget("carPower"));
    pingGauge = dynamic_cast<GaugeWidget*>(FindWidget("pingGaugeItem"));
    // A real key holds at least the car id, so the empty one matches no setup and the next taken
    // seat computes its power anew.
    powerSetup.clear();
    if (!node)
        return;
    for (DataNode* child = node->FirstChild(); child; child = child->Next()) {
        if (std::string(child->GetString("id", "")) != "pingGaugeItem")
            continue;
        const DataNode* properties = child->FindChild("properties");
        const DataNode* value = properties ? properties->FindChild("value") : nullptr;
        pingLow = value ? value->GetFloat("low", 0.0f) : 0.0f;
    }
    // Sets are numbered by their order in the template. One that cannot be resolved is still
    // added, with null looks, so the numbers of those after it do not shift.
    for (DataNode* child = node->FirstChild(); child; child = child->Next()) {
        if (std::string(child->Name()) != "teamListDef")
            continue;
        DataNode* set = child;
        if (DataNode* ref = child->FindChild("ref"))
            set = FindDefinitionById("teamListDef", ref->ChildName(0, ""));
        Looks looks;
        if (set) {
            looks.normal = CreateDrawable(set->FindChild("normal"));
            looks.over = CreateDrawable(set->FindChild("over"));
            looks.select = set->FindChild("select") ? CreateDrawable(set->FindChild("select")) : nullptr;
            // Without a select look the normal one serves for both, and takes a second reference
            // because both fields are released.
            if (!looks.select && looks.normal) {
                looks.normal->AddRef();
                looks.select = looks.normal;
            }
        }
        teamLooks.push_back(looks);
    }
    ownerPopup = CloneChild(node, "ownerPopup");
    memberPopup = CloneChild(node, "memberPopup");
    openClosePopup = CloneChild(node, "openClosePopup");
    ownerGridLook = CreateDrawable(node->FindChild("ownerGridBg"));
    normalGridLook = CreateDrawable(node->FindChild("normalGridBg"));
}

int PlayerListItemWidget::SeatCarPower(const RoomSlot& slot)
{
    // Car id 0 means the seat has no car.
    if (slot.carId == 0)
        return 0;
    std::int32_t parts[kPartTypeCount] = {};
    for (int n = 0; n < kPartTypeCount; ++n)
        parts[n] = static_cast<std::int32_t>(slot.parts[n]);
    const CarSpec spec = CarSpec::FromSetup(static_cast<int>(slot.carId), parts);
    if (spec.Loaded())
        return spec.powerInt;
    // A car that cannot be built: the stock car's figure.
    const CarStat* stat = FindCarStat(static_cast<int>(slot.carId));
    return stat ? static_cast<int>(stat->power) : 0;
}

void PlayerListItemWidget::ShowEntry(int index)
{
    const RoomModel* room = GetRoomModel();
    // Rows past the room's player limit disappear: with a limit of 8, indices 8 to 11 are hidden.
    if (!room || index < 0 || index >= kSeats || index >= static_cast<int>(room->GetPlayerLimit())) {
        SetVisible(false);
        return;
    }
    SetVisible(true);
    seat = index;
    const RoomSlot& slot = room->GetRoomSlots()[index];
    // The closed look is the starting value; an open or taken seat replaces it with its team's
    // set. With two teams, a seat of team 1 gets set 1, while one of team -1 hides the row and
    // leaves set at 4.
    int set = kClosedLook;
    if (slot.state == kSlotOpen || slot.state == kSlotTaken) {
        const int teams = room->GetTeamCount();
        if (teams <= 1) {
            set = 0;
        } else {
            const int team = room->GetSlotTeam(index);
            if (team >= 0 && team < teams)
                set = team;
            else
                SetVisible(false);
        }
    }
    // If the template has too few sets, the row keeps its former drawables and lookSet.
    if (set < static_cast<int>(teamLooks.size())) {
        lookSet = set;
        SetDrawables(teamLooks[static_cast<std::size_t>(set)].normal, teamLooks[static_cast<std::size_t>(set)].select,
                     teamLooks[static_cast<std::size_t>(set)].over);
    }
    const bool taken = slot.state == kSlotTaken;
    for (Widget* child : {static_cast<Widget*>(gridPosLabel), static_cast<Widget*>(nameLabel), carImage,
                          static_cast<Widget*>(powerLabel), static_cast<Widget*>(pingGauge)})
        if (child)
            child->SetVisible(taken);
    // The old texts and icon are cleared so that a seat which empties does not keep its last
    // player's data.
    if (!taken) {
        if (nameLabel)
            nameLabel->SetText(u"");
        if (powerLabel)
            powerLabel->SetText(u"");
        if (carImage)
            carImage->ClearBackground();
        return;
    }
    const bool owner = index == room->GetOwnerSlot();
    if (gridPosLabel) {
        // The start position as the race will use it, so lobby and race agree.
        int position = 0;
        bool secondTeam = false;
        room->GetGridPosition(index, position, secondTeam);
        gridPosLabel->SetBackground(owner ? ownerGridLook : normalGridLook);
        gridPosLabel->SetText(Utf8ToUtf16(std::to_string(position)));
    }
    if (nameLabel)
        nameLabel->SetText(slot.name);
    if (carImage) {
        auto* icon = new ImageDrawable();
        if (Texture* texture = room->GetSlotCarIcon(index))
            icon->SetImage(texture, nullptr, 0, 0, 1.0f);
        const float lit[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        const float dim[4] = {0.0f, 0.0f, 0.0f, 0.2f};
        // The owner's car is lit whatever the ready flag says.
        icon->SetColor(owner || slot.ready ? lit : dim);
        carImage->SetBackground(icon);
        // Gives up the reference from new. This has to follow SetBackground, or the icon could be
        // destroyed before it is handed over.
        icon->Release();
    }
    if (powerLabel) {
        // The power of the car as the seat has tuned it, built once a setup.
        std::string key = std::to_string(slot.carId);
        // Car 12 with parts starting 3, 0, 5 gives a key starting "12,3,0,5"; the commas keep
        // parts 1, 23 apart from 12, 3.
        for (std::uint32_t part : slot.parts)
            key += "," + std::to_string(part);
        if (key != powerSetup) {
            powerSetup = key;
            power = SeatCarPower(slot);
        }
        powerLabel->SetText(Utf8ToUtf16(std::to_string(power) + " PS"));
    }
    if (pingGauge) {
        // No latency heard yet reads as the gauge's own low end, not as a perfect line.
        const std::uint32_t* latencies = room->GetLatencies();
        const std::uint32_t latency = latencies ? latencies[index] : 0;
        pingGauge->SetValue(latency == 0 ? pingLow : static_cast<float>(latency));
    }
}

// The returned node stays the widget's own, so the caller must not delete it.
DataNode* PlayerListItemWidget::GetPopupAction()
{
    const RoomModel* room = GetRoomModel();
    if (!room || seat < 0 || seat >= kSeats)
        return nullptr;
    const RoomSlot& slot = room->GetRoomSlots()[seat];
    if (room->IsRoomOwner()) {
        if (seat == room->GetOwnerSlot() || room->GetGameMode() == kGameModeTimeAttack)
            return nullptr;
        if (slot.state == kSlotTaken)
            return ownerPopup;
        if (slot.state == kSlotClosed || slot.state == kSlotOpen)
            return openClosePopup;
        return nullptr;
    }
    if (seat != room->GetMySlot() && slot.state == kSlotTaken)
        return memberPopup;
    return nullptr;
}
