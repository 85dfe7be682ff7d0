#pragma once
// What the data editor's tests share: a schema with a field for every kind of row, an attribute
// window hosted in a window that records every action the editor sends up, and helpers that act
// as the widgets do.

#include "core/DataNode.h"
#include "core/DataSchema.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/UiTestSupport.h"
#include "tools/dataeditor/AttributeWindowWidget.h"
#include "tools/dataeditor/DataViews.h"
#include "ui/ClassFactory.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowWidget.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace editor_test {

// Every type the rows know, and a struct with one field per row rule.
inline constexpr const char* kSchema = R"(type
    string string
    number number
    data data
    void void
    bool bool
    color struct ( field ( name r, type number ), field ( name g, type number ), field ( name b, type number ), field ( name a, type number, optional ) )
    small number ( min -5, max 5, int )
    unit number
    kind enum ( choice ( name fast, label Fast ), choice ( name slow, label Slow ) )
    shape variant ( choice ( name box ), choice ( name ball ) )
    texture file ( texture )
    sky dataRef ( path skies )
    noPath dataRef
    listKind list
    Point struct ( field ( name x, type number ), field ( name y, type number ) )
    Table map ( key string, value Point, keyLabel "point name", default ( x 1, y 2 ) )
    Thing
        struct
            field ( name secret, type string, optional, hidden )
            field ( name raw, type number, ui ( string ) )
            field ( name level, type small, optional, ui ( slider ) )
            field ( name tags, type string, optional, repeatable )
            field ( name tint, type color, optional )
            field ( name blob, type data, optional )
            field ( name table, type Table, optional )
            field ( name count, type number, units m )
            field ( name weather, type sky, optional )
            field ( name title, type string, optional )
            field ( name point, type Point, optional )
            field ( name speed, type kind, optional, default slow )
            field ( name flag, type void, optional )
            field ( name image, type texture, optional )
            field ( name items, type listKind, optional )
            field ( name rawList, type string, optional, repeatable, ui ( string ) )
            field ( name on, type bool, optional )
            field ( name notype )
            field ( name body, type shape, optional )
            field ( name ratio, type unit, ui ( slider ) )
            field ( name spot, type Point, optional, ui ( inline ) )
            field ( name locked, type string, readonly )
            field ( name marks, type Point, optional, repeatable, ui ( inline ) )
    Garage
        struct
            field ( name vehicle, type Vehicle, repeatable )
            field ( name places, type Table )
    Vehicle
        class
            name vehicle
            abstract ( default Car )
            field ( name wheel, type number, repeatable )
            field ( name tag, type string, optional )
    Car class ( name car, inherits Vehicle, field ( name seats, type number, default 4 ) )
    Truck class ( name truck, inherits Vehicle, field ( name load, type number, default 10 ) )
    Sealed
        class
            name sealed
            readonly
            abstract ( default SealedA )
    SealedA class ( name a, inherits Sealed )
    SealedB class ( name b, inherits Sealed )
)";

// The fonts the rows use.
inline constexpr const char* kFonts = R"(
default
    file Font/DejaVuSans.ttf
    size 14
attribute_small
    file Font/DejaVuSans.ttf
    size 11
attribute_header
    file Font/DejaVuSans.ttf
    size 16
)";

// A window that keeps the full text of every action that reaches it.
class ActionLog : public WindowWidget {
public:
    bool HandleAction(Widget*, DataNode* action) override
    {
        // The word and its arguments: the first-child chain.
        std::string text = action ? action->NameString() : std::string();
        for (DataNode* arg = action ? action->FirstChild() : nullptr; arg; arg = arg->FirstChild())
            text += " " + arg->NameString();
        actions.push_back(text);
        return true;
    }
    std::vector<std::string> actions;
};

class EditorFixture {
public:
    explicit EditorFixture(const char* folder = "editor")
        : fonts(folder, kFonts)
    {
        RegisterWidgetClasses(map);
        SetWidgetFactoryMap(&map);
        hooks.SetScreen(1024, 768);
        schema.ParseText(kSchema);
        SetSchemaRoot(&schema);
        InitSchema();
        host.Create(0.0f, 0.0f, 1024.0f, 768.0f);
        window = new AttributeWindowWidget();
        host.AddChild(window, false);
        window->Create(0.0f, 0.0f, 400.0f, 600.0f);
    }
    ~EditorFixture()
    {
        host.DeleteChildren();
        ClearSchemaClasses();
        SetSchemaRoot(nullptr);
        SetWidgetFactoryMap(nullptr);
    }

    // The first view of that class (after skip others of it), or null.
    template <class T>
    T* View(int skip = 0) const
    {
        for (DataView* view : window->GetViews()) {
            if (auto* found = dynamic_cast<T*>(view)) {
                if (skip-- == 0)
                    return found;
            }
        }
        return nullptr;
    }
    // The widget's own action, as a click or a choice sends it.
    // The widget's own action as a click or a choice fires it, or the word (an edit's commit).
    static void Fire(Widget* widget, const char* word = nullptr)
    {
        ASSERT_NE(widget, nullptr);
        if (!word) {
            widget->FireAction();
            return;
        }
        DataNode action(word);
        widget->BubbleAction(widget, &action);
    }
    bool Push(DataNode* data, const char* type, const char* title = "edit")
    {
        EditDesc desc;
        desc.data = data;
        desc.typeName = type;
        desc.title = title;
        return window->PushEdit(desc);
    }
    bool Has(const std::string& text) const
    {
        for (const std::string& a : host.actions)
            if (a == text)
                return true;
        return false;
    }

    LogCapture log;
    ui_test::GlRecorder recorder{ui_test::GlRecorder::Mode::Count};
    ui_test::FontResources fonts;
    WidgetFactoryMap map;
    ui_test::UiHooks hooks;
    DataNode schema{"schema"};
    ActionLog host;
    AttributeWindowWidget* window = nullptr;  // owned by host
};

}  // namespace editor_test
