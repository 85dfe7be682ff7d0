/*
 * Shows a clipped column of buttons for makers, wheel makers or part categories, in which the
 * picked button stands in an enlarged slot and the others scroll past it. A Build method fills
 * buttons and their actions, pads both ends with dummies and lays the column out at the first real
 * button. A pick goes to StartScroll, which stores the action; Update moves the buttons along
 * slotRects and sends that action when the scroll ends. Eval must come first, since it sets the
 * list type, the slots and the looks used by the rest.
 */
#include "screens/lists/MakerListWidget.h"

#include "car/PartTypes.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "engine/SceneManager.h"
#include "game/PartRules.h"
#include "game/session/GarageModel.h"
#include "game/session/SessionModels.h"
#include "screens/lists/ShopData.h"
#include "ui/AnchorGrid.h"
#include "ui/ButtonWidget.h"
#include "ui/ImageDrawable.h"
#include "ui/LabelWidget.h"
#include "ui/TextDrawable.h"
#include "ui/UiContext.h"
#include "ui/WidgetData.h"
#include "ui/WindowManager.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr int kCentred = TextDrawable::kAlignCenter | TextDrawable::kAlignMiddle;

DataNode* NewActionNode(const char* word, const char* value)
{
    auto* node = new DataNode("__none__");
    if (word)
        node->SetString(word, value);
    return node;
}

DataNode* NewActionNode(const char* word, int value)
{
    auto* node = new DataNode("__none__");
    node->SetInt(word, value);
    return node;
}

// Stops at the first visible car of that maker. Cars without data are passed over, and one without
// a "visible" attribute counts as visible. Without a data root no maker qualifies.
bool MakerHasVisibleCar(const char* maker)
{
    std::vector<int> ids;
    IdCatalog::GetIds("car", ids);
    DataNode* root = GetDataRoot();
    for (int id : ids) {
        const char* name = IdCatalog::NameOf("car", id);
        const DataNode* car = name && root ? root->FindPath(name) : nullptr;
        if (!car || !car->GetBool("visible", true))
            continue;
        const char* manufacturer = car->GetString("manufacturer", nullptr);
        if (manufacturer && std::strcmp(manufacturer, maker) == 0)
            return true;
    }
    return false;
}

bool MakerHasVisibleWheel(const char* maker, int carId, const std::vector<int>& wheels)
{
    for (int id : wheels) {
        const DataNode* data = ShopPartData(carId, kPartRim, id);
        if (!data) {
            LogError("Cannot get wheel data[%d]", id);
            continue;
        }
        const char* manufacturer = data->GetString("manufacturer", nullptr);
        if (data->GetBool("visible", true) && manufacturer && std::strcmp(manufacturer, maker) == 0)
            return true;
    }
    return false;
}

// Insets the picture by 5 in x and 2 in y and makes it 1.8 times as wide as high. A rect at (0, 0)
// with height 44 gives a picture from (5, 2) to (77, 42), 72 by 40; the width of r is not used.
Rect BackImageRect(const Rect& r)
{
    const float h = r.max.y - r.min.y;
    return Rect(r.min.x + 5.0f, r.min.y + 2.0f, r.min.x + 5.0f + 1.8f * (h - 4.0f), r.min.y + h - 2.0f);
}

Rect Lerp(const Rect& a, const Rect& b, float f)
{
    return Rect(a.min.x + f * (b.min.x - a.min.x), a.min.y + f * (b.min.y - a.min.y), a.max.x + f * (b.max.x - a.max.x),
                a.max.y + f * (b.max.y - a.max.y));
}

}  // namespace

// Before C++17 a static constexpr array that is looped over, as in BuildPartButtons, needs this
// definition outside the class; later standards accept it as redundant.
constexpr int MakerListWidget::kPartButtonTypes[38];

// The widget leaves the scene manager's update list first, so that Update is not called on it
// after its destruction.
MakerListWidget::~MakerListWidget()
{
    if (SceneManager* manager = GetSceneManager())
        manager->RemoveUpdatedWidget(this);
    SafeRelease(emptyImage);
    ClearButtons();
}

