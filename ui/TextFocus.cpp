/*
 * Keeps the focused widget as one unowned pointer, which must be reset before that widget is
 * destroyed.
 */
#include "ui/TextFocus.h"

namespace {

Widget* gTextFocus = nullptr;

}  // namespace

Widget* GetTextFocus()
{
    return gTextFocus;
}

void SetTextFocus(Widget* widget)
{
    gTextFocus = widget;
}

bool IsTextFocus(const Widget* widget)
{
    return widget && widget == gTextFocus;
}
