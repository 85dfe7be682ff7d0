#include "ui/Widget.h"

#include "core/DataNode.h"

namespace {

WidgetDestroyedHook gDestroyedHook = nullptr;
TopLevelActionHook gActionHook = nullptr;

}  // namespace

void SetWidgetHooks(WidgetDestroyedHook destroyed, TopLevelActionHook action)
{
    gDestroyedHook = destroyed;
    gActionHook = action;
}

Widget::~Widget()
{
    if (gDestroyedHook)
        gDestroyedHook(this);
}

void Widget::Eval(DataNode* node)
{
    if (node)
        id = node->GetString("id", "");
}

bool Widget::HandleMouse(const InputEvent&)
{
    return false;
}

bool Widget::HandleKeyMessage(const KeyMessage&)
{
    return false;
}

bool Widget::HandleAction(Widget*, DataNode*)
{
    return false;
}

void Widget::Update(std::uint32_t)
{
}

void Widget::AddChild(Widget*, bool)
{
}

Widget* Widget::FindWidget(const std::string& name)
{
    return !name.empty() && name == id ? this : nullptr;
}

bool Widget::BubbleAction(Widget* source, DataNode* action)
{
    for (Widget* w = this; w; w = w->parent) {
        if (w->HandleAction(source, action))
            return true;
    }
    return gActionHook ? gActionHook(source, action) : false;
}