void MakerListWidget::Eval(DataNode* node)
{
    WindowWidget::Eval(node);
    if (node) {
        displayButton = node->GetInt("displayButton", kDefaultDisplayButtons);
        // Both settings are divisors later: displayButton divides the height below, and speed
        // divides the elapsed time in Update. A speed of 0 is allowed because Update then ends the
        // scroll before it divides.
        if (displayButton < 1) {
            LogError("MakerListWidget: displayButton of %s must be 1 or more; %d read as %d", GetName(),
                     displayButton, kDefaultDisplayButtons);
            displayButton = kDefaultDisplayButtons;
        }
        speed = node->GetInt("speed", kDefaultSpeedMs);
        if (speed < 0) {
            LogError("MakerListWidget: speed of %s must not be negative; %d read as %d", GetName(), speed,
                     kDefaultSpeedMs);
            speed = kDefaultSpeedMs;
        }
        gapWidth = node->GetFloat("buttonGab.width", 10.0f);
        gapHeight = node->GetFloat("buttonGab.height", 4.0f);
        unselectAlpha = node->GetFloat("dimmer.unselect", 0.3f);
        dummyAlpha = node->GetFloat("dimmer.dummy", 0.05f);
        SafeRelease(emptyImage);
        emptyImage = CreateDrawable(node->FindChild("emptyImage"));
        partBackImage = GetWidgetAttribute(node, "partBackImage");
        const char* kind = node->GetString("type", "");
        type = std::strcmp(kind, "part") == 0 ? kTypePart : std::strcmp(kind, "wheel") == 0 ? kTypeWheel : kTypeMaker;
    }
    const int n = displayButton;
    const int middle = GetLeadingDummies();
    // n buttons and n - 1 gaps fill the height exactly: with height 200, gap 4 and n = 5, h = 204
    // / 5 - 4 = 36.8, and 5 * 36.8 + 4 * 4 = 200.
    const float h = (GetHeight() + gapHeight) / static_cast<float>(n) - gapHeight;
    slotRects.clear();
    // Slots are numbered against y: i = 0 is slot n - 1 and i = n - 1 is slot 0. The two extra
    // rounds make slot n before the column's start and slot -1 past its height, where buttons wait
    // before they scroll in.
    for (int i = -1; i <= n; ++i) {
        const float y0 = (gapHeight + h) * static_cast<float>(i);
        slotRects[n - 1 - i] = Rect(gapWidth, y0, GetWidth() - gapWidth, y0 + h);
    }
    // The picked button's slot is the enlarged one, for an even count too.
    const Rect& rest = slotRects[middle];
    slotRects[middle] = Rect(0.0f, rest.min.y - gapHeight, GetWidth(), rest.max.y + gapHeight);
    // Maker buttons depend on no car and can be built here, after the slots they are laid out in.
    // Wheel and part lists wait for Show or SetCar.
    if (type == kTypeMaker)
        BuildMakerButtons();
    SetVisible(true);
}

const Rect& MakerListWidget::GetSlotRect(int slot) const
{
    static const Rect none;
    auto it = slotRects.find(slot);
    return it == slotRects.end() ? none : it->second;
}

ButtonWidget* MakerListWidget::GetButton(int index) const
{
    return index >= 0 && index < static_cast<int>(buttons.size()) ? buttons[static_cast<std::size_t>(index)] : nullptr;
}

// --- Building --------------------------------------------------------------------------------------

void MakerListWidget::ClearButtons()
{
    // pendingAction is dropped first, since it may hold one of the nodes deleted next. Only the
    // select nodes are deleted here; each focus node was also given to its button through
    // SetAction. The buttons are child widgets, which the Build methods remove with DeleteChildren
    // beforehand.
    scrolling = false;
    pendingAction = nullptr;
    for (DataNode* node : selectActions)
        delete node;
    selectActions.clear();
    focusActions.clear();
    buttons.clear();
    backImages.clear();
}

// The three vectors grow together, so one index names a button and both its actions. anchorRow is
// not reset by ClearButtons, so rows go on rising across rebuilds and keep the buttons' order.
void MakerListWidget::AddButton(ButtonWidget* button, DataNode* selectAction, DataNode* focusAction)
{
    ++anchorRow;
    RegisterAnchor(button, anchorRow, 0, false);
    AddChild(button, false);
    buttons.push_back(button);
    selectActions.push_back(selectAction);
    focusActions.push_back(focusAction);
}

