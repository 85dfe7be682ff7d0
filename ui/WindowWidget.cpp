#include "ui/WindowWidget.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "ui/ClassFactory.h"

#include <algorithm>
#include <memory>

WindowWidget::~WindowWidget()
{
    DeleteChildren();
}

void WindowWidget::Eval(DataNode* node)
{
    Widget::Eval(node);
    EvalChildren(node);
}

void WindowWidget::EvalChildren(DataNode* node)
{
    if (!node)
        return;
    for (DataNode* child = node->FirstChild(); child; child = child->Next()) {
        // Attribute keys share the node with child widgets: a name no class is registered
        // under is one of them.
        std::unique_ptr<Widget> widget(CreateWidget(child->NameString()));
        if (!widget)
            continue;
        Widget* added = widget.release();
        AddChild(added, false);
        added->Eval(child);
    }
}

void WindowWidget::DeleteChildren()
{
    // A child's destructor may look for its siblings through the window: unlink first.
    std::vector<Widget*> children;
    children.swap(drawList);
    for (Widget* child : children)
        delete child;
}

void WindowWidget::Draw()
{
    if (!visible)
        return;
    for (Widget* child : drawList) {
        if (child->IsVisible())
            child->Draw();
    }
}

bool WindowWidget::HandleMouse(const InputEvent& event)
{
    for (auto it = drawList.rbegin(); it != drawList.rend(); ++it) {
        if ((*it)->IsVisible() && (*it)->HandleMouse(event))
            return true;
    }
    return false;
}

bool WindowWidget::HandleKeyMessage(const KeyMessage& message)
{
    for (auto it = drawList.rbegin(); it != drawList.rend(); ++it) {
        if ((*it)->IsVisible() && (*it)->HandleKeyMessage(message))
            return true;
    }
    return false;
}

void WindowWidget::AddChild(Widget* child, bool front)
{
    if (!child) {
        LogError("invalid widget is added to window %s.", id.c_str());
        return;
    }
    child->SetParent(this);
    if (front)
        drawList.insert(drawList.begin(), child);
    else
        drawList.push_back(child);
}

Widget* WindowWidget::FindWidget(const std::string& name)
{
    if (Widget* self = Widget::FindWidget(name))
        return self;
    for (Widget* child : drawList) {
        if (Widget* found = child->FindWidget(name))
            return found;
    }
    return nullptr;
}
