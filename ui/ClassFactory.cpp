#include "ui/ClassFactory.h"

#include "ui/Widget.h"

namespace {

WidgetFactoryMap* gWidgetFactoryMap = nullptr;

}  // namespace

WidgetFactoryMap* GetWidgetFactoryMap()
{
    return gWidgetFactoryMap;
}

void SetWidgetFactoryMap(WidgetFactoryMap* map)
{
    gWidgetFactoryMap = map;
}

Widget* CreateWidget(std::string_view className)
{
    return gWidgetFactoryMap ? ClassFactory::Create(*gWidgetFactoryMap, className) : nullptr;
}