// Called before and after the real buttons with the same count, so that the first and the last
// real one can also stand in the enlarged slot with the slots beside it filled.
void MakerListWidget::AddDummyButtons()
{
    for (int i = 0; i < GetLeadingDummies(); ++i) {
        auto* button = new ButtonWidget();
        button->Create(0.0f, 0.0f, 0.0f, 0.0f);
        button->SetEnabled(false);
        if (emptyImage) {
            WidgetDrawable* look = emptyImage->Clone();
            const float colour[4] = {1.0f, 1.0f, 1.0f, dummyAlpha};
            look->SetColor(colour);
            button->SetNormalDrawable(look);
            look->Release();
        }
        DataNode* focus = NewActionNode(nullptr, "");
        button->SetAction(focus);
        AddButton(button, NewActionNode(nullptr, ""), focus);
    }
}

void MakerListWidget::BuildMakerButtons()
{
    DeleteChildren();
    ClearButtons();
    if (type != kTypeMaker) {
        LogError("A maker list widget's type is %d", type);
        return;
    }
    AddDummyButtons();
    std::vector<std::string> names;
    IdCatalog::GetNames("manufacturer", names);
    DataNode* root = GetDataRoot();
    for (const std::string& name : names) {
        DataNode* image = root ? root->FindPathf("maker.%s.image", name.c_str()) : nullptr;
        if (!image) {
            LogError("cannot find image definition [maker.%s.image]", name.c_str());
            continue;
        }
        if (!MakerHasVisibleCar(name.c_str()))
            continue;
        auto* button = new ButtonWidget();
        button->Create(0.0f, 0.0f, 0.0f, 0.0f);
        auto* picture = new ImageDrawable();
        if (picture->Eval(image))
            button->SetNormalDrawable(picture);
        picture->Release();
        DataNode* focus = NewActionNode("focusMaker", name.c_str());
        button->SetAction(focus);
        AddButton(button, NewActionNode("selectMaker", name.c_str()), focus);
    }
    AddDummyButtons();
    selectedIndex = GetLeadingDummies();
    LayoutButtons();
}

void MakerListWidget::BuildWheelMakerButtons()
{
    DeleteChildren();
    ClearButtons();
    if (type != kTypeWheel) {
        LogError("A maker list widget's type is %d", type);
        return;
    }
    GarageModel* garage = GetGarageModel();
    const int carId = garage ? static_cast<int>(garage->GetSelectedCarId()) : 0;
    if (carId == 0)
        return;
    std::vector<int> wheels;
    GetAvailableParts(carId, kPartRim, wheels);
    AddDummyButtons();
    std::vector<std::string> names;
    IdCatalog::GetNames("manufacturer", names);
    DataNode* root = GetDataRoot();
    for (const std::string& name : names) {
        DataNode* image = root ? root->FindPathf("maker.%s.image", name.c_str()) : nullptr;
        if (!image) {
            LogError("cannot find image definition [maker.%s.image]", name.c_str());
            continue;
        }
        if (!MakerHasVisibleWheel(name.c_str(), carId, wheels))
            continue;
        auto* button = new ButtonWidget();
        button->Create(0.0f, 0.0f, 0.0f, 0.0f);
        auto* picture = new ImageDrawable();
        if (picture->Eval(image))
            button->SetNormalDrawable(picture);
        picture->Release();
        DataNode* focus = NewActionNode("focusMaker", name.c_str());
        button->SetAction(focus);
        AddButton(button, NewActionNode("selectMaker", name.c_str()), focus);
    }
    AddDummyButtons();
    selectedIndex = GetLeadingDummies();
    LayoutButtons();
}

