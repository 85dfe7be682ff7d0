#pragma once
// NewPartSelectionWindow: the management panel of the garage window ("newPartSelectionWin",
// brought out by "manageCar"). A vertical selector of categories ("partList", a maker list of
// the part kind: the car's part types, paint, staff) chooses what the lists below show: the
// shown car's owned parts of a type ("myPartListWin"), its paints ("myPaintListWin", type 21) or
// the hired staff (category 45). Its actions:
//
//     prevPart / nextPart             the selector moves
//     selectPart T / focusPart T      the owned items of part type T (focus also moves the keys)
//     selectStaff / focusStaff        the hired staff
//     installPart ID                  remembered, passed on to the garage window
//     installStaff LISTID             staff type and id decoded, passed on to the garage window
//     removeDecal                     the car's decal slots in the preview, to pick one to remove
//
// Refreshing dispatches "wait" before and "continue" after; the lists send "setPart" or
// "setStaff" with their selected item, which the garage window shows. Main thread only.

#include "car/PartTypes.h"
#include "net/RecordKinds.h"
#include "ui/WindowWidget.h"

#include <cstdint>

class GarageHost;
class MakerListWidget;
class NewMyPaintListWindow;
class NewMyPartListWindow;
class PreviewWidget;

class NewPartSelectionWindow : public WindowWidget {
public:
    static constexpr int kStaffCategory = kPartTypeCount;   // the staff, after the part types
    static constexpr int kNoStaff = kStaffTypeCount;   // a part category, no staff

    NewPartSelectionWindow() = default;

    void Eval(DataNode* node) override;
    bool HandleAction(Widget* source, DataNode* action) override;
    void SetVisible(bool shown) override;

    // The scene found at Eval, or another (a tool, a test).
    void SetHost(GarageHost* garageHost) { host = garageHost; }
    void SetPreview(PreviewWidget* widget) { preview = widget; }
    // Fills the lists for the category again (refreshCategories: the selector fires its selected
    // button first; focus: the lists are shown as windows, their keyboard anchors reset).
    void Refresh(bool refreshCategories, bool focus);
    // The decal at that slot of the shown car goes; the car is shown again with its decal slots.
    void RemoveDecal(int slot);

    // What the garage window reads and writes.
    int category = kStaffCategory;   // part type 0..44; 21 paint; 45 staff
    int staffType = kNoStaff;        // 0 race queen, 1 driver, 2 engineer; 3 a part category
    int selection = 0;               // the part, paint or staff id chosen last
    std::uint32_t carItemId = 0;     // the owned car whose parts are listed

    MakerListWidget* GetPartList() const { return partList; }
    NewMyPartListWindow* GetMyPartList() const { return myPartList; }
    NewMyPaintListWindow* GetMyPaintList() const { return myPaintList; }

private:
    // The actions, by the UI definition's words.
    bool DoPrevPart(Widget* source, DataNode* action);
    bool DoNextPart(Widget* source, DataNode* action);
    bool DoSelectPart(Widget* source, DataNode* action);
    bool DoSelectStaff(Widget* source, DataNode* action);
    bool DoInstallPart(Widget* source, DataNode* action);
    bool DoInstallStaff(Widget* source, DataNode* action);
    bool DoRemoveDecal(Widget* source, DataNode* action);

    void ShowDecalSlots();
    bool IsFromOwnLists(const Widget* source) const;
    void Dispatch(const char* text);

    GarageHost* host = nullptr;
    PreviewWidget* preview = nullptr;         // not owned
    MakerListWidget* partList = nullptr;
    NewMyPartListWindow* myPartList = nullptr;
    NewMyPaintListWindow* myPaintList = nullptr;
};
