#include "ui/CardWidget.h"

#include "core/DataNode.h"
#include "ui/ButtonWidget.h"
#include "ui/WidgetData.h"
#include "ui/WidgetDrawable.h"

#include <cstring>

CardWidget::~CardWidget()
{
    for (auto& card : cards) {
        if (card.second)
            card.second->Release();
    }
}

void CardWidget::Eval(DataNode* node)
{
    Widget::Eval(node);
    DataNode* def = node ? GetWidgetAttribute(node, "cardDef") : nullptr;
    if (!def)
        return;
    for (DataNode* child = def->FirstChild(); child; child = child->Next()) {
        if (std::strcmp(child->Name(), "id") == 0)
            continue;
        WidgetDrawable* drawable = ButtonWidget::LoadButtonImage(def, child->Name(), id.c_str());
        WidgetDrawable*& slot = cards[child->Name()];
        if (slot)
            slot->Release();
        slot = drawable;
    }
}

void CardWidget::ShowCard(const char* name)
{
    auto found = cards.find(name ? name : "");
    if (found != cards.end())
        SetBackground(found->second);
}
