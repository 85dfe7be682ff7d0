/*
 * Fills a rectangle with item buttons in a grid of rows by columns, column after column, and
 * scrolls it sideways by whole columns. The Add methods append an id to items and its button to
 * itemButtons in step, so one position serves both; the order also fixes each button's anchor cell
 * and its place on screen. Adding does not lay anything out: LayoutButtons places the columns in
 * view and hides the others, and the paging methods run it after moving firstColumn. Highlighting,
 * selection and the actions sent all find a button by its "button_<id>" name.
 */
#include "screens/lists/NewListWindow.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "core/Text.h"
#include "engine/SceneManager.h"
#include "net/RecordKinds.h"
#include "ui/AnchorGrid.h"
#include "ui/ButtonWidget.h"
#include "ui/CompositeDrawable.h"
#include "ui/ImageDrawable.h"
#include "ui/TextDrawable.h"
#include "ui/WidgetData.h"
#include "ui/WindowManager.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kButtonPrefix[] = "button_";
// sizeof counts the terminating zero, so it is taken off to leave the 7 characters that are
// compared.
constexpr std::size_t kButtonPrefixLength = sizeof(kButtonPrefix) - 1;
// Widest label text of a drawable button, in UTF-16 units.
constexpr std::size_t kMaxLabelUnits = 260;
constexpr float kFaint[4] = {1.0f, 1.0f, 1.0f, NewListWindow::kFaintAlpha};
constexpr float kOpaque[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kListBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr int kListCentred = TextDrawable::kAlignCenter | TextDrawable::kAlignMiddle;

// A positive count from the definition; anything else (not a number, below 1) takes the default.
int ReadCount(DataNode* node, const char* key, const char* defaultText, const char* windowName)
{
    const char* text = GetWidgetAttributeText(node, key, defaultText);
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // Text without digits leaves end at text, a tail as in "3x" leaves *end set, and errno reports
    // a value too large for long. The INT_MAX test matters where long is wider than int, since the
    // cast below would otherwise change the value.
    if (end == text || *end != '\0' || errno != 0 || value < 1 || value > INT_MAX) {
        LogError("NewListWindow: \"%s\" of %s must be a number of 1 or more; \"%s\" read as %s", key, windowName,
                 text, defaultText);
        return std::atoi(defaultText);
    }
    return static_cast<int>(value);
}

// The item id of an item button's name; false for any other name.
bool ItemIdOfName(const std::string& name, int& id)
{
    if (name.size() <= kButtonPrefixLength || name.compare(0, kButtonPrefixLength, kButtonPrefix) != 0)
        return false;
    id = std::atoi(name.c_str() + kButtonPrefixLength);
    return true;
}

// Returns a reference the caller must release, whichever way it is made: with no extras the
// picture itself gets one more reference, otherwise a new composite is returned. Callers can
// therefore release the picture and the look separately in both cases.
WidgetDrawable* Layered(WidgetDrawable* picture, WidgetDrawable* label, WidgetDrawable* lock, WidgetDrawable* overlay)
{
    if (!label && !lock && !overlay) {
        picture->AddRef();
        return picture;
    }
    auto* composite = new CompositeDrawable();
    composite->AddChild(picture);
    composite->AddChild(label);
    composite->AddChild(lock);
    composite->AddChild(overlay);
    // The picture has to be the first child, because this setting singles that one out for
    // colouring when HighlightButton later tints the whole look.
    composite->SetFirstChildColorOnly(true);
    return composite;
}

}  // namespace

NewListWindow::~NewListWindow()
{
    // The item buttons are owned here, so each is detached from the window before it is deleted
    // and the base class is not left with a pointer to it.
    for (ButtonWidget* button : itemButtons) {
        DetachWidget(button);
        delete button;
    }
}

