#include "ui/LabelWidget.h"

#include "core/DataNode.h"

void LabelWidget::Eval(DataNode* node)
{
    Widget::Eval(node);
    if (node) {
        if (const char* value = node->GetString("text", nullptr))
            text = Utf8ToUtf16(value);
    }
}
