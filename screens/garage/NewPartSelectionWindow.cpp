/*
 * Drives the garage's management panel: the chosen category decides which list of owned items is
 * filled, and picks made in the lists are noted here. HandleAction sends action words through a
 * table to the Do methods; choosing a part type or the staff sets category and ends in Refresh,
 * which fills the matching list. The install handlers store selection and return false so that the
 * action goes on to the garage window. carItemId has to be set before the window is shown, since
 * SetVisible and Refresh read it.
 */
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
#include "ui/ActionTable.h"
#include "ui/UiContext.h"

#include <string>

namespace {

// What an empty decal location shows while the player picks one to remove.
constexpr const char* kEmptyDecalPicture = "Car/Decal/_Adefault.tex";

// A whole decimal number, optionally negative, of at most nine digits.
bool ParseNumber(const std::string& text, int& value)
{
    // first skips a leading minus, so a lone "-" has no digits and fails, as does an empty text.
    // The largest value let through is 999999999, which fits a 32-bit int, so std::stoi cannot
    // overflow here.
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

// The selector fires before category is read, because its focus action can come back through
// DoSelectPart or DoSelectStaff and change it. A list is filled and its selected item sent before
// it is shown and the other one hidden.
void NewPartSelectionWindow::Refresh(bool refreshCategories, bool focus)
{
    Dispatch("wait");
    if (refreshCategories)
        partList->FireSelected();
    // The qualified Widget::SetVisible call bypasses the overrides of the window classes, so a
    // refresh without focus does not run their opening and closing steps.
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

// Opening rebuilds the selector for carItemId before the window appears. Closing plays the
// animation only when the window is visible, so hiding a hidden window goes straight to the base
// call.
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

// Walks from source up through its parents, so a button deep inside a list row counts as coming
// from that list. A null source gives false.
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
    // The range check has to come before the cast below: -1 as an unsigned 32-bit slot would be
    // 4294967295.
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
    using Self = NewPartSelectionWindow;
    // The table is built on the first call and reused. The select and focus words share a handler,
    // which tells them apart by the action's name.
    static const ActionTable<Self> kActions = {
        {"prevPart", &Self::DoPrevPart},
        {"nextPart", &Self::DoNextPart},
        {"selectPart", &Self::DoSelectPart},
        {"focusPart", &Self::DoSelectPart},
        {"selectStaff", &Self::DoSelectStaff},
        {"focusStaff", &Self::DoSelectStaff},
        {"installPart", &Self::DoInstallPart},
        {"installStaff", &Self::DoInstallStaff},
        {"removeDecal", &Self::DoRemoveDecal},
    };
    return kActions.Run(*this, source, action);
}

bool NewPartSelectionWindow::DoPrevPart(Widget*, DataNode*)
{
    partList->SelectPrevMaker();
    return true;
}

bool NewPartSelectionWindow::DoNextPart(Widget*, DataNode*)
{
    partList->SelectNextMaker();
    return true;
}

// "selectPart" and "focusPart": the focus also moves the camera to the part.
bool NewPartSelectionWindow::DoSelectPart(Widget*, DataNode* action)
{
    const std::string word = action->Name();
    const std::string arg = ActionWord(action, 0);
    int type = 0;
    if (!ParseNumber(arg, type) || type < 0 || type >= kPartTypeCount) {
        LogError("NewPartSelectionWindow: no part type; %s %s", word.c_str(), arg.c_str());
        return true;
    }
    // Installing staff leaves a staff type behind, and Refresh fills no list for a part category
    // while one is set, so it is reset first.
    staffType = kNoStaff;
    category = type;
    Refresh(false, word == "focusPart");
    return true;
}

bool NewPartSelectionWindow::DoSelectStaff(Widget*, DataNode* action)
{
    category = kStaffCategory;
    Refresh(false, std::string(action->Name()) == "focusStaff");
    return true;
}

// Notes the part and lets the action travel on to the garage, which installs it.
bool NewPartSelectionWindow::DoInstallPart(Widget*, DataNode* action)
{
    const std::string arg = ActionWord(action, 0);
    int id = 0;
    if (!ParseNumber(arg, id)) {
        LogError("NewPartSelectionWindow: the part id is no number; installPart %s", arg.c_str());
        return true;
    }
    selection = id;
    return false;
}

bool NewPartSelectionWindow::DoInstallStaff(Widget*, DataNode* action)
{
    const std::string arg = ActionWord(action, 0);
    int listId = 0;
    if (!ParseNumber(arg, listId)) {
        LogError("NewPartSelectionWindow: the staff id is no number; installStaff %s", arg.c_str());
        return true;
    }
    int id = 0;
    // The list's number carries both staff type and id; decoding writes the type straight into
    // staffType and the plain id into id.
    DecodeStaffItemId(listId, staffType, id);
    selection = id;
    return false;
}

// The decal list's remove button sends "removeDecal 0" like any list item; only the garage
// window's confirmed removal carries a slot, and that one travels on.
bool NewPartSelectionWindow::DoRemoveDecal(Widget* source, DataNode* action)
{
    // "removeDecal 0" from myPartList brings up the decal slots, while "removeDecal 3" from a
    // widget outside both lists returns false and passes on.
    const char* slot = ActionWord(action, 0);
    if (slot[0] != 0 && !IsFromOwnLists(source))
        return false;
    ShowDecalSlots();
    if (host)
        host->ShowMessage(LookupString("str_remove_decal_msg"), 0);
    return true;
}