void NewListWindow::Eval(DataNode* node)
{
    WindowWidget::Eval(node);
    lockedImage = GetWidgetAttribute(node, "lockedImage");
    lockedImage2 = GetWidgetAttribute(node, "lockedImage2");
    if (DataNode* margin = GetWidgetAttribute(node, "margin")) {
        marginX = margin->GetFloat("x", 5.0f);
        marginY = margin->GetFloat("y", 5.0f);
    } else {
        marginX = 5.0f;
        marginY = 5.0f;
    }
    rows = ReadCount(node, "rows", "3", GetName());
    cols = ReadCount(node, "cols", "3", GetName());
    moveCols = ReadCount(node, "moveCols", "1", GetName());
    if (std::strcmp(GetWidgetAttributeText(node, "needAction", "false"), "true") == 0)
        needAction = true;
    if (DataNode* area = GetWidgetAttribute(node, "listBounds")) {
        const float x = area->GetFloat("x", 0.0f);
        const float y = area->GetFloat("y", 0.0f);
        listBounds = Rect(x, y, x + area->GetFloat("width", 0.0f), y + area->GetFloat("height", 0.0f));
    } else {
        listBounds = Rect(0.0f, 0.0f, GetWidth(), GetHeight());
    }
    // Needs the margins, rows, cols and listBounds read above. ReadCount gives at least 1 for both
    // counts, which keeps the divisions from dividing by zero.
    ComputeButtonSize();
    RequireChild("prev", prevButton);
    RequireChild("next", nextButton);
    prevButton->SetVisible(false);
    nextButton->SetVisible(false);
}

void NewListWindow::ComputeButtonSize()
{
    // There is a margin on both outer sides as well as between buttons, hence cols + 1 of them: a
    // width of 320 with 3 columns and a margin of 5 leaves (320 - 20) / 3 = 100 for each button.
    buttonWidth = (listBounds.Width() - static_cast<float>(cols + 1) * marginX) / static_cast<float>(cols);
    buttonHeight = (listBounds.Height() - static_cast<float>(rows + 1) * marginY) / static_cast<float>(rows);
}

// --- Buttons ---------------------------------------------------------------------------------------

void NewListWindow::Clear()
{
    firstColumn = 0;
    SetState(kStateNormal);
    if (AnchorGrid* grid = GetAnchorGrid())
        grid->Clear();
    items.clear();
    WindowManager* manager = GetUiWindowManager();
    std::vector<ButtonWidget*> buttons;
    // The swap empties itemButtons first, so anything that walks the member during the deletions
    // below finds no half-deleted list.
    buttons.swap(itemButtons);
    for (ButtonWidget* button : buttons) {
        // The window manager may still point at this button as the active anchor; that pointer is
        // dropped before the button is deleted.
        if (manager && manager->GetActiveAnchor() == button)
            manager->SetActiveAnchor(nullptr, nullptr);
        DetachWidget(button);
        delete button;
    }
    // The anchor cells are counted from this number, so the next button added starts again at row
    // 0, column 0.
    buttonCount = 0;
}

// Starts a button but does not attach it: the id goes into items here, while the button enters
// itemButtons only in RegisterItemAnchor. Each Add method must call both, once per item, or the
// two lists stop matching by position. The bounds are only a start in the corner of listBounds
// until LayoutButtons runs.
ButtonWidget* NewListWindow::NewItemButton(int id, const char* action)
{
    items.push_back(id);
    auto* button = new ButtonWidget();
    char name[32];
    std::snprintf(name, sizeof name, "button_%d", id);
    button->SetName(name);
    button->Create(listBounds.min.x, listBounds.min.y, listBounds.min.x + buttonWidth, listBounds.min.y + buttonHeight);
    auto* node = new DataNode("__none__");
    node->SetInt(action ? action : "", id);
    button->SetAction(node);
    return button;
}

void NewListWindow::RegisterItemAnchor(ButtonWidget* button)
{
    button->SetHighlightActions(kHighlightOver, button->GetOnFocusAction());
    AttachChild(button, false);
    itemButtons.push_back(button);
    // Row, then column, filled column by column as in LayoutButtons: with 3 rows the eighth button
    // (buttonCount 7) gets row 1, column 2. The column counts from the start of the list, not of
    // the view, and HandleAnchorMove relies on that.
    RegisterAnchor(button, buttonCount % rows, buttonCount / rows, false);
    ++buttonCount;
}

void NewListWindow::AttachItemButton(ButtonWidget* button, bool locked, bool hasOverlay)
{
    // A locked item keeps the locked sound even when it also has an overlay.
    button->SetSound(true, locked ? "sound.lockedItem" : hasOverlay ? "sound.soldOut" : "sound.unlockedItem");
    RegisterItemAnchor(button);
}

WidgetDrawable* NewListWindow::MakeMark(DataNode* attribute)
{
    return attribute ? CreateDrawable(attribute) : nullptr;
}