void MakerListWidget::BuildPartButtons(std::uint32_t itemId)
{
    DeleteChildren();
    ClearButtons();
    AddDummyButtons();
    auto makeButton = [this](const char16_t* text) {
        auto* button = new ButtonWidget();
        button->Create(0.0f, 0.0f, 0.0f, 0.0f);
        if (WidgetDrawable* back = partBackImage ? CreateDrawable(partBackImage) : nullptr) {
            button->SetBackground(back);
            back->Release();
        }
        auto* front = new TextDrawable(GetFont(), kBlack, text ? text : u"", kCentred);
        button->SetFront(front);
        front->Release();
        return button;
    };
    auto addBackImage = [this](const std::string& text, bool enabled) {
        auto* label = new LabelWidget();
        label->Create(0.0f, 0.0f, 0.0f, 0.0f);
        // The picture comes as definition text, parsed into a temporary node. If that fails, the
        // label is still added without a picture, which keeps backImages in step with the real
        // buttons, as PlaceBackImage needs.
        DataNode node("__none__");
        if (node.ParseBuffer(text.c_str(), text.size())) {
            if (WidgetDrawable* picture = CreateDrawable(&node)) {
                label->SetBackground(picture);
                picture->Release();
            }
        }
        label->SetEnabled(enabled);
        AddChild(label, false);
        backImages.push_back(label);
    };
    ButtonWidget* staff = makeButton(LookupString("str_staff_management"));
    DataNode* staffFocus = NewActionNode("focusStaff", 0);
    staff->SetAction(staffFocus);
    AddButton(staff, NewActionNode("selectStaff", 0), staffFocus);
    addBackImage("image ref driverStaffImg", true);

    GarageModel* garage = GetGarageModel();
    const OwnedCar* car = garage ? garage->FindOwnedCar(itemId) : nullptr;
    std::int32_t defaults[kPartTypeCount] = {};
    if (car)
        ShopDefaultParts(static_cast<int>(car->carId), defaults);
    for (int partType : kPartButtonTypes) {
        bool enabled = false;
        if (garage && car) {
            const bool global = IsGlobalPartType(partType);
            for (const OwnedPart& part : garage->GetOwnedParts()) {
                if (static_cast<int>(part.partType) != partType)
                    continue;
                // For a global type one owned part of that type is enough. Otherwise the part must
                // belong to this car and differ from its default: with default 100, an owned 100
                // leaves the button disabled and 101 enables it.
                if (global || (part.parentId == car->itemId &&
                               static_cast<std::int32_t>(part.partId) != defaults[partType])) {
                    enabled = true;
                    break;
                }
            }
        }
        const char* typeName = ShopPartTypeName(partType);
        ButtonWidget* button = makeButton(LookupStringf("part_%s", typeName ? typeName : ""));
        DataNode* focus = NewActionNode("focusPart", partType);
        button->SetAction(focus);
        button->SetEnabled(enabled);
        AddButton(button, NewActionNode("selectPart", partType), focus);
        addBackImage(std::string("image ref ") + (typeName ? typeName : "") + "PartImg", enabled);
    }
    AddDummyButtons();
    selectedIndex = GetLeadingDummies();
    LayoutButtons();
}

// --- Layout and scrolling --------------------------------------------------------------------------

bool MakerListWidget::IsDummy(int index) const
{
    const int dummies = GetLeadingDummies();
    return index < dummies || index >= static_cast<int>(buttons.size()) - dummies;
}

void MakerListWidget::SetButtonAlpha(ButtonWidget* button, float alpha)
{
    if (WidgetDrawable* normal = button->GetNormalDrawable()) {
        const float colour[4] = {1.0f, 1.0f, 1.0f, alpha};
        normal->SetColor(colour);
    }
}

void MakerListWidget::PlaceBackImage(int index, const Rect* r)
{
    if (type != kTypePart || IsDummy(index))
        return;
    const std::size_t real = static_cast<std::size_t>(index - GetLeadingDummies());
    if (real >= backImages.size())
        return;
    LabelWidget* label = backImages[real];
    if (!r) {
        label->SetVisible(false);
        return;
    }
    const Rect back = BackImageRect(*r);
    label->SetBounds(back.min.x, back.min.y, back.max.x, back.max.y);
    label->SetVisible(true);
}

// Buttons move under a pointer that may stand still, so the hover has to be worked out again after
// each layout.
void MakerListWidget::RefreshHover()
{
    if (WindowManager* manager = GetUiWindowManager())
        manager->RefreshHover();
}

void MakerListWidget::LayoutButtons()
{
    const int middle = GetLeadingDummies();
    for (int j = 0; j < static_cast<int>(buttons.size()); ++j) {
        ButtonWidget* button = buttons[static_cast<std::size_t>(j)];
        // The selected button lands in the enlarged slot and the rest keep their distance from it:
        // with middle 2 and selectedIndex 4, button 3 goes to slot 1 and button 4 to slot 2. Slots
        // -1 and displayButton lie just outside the column; buttons further away are hidden.
        const int slot = middle - selectedIndex + j;
        if (slot >= -1 && slot <= displayButton) {
            const Rect& r = slotRects[slot];
            button->SetBounds(r.min.x, r.min.y, r.max.x, r.max.y);
            button->SetVisible(true);
            PlaceBackImage(j, &r);
        } else {
            button->SetVisible(false);
            PlaceBackImage(j, nullptr);
        }
        if (type != kTypePart)
            SetButtonAlpha(button, IsDummy(j) ? dummyAlpha : slot == middle ? 1.0f : unselectAlpha);
    }
    RefreshHover();
}

