/*
 * Ties the names used in UI data to functions that create the matching widgets. One constant table
 * holds the pairs; RegisterWidgetClasses copies them into the factory map it is given, and
 * GetWidgetClassNames lists the names from the same table. Neither keeps state, so the table is
 * the one place to change when a class is added.
 */
#include "ui/WidgetClasses.h"

#include "ui/ButtonWidget.h"
#include "ui/CardWidget.h"
#include "ui/CheckWidget.h"
#include "ui/ColorPicker.h"
#include "ui/ComboWidget.h"
#include "ui/DynamicWindowWidget.h"
#include "ui/EditWidget.h"
#include "ui/EffectWidget.h"
#include "ui/EnvironmentWidget.h"
#include "ui/GaugeWidgets.h"
#include "ui/GridWindow.h"
#include "ui/ImageTextWidget.h"
#include "ui/LabelWidget.h"
#include "ui/ListWidget.h"
#include "ui/NumberSlider.h"
#include "ui/ProgressWidget.h"
#include "ui/ScrollWidgets.h"
#include "ui/SpinWidget.h"
#include "ui/SplitWindowWidget.h"
#include "ui/TabbedWindowWidget.h"
#include "ui/ToggleWidget.h"
#include "ui/WListWidget.h"
#include "ui/WindowWidget.h"

namespace {

// The function pointer returns the base type, so creators of different widget classes fit in one
// array.
struct WidgetClassRow {
    const char* name;
    Widget* (*create)();
};

// The toolkit's table, in its order; the classes still to come have their places marked.
const WidgetClassRow kWidgetClasses[] = {
    {"button", &CreateInstance<Widget, ButtonWidget>},
    {"check", &CreateInstance<Widget, CheckWidget>},
    {"colorPicker", &CreateInstance<Widget, ColorPicker>},
    {"colorSwatch", &CreateInstance<Widget, ColorSwatch>},
    {"combo", &CreateInstance<Widget, ComboWidget>},
    {"dynamicWindow", &CreateInstance<Widget, DynamicWindowWidget>},
    {"edit", &CreateInstance<Widget, EditWidget>},
    {"effect", &CreateInstance<Widget, EffectWidget>},
    {"environment", &CreateInstance<Widget, EnvironmentWidget>},
    {"gauge", &CreateInstance<Widget, GaugeWidget>},
    {"gauge2", &CreateInstance<Widget, Gauge2Widget>},
    {"imageText", &CreateInstance<Widget, ImageTextWidget>},
    {"imageTime", &CreateInstance<Widget, ImageTimeWidget>},
    {"label", &CreateInstance<Widget, LabelWidget>},
    {"list", &CreateInstance<Widget, ListWidget>},
    {"numberSlider", &CreateInstance<Widget, NumberSlider>},
    {"progress", &CreateInstance<Widget, ProgressWidget>},
    {"scroll", &CreateInstance<Widget, ScrollBarWidget>},
    {"scrollWindow", &CreateInstance<Widget, ScrollWindowWidget>},
    {"scrub", &CreateInstance<Widget, ScrubWidget>},
    {"toggle", &CreateInstance<Widget, ToggleWidget>},
    {"window", &CreateInstance<Widget, WindowWidget>},
    {"tabbedWindow", &CreateInstance<Widget, TabbedWindowWidget>},
    {"splitWindow", &CreateInstance<Widget, SplitWindowWidget>},
    {"gridWindow", &CreateInstance<Widget, GridWindow>},
    {"spin", &CreateInstance<Widget, SpinWidget>},
    {"wlist", &CreateInstance<Widget, WListWidget>},
    {"card", &CreateInstance<Widget, CardWidget>},
};

}  // namespace

// Rows go in from top to bottom. Since the first class under a name stays, the order of calls
// matters: whatever was put into the map before this call wins over a row here.
void RegisterWidgetClasses(WidgetFactoryMap& map)
{
    for (const WidgetClassRow& row : kWidgetClasses)
        ClassFactory::Register(map, row.name, row.create);
}

// Reads the table and not a map, so it works before registration and does not tell which class a
// map really holds under a name. The strings are copies that belong to the caller.
std::vector<std::string> GetWidgetClassNames()
{
    std::vector<std::string> names;
    for (const WidgetClassRow& row : kWidgetClasses)
        names.push_back(row.name);
    return names;
}
