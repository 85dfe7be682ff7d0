#include "ui/WidgetClasses.h"

#include "ui/AttributeWindowWidget.h"
#include "ui/ButtonWidget.h"
#include "ui/CardWidget.h"
#include "ui/EditWidget.h"
#include "ui/LabelWidget.h"
#include "ui/ListWidget.h"
#include "ui/ScrollWidgets.h"
#include "ui/WindowWidget.h"

namespace {

struct WidgetClassRow {
    const char* name;
    Widget* (*create)();
};

// The toolkit's table, in its order; the classes still to come have their places marked.
const WidgetClassRow kWidgetClasses[] = {
    {"attributeWindow", &CreateInstance<Widget, AttributeWindowWidget>},
    {"button", &CreateInstance<Widget, ButtonWidget>},
    // "check", "colorPicker", "colorSwatch", "combo", "dynamicWindow"
    {"edit", &CreateInstance<Widget, EditWidget>},
    // "effect", "environment", "gauge", "gauge2", "imageText", "imageTime"
    {"label", &CreateInstance<Widget, LabelWidget>},
    {"list", &CreateInstance<Widget, ListWidget>},
    // "numberSlider", "progress"
    {"scroll", &CreateInstance<Widget, ScrollBarWidget>},
    {"scrollWindow", &CreateInstance<Widget, ScrollWindowWidget>},
    // "scrub", "toggle"
    {"window", &CreateInstance<Widget, WindowWidget>},
    // "tabbedWindow", "splitWindow", "gridWindow", "spin", "wlist"
    {"card", &CreateInstance<Widget, CardWidget>},
};

}  // namespace

void RegisterWidgetClasses(WidgetFactoryMap& map)
{
    for (const WidgetClassRow& row : kWidgetClasses)
        ClassFactory::Register(map, row.name, row.create);
}

std::vector<std::string> GetWidgetClassNames()
{
    std::vector<std::string> names;
    for (const WidgetClassRow& row : kWidgetClasses)
        names.push_back(row.name);
    return names;
}