void MakerListWidget::StartScroll(int index, bool keyboard)
{
    if (scrolling) {
        // A new pick replaces the running scroll: the column jumps to where that one was heading.
        LayoutButtons();
    }
    previousIndex = selectedIndex;
    selectedIndex = index;
    elapsed = 0;
    scrolling = true;
    // The action is stored, not sent, until the column has come to rest. The previous and next
    // moves use the select action, clicks and SelectMakerAt the focus action. selectedIndex has
    // already changed, so GetSelectedMaker names the new pick during the scroll.
    pendingAction = keyboard ? selectActions[static_cast<std::size_t>(index)]
                             : focusActions[static_cast<std::size_t>(index)];
    if (SceneManager* manager = GetSceneManager())
        manager->AddUpdatedWidget(this);
    SendAction("wait");
}

void MakerListWidget::Update(std::uint32_t elapsedMs)
{
    if (!scrolling)
        return;
    elapsed += static_cast<int>(elapsedMs);
    // A step over one button takes speed milliseconds, so going from 4 to 2 at speed 200 takes
    // 400. Picking the same index gives 0 and ends on the first update, which still sends the
    // action.
    const int total = std::abs(selectedIndex - previousIndex) * speed;
    if (elapsed >= total) {
        elapsed = total;
        scrolling = false;
        if (SceneManager* manager = GetSceneManager())
            manager->RemoveUpdatedWidget(this);
        LayoutButtons();
        if (DataNode* action = pendingAction) {
            // Cleared before sending, because handlers of the action may start a new scroll or
            // rebuild the buttons; clearing afterwards would wipe the new pick.
            pendingAction = nullptr;
            DispatchAction(action);
        }
        SendAction("continue");
        return;
    }
    // k steps are complete and f is the fraction of the next. Going from 4 to 2 at speed 200, 300
    // ms gives t = 1.5, k = 1 and f = 0.5. dir is then 1, so with middle 2 button 3 has slot 1 - 4
    // + 3 + 2 = 2 and is halfway to slot 3.
    const float t = static_cast<float>(elapsed) / static_cast<float>(speed);
    const int k = static_cast<int>(std::floor(t));
    const float f = t - static_cast<float>(k);
    const int dir = selectedIndex <= previousIndex ? 1 : -1;
    const int middle = GetLeadingDummies();
    const float left = slotRects[0].min.x;
    const float right = slotRects[0].max.x;
    const float unselected[4] = {1.0f, 1.0f, 1.0f, unselectAlpha};
    for (int j = 0; j < static_cast<int>(buttons.size()); ++j) {
        ButtonWidget* button = buttons[static_cast<std::size_t>(j)];
        const int slot = dir * k - previousIndex + j + middle;
        const int next = slot + dir;
        if (slot < -1 || slot > displayButton || next < -1 || next > displayButton) {
            // Beyond the clipped column (no slot to move to): out of sight.
            button->SetVisible(false);
            PlaceBackImage(j, nullptr);
            continue;
        }
        Rect r = Lerp(slotRects[slot], slotRects[next], f);
        // Dummies and other disabled buttons take the width of slot 0, so they do not widen while
        // passing the enlarged slot.
        if (!button->IsEnabled()) {
            r.min.x = left;
            r.max.x = right;
        }
        button->SetBounds(r.min.x, r.min.y, r.max.x, r.max.y);
        button->SetVisible(true);
        PlaceBackImage(j, &r);
        if (type == kTypePart)
            continue;
        if (IsDummy(j)) {
            SetButtonAlpha(button, dummyAlpha);
        } else if (slot == middle) {
            // The button leaving the enlarged slot fades from 1 to unselectAlpha while the one
            // coming in rises the opposite way; with 0.3 and f = 0.5 both stand at 0.65.
            SetButtonAlpha(button, 1.0f + f * (unselected[3] - 1.0f));
        } else if (next == middle) {
            SetButtonAlpha(button, unselected[3] + f * (1.0f - unselected[3]));
        } else {
            SetButtonAlpha(button, unselectAlpha);
        }
    }
    RefreshHover();
}

void MakerListWidget::DrawContent()
{
    // The clip cuts off buttons in the two slots outside the column. PopClip runs only after a
    // PushClip that succeeded, so the two stay paired.
    if (!PushClip(0.0f, 0.0f, 0.0f, 0.0f))
        return;
    WindowWidget::DrawContent();
    PopClip();
}

// --- Picking ---------------------------------------------------------------------------------------

