#pragma once
// NewListWindow: the grid of picture buttons the garage shops and the part chooser show their
// wares in: cars of a maker, parts of a type, wheels of a maker, decals of a shape, paint
// swatches, the player's own parts and paints, the hired staff. Buttons fill the grid column by
// column ("rows" buttons per column, "cols" columns in view); "prev" and "next" (required
// children) and the keyboard move the view by "moveCols" columns. Every button is named
// "button_<id>" and sends the hosting window's action word with its item id; the picked button is
// drawn opaque, the others faint; locked items carry the lock mark, owned or installed ones the
// "front" overlay.
//
//     newCarListWindow
//         id carListWindow
//         rows 3  cols 4  moveCols 1  margin ( x 5, y 5 )  needAction false
//         listBounds ( x 0, y 40, width 480, height 300 )     // else the whole window
//         lockedImage ( image ( ref lockMark ) )
//         anchorNode ( )
//         button ( id prev ... action ( prev ) )  button ( id next ... action ( next ) )
//
//     carList->ShowCarsOfMaker("tarvenne", "selectCar");  // the host gets "selectCar 101"
//
// rows, cols and moveCols below 1 take their defaults (logged). The subclasses below fill the
// list from the game session and the data (ShopLists.cpp). Main thread only.

#include "ui/WindowWidget.h"

#include <cstdint>
#include <string>
#include <vector>

class ButtonWidget;
class DataNode;
class WidgetDrawable;
struct OwnedCar;

class NewListWindow : public WindowWidget {
public:
    // Lock states of an item button.
    static constexpr int kUnlocked = 0;
    static constexpr int kLocked = 1;
    static constexpr int kLockedSecond = 2;
    // Alpha of a button that is not the picked one.
    static constexpr float kFaintAlpha = 0.3f;

    NewListWindow() = default;
    ~NewListWindow() override;

    void Eval(DataNode* node) override;
    bool HandleAction(Widget* source, DataNode* action) override;
    bool HandleAnchorMove(int columnStep, int rowStep) override;

    // Removes every item button; the view returns to the first column. selectedIndex stays.
    void Clear();
    // The adds append the id and one button; LayoutButtons and UpdatePageButtons place them.
    ButtonWidget* AddImageButton(int id, const char* file, int lockState, const char* action, WidgetDrawable* overlay);
    // The caller keeps its drawable (the button takes clones); label is UTF-8 or null.
    ButtonWidget* AddDrawableButton(int id, WidgetDrawable* drawable, int lockState, const char* action,
                                    WidgetDrawable* overlay, const char* label);
    ButtonWidget* AddSwatchButton(int id, WidgetDrawable* swatch, bool locked, const char* action);
    void LayoutButtons();
    void UpdatePageButtons();
    void NextPage();
    void PrevPage();
    int GetCurrentPage() const;
    int GetPageCount() const;
    void HighlightButton(const char* name);
    void HighlightItem(const char* idText);
    void DimAllButtons();
    // The id's position; an id not listed selects the first item, an empty list -1.
    void SelectItemById(int id);
    // The selected button sends "<word> <id>" as a click would.
    void SendSelectedItemAction(const char* word);

    // The ids of the player's parts of the type on the car (a global type: of every car), and
    // the car's stock part of the type (0 when the stock part is itself an owned record).
    static void CollectOwnedParts(const OwnedCar& car, int partType, std::vector<int>& ids, int& stock);
    static void CollectOwnedGlobalParts(int partType, std::vector<int>& ids);

    // The item button of the id, or null.
    ButtonWidget* FindItemButton(int id) const;
    const std::vector<int>& GetItems() const { return items; }
    int GetSelectedIndex() const { return selectedIndex; }
    int GetFirstColumn() const { return firstColumn; }
    int GetRows() const { return rows; }
    int GetCols() const { return cols; }
    int GetMoveCols() const { return moveCols; }
    float GetButtonWidth() const { return buttonWidth; }
    float GetButtonHeight() const { return buttonHeight; }
    Widget* GetPrevButton() const { return prevButton; }
    Widget* GetNextButton() const { return nextButton; }

protected:
    // A drawable of the attribute (a lock or overlay mark), one reference; null without it.
    static WidgetDrawable* MakeMark(DataNode* attribute);

private:
    ButtonWidget* NewItemButton(int id, const char* action);
    void AttachItemButton(ButtonWidget* button, bool locked, bool hasOverlay);
    void RegisterItemAnchor(ButtonWidget* button);
    WidgetDrawable* MakeLockMark(int lockState) const;
    void ComputeButtonSize();

