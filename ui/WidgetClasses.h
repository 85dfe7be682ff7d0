#pragma once
// The widget toolkit's own classes under the names the UI data uses. Engine start-up registers
// them once, in this order, before the application adds the game's window classes:
//
//     RegisterWidgetClasses(*GetWidgetFactoryMap());
//
// A name already in the map keeps its first class.

#include "ui/ClassFactory.h"

#include <string>
#include <vector>

void RegisterWidgetClasses(WidgetFactoryMap& map);
// The names RegisterWidgetClasses registers, in its order.
std::vector<std::string> GetWidgetClassNames();