WidgetDrawable* NewListWindow::MakeLockMark(int lockState) const
{
    // lockedImage is required for a mark in either locked state; lockedImage2 alone shows nothing.
    // When only lockedImage is given, it also serves kLockedSecond.
    if (!lockedImage || lockState == kUnlocked)
        return nullptr;
    return MakeMark(lockState == kLockedSecond && lockedImage2 ? lockedImage2 : lockedImage);
}

// The faint and the opaque look need separate pictures because each has its own colour, but they
// share one lock mark and one overlay. The references made here are released once the button has
// its looks; the overlay is not released and stays the caller's to release.
ButtonWidget* NewListWindow::AddImageButton(int id, const char* file, int lockState, const char* action,
                                            WidgetDrawable* overlay)
{
    ButtonWidget* button = NewItemButton(id, action);
    auto* normal = new ImageDrawable(file ? file : "", nullptr, 0, 1.0f);
    normal->SetColor(kFaint);
    WidgetDrawable* over = normal->Clone();
    over->SetColor(kOpaque);
    WidgetDrawable* lock = MakeLockMark(lockState);
    WidgetDrawable* normalLook = Layered(normal, nullptr, lock, overlay);
    WidgetDrawable* overLook = Layered(over, nullptr, lock, overlay);
    button->SetNormalDrawable(normalLook);
    button->SetOverDrawable(overLook);
    SafeRelease(normalLook);
    SafeRelease(overLook);
    SafeRelease(lock);
    normal->Release();
    over->Release();
    AttachItemButton(button, lockState != kUnlocked, overlay != nullptr);
    return button;
}

ButtonWidget* NewListWindow::AddDrawableButton(int id, WidgetDrawable* drawable, int lockState, const char* action,
                                               WidgetDrawable* overlay, const char* label)
{
    ButtonWidget* button = NewItemButton(id, action);
    // Attached before the drawable is checked, so an item without one still takes its position in
    // the lists and the grid, and later items do not shift.
    AttachItemButton(button, lockState != kUnlocked, overlay != nullptr);
    if (!drawable)
        return button;
    TextDrawable* text = nullptr;
    if (label)
        text = new TextDrawable(GetFont(), kListBlack, Utf8ToUtf16(label, kMaxLabelUnits), kListCentred);
    // Both looks use clones, so the tints are not set on the caller's drawable, which may be
    // passed in again for another item.
    WidgetDrawable* normal = drawable->Clone();
    normal->SetColor(kFaint);
    WidgetDrawable* over = drawable->Clone();
    over->SetColor(kOpaque);
    WidgetDrawable* lock = MakeLockMark(lockState);
    WidgetDrawable* normalLook = Layered(normal, text, lock, overlay);
    WidgetDrawable* overLook = Layered(over, text, lock, overlay);
    button->SetNormalDrawable(normalLook);
    button->SetOverDrawable(overLook);
    SafeRelease(normalLook);
    SafeRelease(overLook);
    SafeRelease(lock);
    SafeRelease(text);
    normal->Release();
    over->Release();
    return button;
}

ButtonWidget* NewListWindow::AddSwatchButton(int id, WidgetDrawable* swatch, bool locked, const char* action)
{
    ButtonWidget* button = NewItemButton(id, action);
    button->SetGlowEnabled(false);
    button->SetSound(true, locked ? "sound.lockedItem" : "sound.unlockedItem");
    RegisterItemAnchor(button);
    // The swatch goes in as the front and no normal drawable is set here, unlike in the other Add
    // methods.
    button->SetFront(swatch);
    return button;
}

ButtonWidget* NewListWindow::FindItemButton(int id) const
{
    // In child order, as the names say: the first button of that id.
    for (Widget* child : GetChildren()) {
        int childId = 0;
        if (ItemIdOfName(child->GetId(), childId) && childId == id)
            return dynamic_cast<ButtonWidget*>(child);
    }
    return nullptr;
}

// --- Layout and pages ------------------------------------------------------------------------------

