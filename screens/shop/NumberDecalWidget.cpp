/*
 * Keeps one decimal digit and steps it with two buttons, pressed by a click or by a vertical key
 * step. A step redraws the figure before it bubbles "updateNumber", so a handler above already
 * reads the new value through GetValue. Evaluating the definition puts the digit back to 0 and
 * leaves the figure as the definition draws it.
 */
#include "screens/shop/NumberDecalWidget.h"

#include "core/DataNode.h"
#include "ui/ButtonWidget.h"
#include "ui/WidgetData.h"
#include "ui/WidgetDrawable.h"

#include <cstdio>
#include <cstring>

void NumberDecalWidget::Eval(DataNode* node)
{
    WindowWidget::Eval(node);
    RequireChild("upBtn", upBtn);
    RequireChild("numberBtn", numberBtn);
    RequireChild("downBtn", downBtn);
    value = 0;
    RefreshButtons();
}

bool NumberDecalWidget::OnStateChanged(int oldState)
{
    const bool result = WindowWidget::OnStateChanged(oldState);
    RefreshButtons();
    return result;
}

void NumberDecalWidget::RefreshButtons()
{
    // Both pointers are null until Eval has found the buttons, and a state change may come
    // earlier.
    if (upBtn && downBtn) {
        upBtn->SetVisible(GetState() != kStateNormal);
        downBtn->SetVisible(GetState() != kStateNormal);
    }
}

bool NumberDecalWidget::HandleAnchorMove(int /*columnStep*/, int rowStep)
{
    if (rowStep < 0) {
        upBtn->Click();
        return true;
    }
    if (rowStep > 0) {
        downBtn->Click();
        return true;
    }
    return false;
}

bool NumberDecalWidget::HandleAction(Widget* source, DataNode* /*action*/)
{
    if (!source || (source != upBtn && source != downBtn))
        return false;
    // Wraps at both ends: 9 up gives 20 % 10 = 0, 0 down gives 9 % 10 = 9. Without the + 10 the
    // step down from 0 would give -1.
    value = source == upBtn ? (value + 1 + 10) % 10 : (value - 1 + 10) % 10;
    RefreshImage();
    if (GetParent()) {
        DataNode update("updateNumber");
        BubbleAction(this, &update);
    }
    return true;
}

void NumberDecalWidget::RefreshImage()
{
    char text[64];
    std::snprintf(text, sizeof text, "image ref bigYellow%d", value);
    DataNode node("__none__");
    if (!node.ParseBuffer(text, std::strlen(text)))
        return;
    if (WidgetDrawable* image = CreateDrawable(&node)) {
        numberBtn->SetBackground(image);
        image->Release();
    }
}
