#pragma once
// AttributeWindowWidget: the window of the data editor that shows and edits the attributes of a
// data-tree node ("attributeWindow" in the UI data). Until the editor comes it is a plain window.

#include "ui/WindowWidget.h"

class AttributeWindowWidget : public WindowWidget {
public:
    AttributeWindowWidget() = default;
};