bool MakerListWidget::HandleAction(Widget* source, DataNode* /*action*/)
{
    // The button at rest in the enlarged slot returns false, so its action can go on to the
    // widgets outside. Another real button's action is held back and sent when its scroll ends; a
    // dummy's is swallowed.
    for (int j = 0; j < static_cast<int>(buttons.size()); ++j) {
        if (buttons[static_cast<std::size_t>(j)] != source)
            continue;
        if (j == selectedIndex && !scrolling)
            return false;
        if (IsDummy(j))
            return true;
        StartScroll(j, false);
        return true;
    }
    return false;
}

// Goes to the nearest enabled button before the selected one and stops at the first real button
// without wrapping. During a scroll selectedIndex is already the target, so quick presses add up.
void MakerListWidget::SelectPrevMaker()
{
    const int first = GetLeadingDummies();
    for (int j = selectedIndex - 1; j >= first; --j) {
        if (buttons[static_cast<std::size_t>(j)]->IsEnabled()) {
            StartScroll(j, true);
            buttons[static_cast<std::size_t>(j)]->SetState(kStatePushed);
            if (WindowManager* manager = GetUiWindowManager())
                manager->SetActiveAnchor(buttons[static_cast<std::size_t>(j)], nullptr);
            return;
        }
    }
}

void MakerListWidget::SelectNextMaker()
{
    const int end = static_cast<int>(buttons.size()) - GetLeadingDummies();
    for (int j = selectedIndex + 1; j < end; ++j) {
        if (buttons[static_cast<std::size_t>(j)]->IsEnabled()) {
            StartScroll(j, true);
            buttons[static_cast<std::size_t>(j)]->SetState(kStatePushed);
            if (WindowManager* manager = GetUiWindowManager())
                manager->SetActiveAnchor(buttons[static_cast<std::size_t>(j)], nullptr);
            return;
        }
    }
}

// The index counts the leading dummies: with 2 of them the first maker is at 2, and 0 or 1 is
// refused and logged.
void MakerListWidget::SelectMakerAt(int index)
{
    if (index < 0 || index >= static_cast<int>(buttons.size()) || IsDummy(index)) {
        LogError("MakerListWidget: no maker at %d of %s", index, GetName());
        return;
    }
    StartScroll(index, false);
    buttons[static_cast<std::size_t>(index)]->SetState(kStatePushed);
    if (WindowManager* manager = GetUiWindowManager())
        manager->SetActiveAnchor(buttons[static_cast<std::size_t>(index)], nullptr);
}

// A row move counts as handled even when no enabled button is left in that direction, so it is not
// passed on at the ends of the list. Moves along a column step alone return false.
bool MakerListWidget::HandleAnchorMove(int /*columnStep*/, int rowStep)
{
    if (rowStep < 0) {
        SelectPrevMaker();
        return true;
    }
    if (rowStep > 0) {
        SelectNextMaker();
        return true;
    }
    return false;
}

std::string MakerListWidget::GetSelectedMaker() const
{
    // The entries of part lists hold selectPart or selectStaff instead, so these lists return an
    // empty text.
    if (selectedIndex < 0 || selectedIndex >= static_cast<int>(selectActions.size()))
        return "";
    return selectActions[static_cast<std::size_t>(selectedIndex)]->GetString("selectMaker", "");
}

void MakerListWidget::FireSelected()
{
    if (ButtonWidget* button = GetButton(selectedIndex))
        button->FireAction();
}

// Filling the list puts selectedIndex back to the first real button, so the action fired is that
// button's and not the one picked before.
void MakerListWidget::SetCar(std::uint32_t itemId)
{
    carItemId = itemId;
    if (type == kTypePart)
        BuildPartButtons(itemId);
    else
        BuildWheelMakerButtons();
    FireSelected();
}

void MakerListWidget::Show()
{
    WindowWidget::Show();
    if (type == kTypeWheel) {
        BuildWheelMakerButtons();
    } else if (type == kTypePart) {
        GarageModel* garage = GetGarageModel();
        BuildPartButtons(carItemId != 0 ? carItemId : garage ? garage->GetSelectedCarItemId() : 0);
    }
}

// Drops an unfinished scroll with its stored action, so a hidden list does not send it later;
// selectedIndex keeps the target.
void MakerListWidget::Hide()
{
    WindowWidget::Hide();
    scrolling = false;
    pendingAction = nullptr;
    if (SceneManager* manager = GetSceneManager())
        manager->RemoveUpdatedWidget(this);
}
