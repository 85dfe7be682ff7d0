#pragma once
// CardWidget: a widget that shows one of several named pictures as its background ("card").
//
//     card
//         id lightCard
//         bounds ( x 4  y 4  width 16  height 16 )
//         cardDef ( off lampOff  on lampOn  broken lampBroken )   // image definition ids
//
//     card->ShowCard("on");
//
// A name whose image definition is missing keeps its place with no picture: showing it clears
// the background. Main thread only.

#include "ui/Widget.h"

#include <map>
#include <string>

class CardWidget : public Widget {
public:
    CardWidget() = default;
    ~CardWidget() override;

    // The widget's attributes, then one card per child of "cardDef" (except "id").
    void Eval(DataNode* node) override;
    bool OnStateChanged(int) override { return true; }
    // The card's picture becomes the background; an unknown name changes nothing.
    void ShowCard(const char* name);
    bool HasCard(const char* name) const { return cards.count(name ? name : "") != 0; }
    int GetCardCount() const { return static_cast<int>(cards.size()); }

private:
    std::map<std::string, WidgetDrawable*> cards;   // one reference each; may be null
};
