#pragma once
// ClassFactory: maps from a class name to the function that makes a new object of that class.
//
// The UI data names window classes by text and scene switches name scenes by text; these maps
// bind the names to classes. Engine start-up creates the widget factory map (and the material
// factory map); the application adds the game's window classes and scenes at start-up.
// Registration never replaces: a name already present keeps its first creator.
//
//     RegisterClass<LabelWidget>(*GetWidgetFactoryMap(), "label");
//     Widget* w = ClassFactory::Create(*GetWidgetFactoryMap(), "label");   // null when unknown
//
// Main thread only.

#include <functional>
#include <map>
#include <string>
#include <string_view>

template <class Base>
using FactoryMap = std::map<std::string, Base* (*)(), std::less<>>;

namespace ClassFactory {

// A new object of the class registered under name; null for a name not in the map (not logged).
template <class Base>
Base* Create(const FactoryMap<Base>& map, std::string_view name)
{
    auto it = map.find(name);
    return it == map.end() ? nullptr : it->second();
}

// Inserts (name, creator); false when the name was taken (the first creator stays).
template <class Base>
bool Register(FactoryMap<Base>& map, std::string_view name, Base* (*creator)())
{
    return map.emplace(std::string(name), creator).second;
}

}  // namespace ClassFactory

// The creator of a class that is built with its default constructor.
template <class Base, class T>
Base* CreateInstance()
{
    return new T();
}

template <class T, class Base>
bool RegisterClass(FactoryMap<Base>& map, std::string_view name)
{
    return ClassFactory::Register<Base>(map, name, &CreateInstance<Base, T>);
}

class Widget;
using WidgetFactoryMap = FactoryMap<Widget>;

// The widget factory map of the running program: null outside engine start-up and shut-down.
WidgetFactoryMap* GetWidgetFactoryMap();
void SetWidgetFactoryMap(WidgetFactoryMap* map);
// A new widget of the class registered under className in the widget factory map; null when the
// map does not exist or has no such class.
Widget* CreateWidget(std::string_view className);