    std::vector<int> items;                 // item ids in the order their buttons were added
    std::vector<ButtonWidget*> itemButtons; // the item buttons (children; owned here)
    int selectedIndex = 0;                  // into items, for SendSelectedItemAction
    DataNode* lockedImage = nullptr;        // definition tree's; may be null
    DataNode* lockedImage2 = nullptr;
    int firstColumn = 0;
    bool needAction = false;                // "prev" and "next" travel on to the host too
    int rows = 3;                           // buttons per column
    int cols = 3;                           // columns in view
    int moveCols = 1;                       // columns per page step
    int buttonCount = 0;                    // buttons added since the last Clear
    float buttonWidth = 0.0f;
    float buttonHeight = 0.0f;
    float marginX = 5.0f;
    float marginY = 5.0f;
    Rect listBounds;                        // the grid area, window coordinates
    Widget* prevButton = nullptr;
    Widget* nextButton = nullptr;
};

// Cars of one maker ("newCarListWindow").
class NewCarListWindow : public NewListWindow {
public:
    // A null maker logs "Unknown car manufacturer" and keeps the buttons.
    void ShowCarsOfMaker(const char* maker, const char* action);
};

// Decals of one shape ("newDecalListWindow"), highest id first.
class NewDecalListWindow : public NewListWindow {
public:
    void ShowDecals(std::uint32_t carItemId, const char* shape, const char* action);
};

// Parts of one type ("newPartListWindow"); "front" marks the owned ones.
class NewPartListWindow : public NewListWindow {
public:
    void Eval(DataNode* node) override;
    void ShowPartsOfType(std::uint32_t carItemId, int partType, const char* action);

protected:
    // The picture of a part of the type (tyres with their size as label); null leaves it out.
    WidgetDrawable* MakePartPicture(int carId, int partType, int partId, int baseInch, std::string& label) const;
    static int BaseInch(int carId);

    DataNode* front = nullptr;              // definition tree's; may be null
};

// Wheels of one maker ("newWheelListWindow").
class NewWheelListWindow : public NewPartListWindow {
public:
    void ShowWheelsOfMaker(std::uint32_t carItemId, const char* maker, const char* action);
    void ShowWheelsOfMakerId(std::uint32_t carItemId, int makerId, const char* action);
};

// The player's own parts of a type and the hired staff ("newMyPartListWindow").
class NewMyPartListWindow : public NewPartListWindow {
public:
    void ShowOwnedParts(std::uint32_t carItemId, int partType, const char* action);
    void ShowStaff(const char* action);
};

// Paint swatches of the car ("newPaintListWindow"); "paint" is the swatch (a composite).
class NewPaintListWindow : public NewListWindow {
public:
    void Eval(DataNode* node) override;
    void ShowPaints(std::uint32_t carItemId, const char* action);

protected:
    // The swatch in the paint's colour, with the mark on top when given; one reference.
    WidgetDrawable* MakeSwatch(const DataNode* paintData, bool marked) const;

    DataNode* paint = nullptr;
    DataNode* front = nullptr;
};

// The player's own paints of the car ("newMyPaintListWindow").
class NewMyPaintListWindow : public NewPaintListWindow {
public:
    void ShowOwnedPaints(std::uint32_t carItemId, const char* action);
};

// A staff list item id back to staff type and id: drivers are their id, race queens id + 100,
// engineers id + 1000. A negative item id gives type 3.
void DecodeStaffItemId(int itemId, int& staffType, int& staffId);
// The staff list item id of a member; -1 (logged) when the id does not fit its range.
int EncodeStaffItemId(int staffType, int staffId);