void NewListWindow::LayoutButtons()
{
    if (rows < 1 || cols < 1)
        return;
    const int count = static_cast<int>(items.size());
    // The buttons are looked up by id in child order; an index of the items' positions keeps the
    // layout linear in the item count.
    std::vector<ButtonWidget*> byIndex(items.size(), nullptr);
    for (std::size_t i = 0; i < items.size() && i < itemButtons.size(); ++i)
        byIndex[i] = itemButtons[i];
    // Takes the button at the same position if its name carries the expected id, and searches the
    // children only when it does not. With a repeated id each position thus keeps its own button,
    // where the search would return the first one. The index must be below count.
    auto buttonAt = [&](int index) -> ButtonWidget* {
        ButtonWidget* button = byIndex[static_cast<std::size_t>(index)];
        int id = 0;
        if (button && ItemIdOfName(button->GetId(), id) && id == items[static_cast<std::size_t>(index)])
            return button;
        return FindItemButton(items[static_cast<std::size_t>(index)]);
    };
    for (int c = 0; c < firstColumn; ++c) {
        for (int r = 0; r < rows && c * rows + r < count; ++r) {
            if (ButtonWidget* button = buttonAt(c * rows + r))
                button->SetVisible(false);
        }
    }
    for (int c = firstColumn; c < firstColumn + cols; ++c) {
        const int v = c - firstColumn;
        for (int r = 0; r < rows; ++r) {
            const int index = c * rows + r;
            // Items fill column by column, so the first position past the end means that no item
            // follows, in this column or in a later one, and nothing is left to hide.
            if (index >= count)
                return;
            ButtonWidget* button = buttonAt(index);
            if (!button)
                continue;
            const float x0 = listBounds.min.x + static_cast<float>(v + 1) * marginX + static_cast<float>(v) * buttonWidth;
            // Row 0 gets the largest y: with 3 rows, a margin of 5 and a height of 50, row 0
            // starts 15 + 100 = 115 above listBounds.min.y and row 2 starts 5 above it.
            const float y0 = listBounds.min.y + static_cast<float>(rows - r) * marginY +
                             static_cast<float>(rows - r - 1) * buttonHeight;
            button->SetBounds(x0, y0, x0 + buttonWidth, y0 + buttonHeight);
            button->SetVisible(true);
        }
    }
    // The bound includes column count / rows to reach a last column that is only partly filled: 7
    // items in 3 rows put item 6 in column 2. With 6 items that column is empty and the inner loop
    // does nothing.
    for (int c = firstColumn + cols; c <= count / rows; ++c) {
        for (int r = 0; r < rows && c * rows + r < count; ++r) {
            if (ButtonWidget* button = buttonAt(c * rows + r))
                button->SetVisible(false);
        }
    }
}

void NewListWindow::UpdatePageButtons()
{
    const int count = static_cast<int>(items.size());
    prevButton->SetVisible(firstColumn > 0);
    nextButton->SetVisible((firstColumn + cols) * rows < count);
}

void NewListWindow::NextPage()
{
    // Stops once the items from firstColumn on fit in the view. With 3 rows, 3 columns and 10
    // items, 10 > 9 allows a move to column 1; then 7 remain and the next call does nothing.
    if (static_cast<int>(items.size()) - firstColumn * rows <= cols * rows)
        return;
    firstColumn += moveCols;
    LayoutButtons();
    UpdatePageButtons();
}

void NewListWindow::PrevPage()
{
    if (firstColumn == 0)
        return;
    // A step larger than the columns left ends at 0, so firstColumn never goes negative and can be
    // used in item positions.
    firstColumn = std::max(0, firstColumn - moveCols);
    LayoutButtons();
    UpdatePageButtons();
}

int NewListWindow::GetCurrentPage() const
{
    return firstColumn / moveCols + 1;
}

int NewListWindow::GetPageCount() const
{
    if (rows < 1 || cols < 1)
        return 0;
    const int perPage = rows * cols;
    // Rounds up, so 10 items at 9 a page give 2 pages and an empty list gives 0.
    return (static_cast<int>(items.size()) + perPage - 1) / perPage;
}

// --- Highlight and selection -----------------------------------------------------------------------

void NewListWindow::HighlightButton(const char* name)
{
    for (ButtonWidget* button : itemButtons) {
        // Every other button is made faint in the same pass, so at most the buttons of one name
        // stand out; a null or unknown name dims them all. The over look is left alone.
        if (WidgetDrawable* normal = button->GetNormalDrawable())
            normal->SetColor(name && button->GetId() == name ? kOpaque : kFaint);
    }
}

void NewListWindow::HighlightItem(const char* idText)
{
    if (!idText)
        return;
    char name[64];
    std::snprintf(name, sizeof name, "button_%s", idText);
    HighlightButton(name);
}

