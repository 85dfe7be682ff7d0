#include "screens/garage/NewPartSelectionWindow.h"

#include "car/PartCounts.h"
#include "core/DataNode.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "game/CarStats.h"
#include "game/session/GarageModel.h"
#include "game/session/SessionModels.h"
#include "render/Animation.h"
#include "render/AnimationManager.h"
#include "game/session/SessionHelpers.h"
#include "screens/GarageHost.h"
#include "screens/PreviewWidget.h"
#include "screens/lists/MakerListWidget.h"
#include "screens/lists/NewListWindow.h"
#include "ui/UiContext.h"

#include <string>

namespace {

// What an empty decal location shows while the player picks one to remove.
constexpr const char* kEmptyDecalPicture = "Car/Decal/_Adefault.tex";

// A whole decimal number, optionally negative, of at most nine digits.
bool ParseNumber(const std::string& text, int& value)
{
    const std::size_t first = !text.empty() && text[0] == '-' ? 1 : 0;
    if (text.size() <= first || text.size() - first > 9)
        return false;
    for (std::size_t i = first; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    value = std::stoi(text);
    return true;
}

}  // namespace

void NewPartSelectionWindow::Eval(DataNode* node)
{
    WindowWidget::Eval(node);
    host = FindGarageHost();
    RequireChild("partList", partList);
    RequireChild("myPartListWin", myPartList);
    RequireChild("myPaintListWin", myPaintList);
}

void NewPartSelectionWindow::Dispatch(const char* text)
{
    SendAction("%s", text);
}

void NewPartSelectionWindow::Refresh(bool refreshCategories, bool focus)
{
    Dispatch("wait");
    if (refreshCategories)
        partList->FireSelected();
    auto show = [focus](WindowWidget* window, bool shown) {
        if (focus)
            window->SetShown(shown);
        else
            window->Widget::SetVisible(shown);
    };
    if (category == kStaffCategory) {
        myPartList->ShowStaff("installStaff");
        myPartList->SendSelectedItemAction("setStaff");
        show(myPartList, true);
        show(myPaintList, false);
    } else if (staffType == kNoStaff) {
        if (category == kPartPaint) {
            myPaintList->ShowOwnedPaints(carItemId, "installPart");
            myPaintList->SendSelectedItemAction("setPart");
            show(myPaintList, true);
            show(myPartList, false);
        } else {
            myPartList->ShowOwnedParts(carItemId, category, "installPart");
            myPartList->SendSelectedItemAction("setPart");
            show(myPartList, true);
            show(myPaintList, false);
        }
    }
    Dispatch("continue");
}

void NewPartSelectionWindow::SetVisible(bool shown)
{
    Animation* animation = GetAnimation();
    AnimationManager* animations = GetUiAnimationManager();
    if (shown) {
        partList->SetCar(carItemId);
        WindowWidget::SetVisible(true);
        if (animation && animation->PlaysOnOpen() && animations)
            animations->Play(animation, true);
        return;
    }
    // The close animation hides the window when it ends.
    if (animation && animation->PlaysOnClose() && animations && IsVisible())
        animations->Play(animation, false);
    else
        WindowWidget::SetVisible(false);
}

void NewPartSelectionWindow::ShowDecalSlots()
{
    if (!preview || carItemId == 0)
        return;
    int carId = 0;
    std::int32_t parts[kPartTypeCount] = {};
    std::uint32_t decals[kDecalSlotCount][2] = {};
    if (!GetOwnedCarSetup(carItemId, carId, parts, decals) || carId == 0) {
        LogError("NewPartSelectionWindow: no setup for the shown car; item=%u", carItemId);
        return;
    }
    // The placed decals show their pictures, the empty locations the outline; a click on a
    // placed one sends "clickDecal", which the garage window confirms.
    preview->ShowCarWithDecalSlots(carId, parts, decals, kEmptyDecalPicture);
}

bool NewPartSelectionWindow::IsFromOwnLists(const Widget* source) const
{
    for (const Widget* widget = source; widget; widget = widget->GetParent()) {
        if (widget == myPartList || widget == myPaintList)
            return true;
    }
    return false;
}

void NewPartSelectionWindow::RemoveDecal(int slot)
{
    if (slot < 0 || slot >= kDecalSlotCount) {
        LogError("NewPartSelectionWindow: decal slot out of range; slot=%d", slot);
        return;
    }
    if (GarageModel* garage = GetGarageModel())
        garage->RemoveDecal(carItemId, static_cast<std::uint32_t>(slot));
    ShowDecalSlots();
}

bool NewPartSelectionWindow::HandleAction(Widget* source, DataNode* action)
{
    if (!action)
        return false;
    std::string word, arg1, arg2, arg3;
    SplitActionArgs(action, word, arg1, arg2, arg3);
    if (word == "prevPart") {
        partList->SelectPrevMaker();
        return true;
    }
    if (word == "nextPart") {
        partList->SelectNextMaker();
        return true;
    }
    if (word == "selectPart" || word == "focusPart") {
        int type = 0;
        if (!ParseNumber(arg1, type) || type < 0 || type >= kPartTypeCount) {
            LogError("NewPartSelectionWindow: no part type; %s %s", word.c_str(), arg1.c_str());
            return true;
        }
        staffType = kNoStaff;
        category = type;
        Refresh(false, word == "focusPart");
        return true;
    }
    if (word == "selectStaff" || word == "focusStaff") {
        category = kStaffCategory;
        Refresh(false, word == "focusStaff");
        return true;
    }
    if (word == "installPart") {
        int id = 0;
        if (!ParseNumber(arg1, id)) {
            LogError("NewPartSelectionWindow: the part id is no number; installPart %s", arg1.c_str());
            return true;
        }
        selection = id;
        return false;
    }
    if (word == "installStaff") {
        int listId = 0;
        if (!ParseNumber(arg1, listId)) {
            LogError("NewPartSelectionWindow: the staff id is no number; installStaff %s", arg1.c_str());
            return true;
        }
        int id = 0;
        DecodeStaffItemId(listId, staffType, id);
        selection = id;
        return false;
    }
    // The decal list's remove button sends "removeDecal 0" like any list item; only the garage
    // window's confirmed removal carries a slot.
    if (word == "removeDecal" && (arg1.empty() || IsFromOwnLists(source))) {
        ShowDecalSlots();
        if (host)
            host->ShowMessage(LookupString("str_remove_decal_msg"), 0);
        return true;
    }
    return false;
}
