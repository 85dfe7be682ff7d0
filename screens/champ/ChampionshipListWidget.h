#pragma once
// ChampionshipListWidget ("championshipListWidget"): the championship screen's paged grid of
// championships. Its items are stamped from "listItem" and laid out row by row, left to right,
// as many as fit the widget less its margins; that count is the page size. A page lists the
// championships whose required licence has its class switch on (SetClassFilter), in index
// order; an item shows the title, the licence card and the cup of the championship's medal.
//
//     championshipListWidget
//         id championshipList
//         bounds ( x 16, y 400, width 380, height 216 )
//         itemType championship
//         size ( x 180, y 64 )
//         margin ( left 8, right 8, top 8, bottom 8, rowGab 4, columnGab 4 )
//         selectAction ( selectChampionship )
//         listItem ( championshipListItem ( ... label ( id titleItem ) card ( id classCard ) ... ) )
//
// A click on an item selects it and sends selectAction. An "itemType" other than
// "championship" and sizes not above 0 are refused (logged) and make no items. Main thread only.

#include "screens/champ/ChampItemWidget.h"

#include <vector>

class CardWidget;
class LabelWidget;

class ChampionshipListItemWidget : public ChampItemWidget {
public:
    ChampionshipListItemWidget() = default;
    void Eval(DataNode* node) override;

    // Shows championship index (-1: an empty item).
    void SetItem(int index);
    int GetItemIndex() const override { return championship; }
    // The championships whose class switch is on.
    int GetItemCount() const override;

    LabelWidget* GetTitle() const { return titleItem; }
    Widget* GetCup(int medal) const { return medal >= 1 && medal <= 3 ? cups[medal - 1] : nullptr; }
    Widget* GetClassCard() const;

private:
    int championship = -1;
    LabelWidget* titleItem = nullptr;
    CardWidget* classCard = nullptr;
    Widget* cups[3] = {};   // bronze, silver, gold
};

class ChampionshipListWidget : public WindowWidget {
public:
    ChampionshipListWidget() = default;
    ~ChampionshipListWidget() override;

    void Eval(DataNode* node) override;
    // An item's click: selects it, then selectAction.
    bool HandleAction(Widget* source, DataNode* action) override;

    // Fills the items from the current page (clamped to the last page).
    void RebuildPage();
    void NextPage();
    void PreviousPage();
    // Selects a championship and turns to its page; -1 deselects.
    void SelectChampionship(int index);
    int GetSelectedChampionship() const { return selected; }
    int GetPage() const { return page; }
    int GetPageSize() const { return static_cast<int>(items.size()); }
    // The number of pages of listed championships (at least 1).
    int GetPageCount() const;
    ChampionshipListItemWidget* GetItem(int n) const;
    // The championships the class switches list, in index order.
    static std::vector<int> ListedChampionships();

private:
    void Layout(DataNode* templ);

    std::vector<ChampionshipListItemWidget*> items;   // children
    DataNode* selectAction = nullptr;                  // owned copy
    int page = 0;
    int selected = -1;
    float sizeX = 0.0f;
    float sizeY = 0.0f;
    float marginLeft = 0.0f;
    float marginRight = 0.0f;
    float marginTop = 0.0f;
    float marginBottom = 0.0f;
    float rowGap = 0.0f;
    float columnGap = 0.0f;
};
