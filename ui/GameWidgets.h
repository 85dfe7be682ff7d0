#pragma once
// The toolkit's game widgets that the application registers beside its own window classes:
// the popup menu window ("popupMenuWindow") and the price widget ("price"). Each is a complete,
// empty widget that the window manager loads from its definition.

#include "ui/LabelWidget.h"
#include "ui/WindowWidget.h"

class PopupMenuWindow : public WindowWidget {
public:
    PopupMenuWindow() = default;
};

// Shows a price in its two currencies, cash and money.
class PriceWidget : public WindowWidget {
public:
    PriceWidget() = default;

    void SetPrice(int newCash, int newMoney)
    {
        cash = newCash;
        money = newMoney;
    }
    int GetCash() const { return cash; }
    int GetMoney() const { return money; }

private:
    int cash = 0;
    int money = 0;
};