void NewListWindow::DimAllButtons()
{
    for (ButtonWidget* button : itemButtons) {
        if (WidgetDrawable* normal = button->GetNormalDrawable())
            normal->SetColor(kFaint);
    }
}

// Only records the position; the highlight and the action wait for SendSelectedItemAction. An
// unknown id falls back to the first item, and a repeated id picks its first position.
void NewListWindow::SelectItemById(int id)
{
    if (items.empty()) {
        selectedIndex = -1;
        return;
    }
    auto it = std::find(items.begin(), items.end(), id);
    selectedIndex = it == items.end() ? 0 : static_cast<int>(it - items.begin());
}

void NewListWindow::SendSelectedItemAction(const char* word)
{
    if (items.empty())
        return;
    // Clear does not reset selectedIndex, so an index picked in a longer list can lie past the end
    // of the next one.
    if (selectedIndex < 0 || selectedIndex >= static_cast<int>(items.size())) {
        LogError("Invalid part installed id");
        return;
    }
    const int id = items[static_cast<std::size_t>(selectedIndex)];
    char name[32];
    std::snprintf(name, sizeof name, "button_%d", id);
    HighlightButton(name);
    if (Widget* button = FindWidget(name))
        button->SendAction("%s %d", word ? word : "", id);
}

// --- Actions and keyboard --------------------------------------------------------------------------

bool NewListWindow::HandleAction(Widget* source, DataNode* action)
{
    if (!action)
        return false;
    std::string word, arg1, arg2, arg3;
    SplitActionArgs(action, word, arg1, arg2, arg3);
    if (word == "prev") {
        PrevPage();
        return !needAction;
    }
    if (word == "next") {
        NextPage();
        // With needAction set the result is false although the page has already moved, the same
        // answer as for an action this window does not handle.
        return !needAction;
    }
    // For an item button the first argument is the id that NewItemButton stored under the action
    // word. The highlight moves to it, and the action is still reported as not handled.
    if (source && source->GetId().compare(0, kButtonPrefixLength, kButtonPrefix) == 0)
        HighlightItem(arg1.c_str());
    return false;
}

bool NewListWindow::HandleAnchorMove(int columnStep, int rowStep)
{
    if (columnStep == 0 || rowStep != 0)
        return false;
    WindowManager* manager = GetUiWindowManager();
    Widget* anchor = manager ? manager->GetActiveAnchor() : nullptr;
    if (!anchor || anchor->GetAnchorIndex() < 0)
        return false;
    const int column = AnchorGrid::KeyColumn(anchor->GetAnchorIndex());
    // Paging happens only from the edge columns in view: with firstColumn 2 and 3 columns these
    // are 2 and 4. The move counts as handled even when NextPage finds nothing further to show.
    if (columnStep > 0 && column == firstColumn + cols - 1) {
        NextPage();
        return true;
    }
    if (columnStep < 0 && column == firstColumn) {
        PrevPage();
        return true;
    }
    return false;
}

// --- Staff item ids --------------------------------------------------------------------------------

void DecodeStaffItemId(int itemId, int& staffType, int& staffId)
{
    // The largest band is tested first, since 1042 also satisfies the later tests. 1042 gives type
    // 2, id 42; 105 gives type 0, id 5; 42 gives type 1, id 42; a negative value gives type 3 and
    // is kept as the id.
    if (itemId >= 1000) {
        staffType = 2;
        staffId = itemId % 1000;
    } else if (itemId >= 100) {
        staffType = 0;
        staffId = itemId % 100;
    } else if (itemId >= 0) {
        staffType = 1;
        staffId = itemId;
    } else {
        staffType = 3;
        staffId = itemId;
    }
}

int EncodeStaffItemId(int staffType, int staffId)
{
    // The limits keep the bands apart: a race queen's 5 becomes 105, but 100 would become 200,
    // which decodes to id 0, so it is refused. Engineers have the open-ended top band and may go
    // up to 999, giving 1999.
    const int limit = staffType == kStaffEngineer ? 1000 : 100;
    if (staffId < 0 || staffId >= limit || staffType < 0 || staffType >= kStaffTypeCount) {
        LogError("NewListWindow: staff id %d of type %d has no list item id", staffId, staffType);
        return -1;
    }
    return staffType == kStaffEngineer ? staffId + 1000 : staffType == kStaffRaceQueen ? staffId + 100 : staffId;
}
