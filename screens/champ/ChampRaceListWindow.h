#pragma once
// ChampRaceListWindow ("champRaceListWindow"): the races of the chosen championship on the
// championship screen, one item per race stamped from "listItem": the course's picture and
// name, its laps for the championship's stage and the current car, the race's cup, and an arrow
// when a series goes on to a further race.
//
//     champRaceListWindow
//         id champRaceList
//         bounds ( x 16, y 120, width 768, height 232 )
//         rows 1  cols 4
//         margin ( x 8, y 8 )  gab ( x 8, y 8 )  zoom ( x 4, y 4 )
//         scrollable false
//         listItem ( champRaceListItem ( ... ) )
//
// Item size: (width - 2 margin.x - (cols - 1) gab.x) / cols by the same in rows; race n sits in
// row n / cols, column n % cols (rows grow downwards when scrollable). Clicking an item sends
// "selectRace C R"; its activation sends "joinChampRace C R"; its name is "test_C_R". The
// selected item grows by zoom. Rows or cols below 1 and an item size not above 0 are refused
// (logged; no items). Main thread only.

#include "screens/champ/ChampItemWidget.h"
#include "ui/ScrollWidgets.h"

#include <vector>

class LabelWidget;

class ChampRaceListItemWidget : public ChampItemWidget {
public:
    ChampRaceListItemWidget() = default;
    void Eval(DataNode* node) override;
    // Anchor activation (Enter on the item) joins the race.
    bool OnAnchorActivated(Widget* anchor) override;

    // Shows race raceIndex of championship index; false (logged, the item left empty) when the
    // course has no data.
    bool SetRace(int index, int raceIndex);
    int GetChampionshipIndex() const { return championship; }
    int GetItemIndex() const override { return race; }
    int GetItemCount() const override;

    LabelWidget* GetTitle() const { return titleItem; }
    LabelWidget* GetLaps() const { return lapItem; }
    Widget* GetCourseImage() const { return courseImageItem; }
    Widget* GetCup(int medal) const { return medal >= 1 && medal <= 3 ? cups[medal - 1] : nullptr; }
    Widget* GetSeriesArrow() const { return seriesArrow; }

private:
    int championship = -1;
    int race = -1;
    LabelWidget* titleItem = nullptr;
    LabelWidget* lapItem = nullptr;
    Widget* courseImageItem = nullptr;
    Widget* cups[3] = {};   // bronze, silver, gold
    Widget* seriesArrow = nullptr;
};

class ChampRaceListWindow : public ScrollWindowWidget {
public:
    ChampRaceListWindow() = default;
    ~ChampRaceListWindow() override;

    const char* GetTypeName() const override { return "champRaceListWindow"; }
    void Eval(DataNode* node) override;
    bool HandleAction(Widget* source, DataNode* action) override;

    // One item per race of the championship (none for -1); the selection is cleared.
    void Rebuild(int championship);
    // Selects race n (-1 none): the new item grows by the zoom, the previous shrinks back.
    void SelectRace(int raceIndex);
    int GetSelectedRace() const { return selected; }
    int GetChampionship() const { return championship; }
    int GetItemCountShown() const { return static_cast<int>(items.size()); }
    ChampRaceListItemWidget* GetItem(int n) const;
    bool IsLayoutValid() const { return itemWidth > 0.0f && itemHeight > 0.0f; }

private:
    void Zoom(int raceIndex, float sign);

    std::vector<ChampRaceListItemWidget*> items;   // children
    DataNode* itemTemplate = nullptr;               // owned copy
    int championship = -1;
    int selected = -1;
    int rows = 1;
    int cols = 1;
    float marginX = 0.0f;
    float marginY = 0.0f;
    float gapX = 0.0f;
    float gapY = 0.0f;
    float zoomX = 0.0f;
    float zoomY = 0.0f;
    bool scrollable = false;
    float itemWidth = 0.0f;
    float itemHeight = 0.0f;
};
