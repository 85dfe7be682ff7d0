#pragma once
// PriceWidget: a price in the game's two currencies, money and cash, each an icon followed by the
// amount with its thousands grouped. A negative amount counts as "no price" and hides its pair
// unless the definition always shows it (then it reads "-1,234"):
//
//     price
//         bounds ( x 0  y 0  width 200  height 20 )
//         moneyImage moneyIcon  cashImage cashIcon       // ids of image definitions
//         align right                                    // "left" (default), "center"
//         showMoneyAlways
//         staticText ( font default  color "#FFFFFFFF" )
//
//     price->SetMoney(1234567);    // "1,234,567" after the money icon
//     price->SetCash(-1);          // no cash pair
//
// Main thread only.

#include "ui/LabelWidget.h"

class TextDrawable;
class WidgetDrawable;

class PriceWidget : public LabelWidget {
public:
    PriceWidget();
    ~PriceWidget() override;

    // The widget's attributes (not the label's), the images, "align", the "always" flags and the
    // texts' "staticText".
    void Eval(DataNode* node) override;
    void DrawContent() override;
    void Layout() override;

    void SetMoney(int amount);
    void SetCash(int amount);
    int GetMoney() const { return money; }
    int GetCash() const { return cash; }
    bool IsMoneyShown() const { return moneyShown; }
    bool IsCashShown() const { return cashShown; }
    const TextDrawable* GetMoneyText() const { return moneyText; }
    const TextDrawable* GetCashText() const { return cashText; }
    // The rectangles of the last Layout: money image, money text, cash image, cash text.
    const Rect& GetRect(int n) const { return rects[n]; }

private:
    WidgetDrawable* moneyImage = nullptr;  // one reference each; may be null
    WidgetDrawable* cashImage = nullptr;
    TextDrawable* moneyText = nullptr;     // one reference each
    TextDrawable* cashText = nullptr;
    int priceAlign = kAlignLeft;
    bool showMoneyAlways = false;
    bool showCashAlways = false;
    int money = 0;
    int cash = 0;
    bool moneyShown = false;
    bool cashShown = false;
    Rect rects[4];
};
