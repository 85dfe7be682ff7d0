/*
 * Draws up to two amounts in one row, each an image followed by grouped digits. Eval loads images,
 * alignment and text style, then sets both stored amounts again so that they take up the new
 * flags. Each setter decides whether its pair is shown, rewrites the text and calls Layout, which
 * stores four rectangles. DrawContent uses those rectangles as they are, so a change of size, text
 * or image needs a new Layout first.
 */
#include "ui/PriceWidget.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "core/Text.h"
#include "ui/ButtonWidget.h"
#include "ui/ImageDrawable.h"
#include "ui/TextDrawable.h"
#include "ui/WidgetData.h"
#include "ui/WidgetDrawable.h"

#include <cmath>

namespace {

// The natural width over height of an image drawable; 0 for anything else.
float ImageAspect(WidgetDrawable* drawable)
{
    if (!drawable || drawable->GetKind() != WidgetDrawable::kImage)
        return 0.0f;
    auto* image = static_cast<ImageDrawable*>(drawable);
    // Signs are dropped, so a negative size still gives a positive ratio: 32 by -16 gives 2. A
    // height of zero gives 0 instead of a division.
    const float h = std::fabs(image->GetHeight());
    return h > 0.0f ? std::fabs(image->GetWidth()) / h : 0.0f;
}

void ShowAmount(TextDrawable* text, bool shown, int amount)
{
    char16_t buffer[32];
    if (shown)
        FormatThousands(buffer, 32, amount);
    else
        buffer[0] = 0;
    text->SetText(buffer);
}

}  // namespace

PriceWidget::PriceWidget() : moneyText(new TextDrawable()), cashText(new TextDrawable()) {}

PriceWidget::~PriceWidget()
{
    SafeRelease(moneyImage);
    SafeRelease(cashImage);
    SafeRelease(moneyText);
    SafeRelease(cashText);
}

void PriceWidget::Eval(DataNode* node)
{
    Widget::Eval(node);
    if (!node)
        return;
    // Eval may run again, so the earlier images are given up before new ones replace the pointers.
    SafeRelease(moneyImage);
    SafeRelease(cashImage);
    moneyImage = ButtonWidget::LoadButtonImage(node, "moneyImage", GetName());
    cashImage = ButtonWidget::LoadButtonImage(node, "cashImage", GetName());
    priceAlign = ParseAlign(GetWidgetAttributeText(node, "align", "left"));
    showMoneyAlways = GetWidgetAttribute(node, "showMoneyAlways") != nullptr;
    showCashAlways = GetWidgetAttribute(node, "showCashAlways") != nullptr;
    if (DataNode* text = GetWidgetAttribute(node, "staticText")) {
        moneyText->Eval(text);
        cashText->Eval(text);
    } else {
        LogWarning("PriceWidget(%s): no staticText", GetName());
    }
    SetMoney(money);
    SetCash(cash);
}

void PriceWidget::SetMoney(int amount)
{
    money = amount;
    moneyShown = showMoneyAlways || amount >= 0;
    ShowAmount(moneyText, moneyShown, amount);
    Layout();
}

void PriceWidget::SetCash(int amount)
{
    cash = amount;
    cashShown = showCashAlways || amount >= 0;
    ShowAmount(cashText, cashShown, amount);
    Layout();
}

// For height 20, square images and texts 30 wide, an image takes 18 and a text 31, so the money
// pair with its space takes 50 and the cash pair with the gap 52. Aligned right in a width of 200,
// x starts at 98, the money text runs from 117 to 148, the cash image starts at 150 and the cash
// text ends at 200.
void PriceWidget::Layout()
{
    const float h = GetHeight();
    float size[2];
    float moneyImageWidth = 0.0f, moneyTextWidth = 0.0f, moneyTotal = 0.0f;
    if (moneyShown) {
        moneyImageWidth = 0.9f * h * ImageAspect(moneyImage);
        moneyText->Measure(size);
        moneyTextWidth = size[0] + 1.0f;
        moneyTotal = moneyImageWidth + moneyTextWidth + 1.0f;
    }
    float cashImageWidth = 0.0f, cashTextWidth = 0.0f, cashTotal = 0.0f;
    const float gap = moneyShown && cashShown ? 2.0f : 0.0f;
    if (cashShown) {
        cashImageWidth = 0.9f * h * ImageAspect(cashImage);
        cashText->Measure(size);
        cashTextWidth = size[0] + 1.0f;
        cashTotal = cashImageWidth + cashTextWidth + 1.0f + gap;
    }
    const float total = moneyTotal + cashTotal;
    float x = 0.0f;
    if (priceAlign == kAlignCenter)
        x = (GetWidth() - total) * 0.5f;
    else if (priceAlign == kAlignRight)
        x = GetWidth() - total;
    const float imageY0 = 0.05f * h, imageY1 = 0.95f * h;
    rects[0] = Rect(x, imageY0, x + moneyImageWidth, imageY1);
    x += moneyImageWidth + (moneyShown ? 1.0f : 0.0f);
    rects[1] = Rect(x, 0.0f, x + moneyTextWidth, h);
    x += moneyTextWidth + gap;
    rects[2] = Rect(x, imageY0, x + cashImageWidth, imageY1);
    x += cashImageWidth + 1.0f;
    rects[3] = Rect(x, 0.0f, x + cashTextWidth, h);
}

void PriceWidget::DrawContent()
{
    if (moneyShown) {
        // A missing image has width 0 in Layout, so the text moves up into its place.
        if (moneyImage)
            moneyImage->Draw(rects[0]);
        moneyText->Draw(rects[1]);
    }
    if (cashShown) {
        if (cashImage)
            cashImage->Draw(rects[2]);
        cashText->Draw(rects[3]);
    }
}
