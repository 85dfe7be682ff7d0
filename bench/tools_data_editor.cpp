// The data editor's attribute window on a GL table that only counts the calls.
//
// Rebuild: all rows of a struct of 200 number fields made again (label and edit each), the old
// ones deleted at the next update; aim 10 ms. Counter: widgets.
// WheelStep: one wheel step over the rows of 500 fields (each row moves); aim 1 ms.
// PushCourse: the game's course.g opened as "Courses" (the schema's fixup and the map's rows),
// from an empty stack; aim 5 ms.
#include "core/DataNode.h"
#include "core/DataSchema.h"
#include "device/InputEvent.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/UiTestSupport.h"
#include "tools/dataeditor/AttributeWindowWidget.h"
#include "ui/ClassFactory.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowWidget.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// A struct type "Wide" of count number fields f0, f1, ... and a node holding every field.
std::string WideSchema(int count)
{
    std::string text = "type\n    number number\n    Wide\n        struct\n";
    for (int i = 0; i < count; ++i)
        text += "            field ( name f" + std::to_string(i) + ", type number )\n";
    return text;
}

class EditorBench {
public:
    explicit EditorBench(const std::string& schemaText) : fonts("bench_editor")
    {
        RegisterWidgetClasses(widgets);
        SetWidgetFactoryMap(&widgets);
        hooks.SetScreen(1024, 768);
        schema.ParseText(schemaText.c_str());
        SetSchemaRoot(&schema);
        InitSchema();
        host.Create(0.0f, 0.0f, 1024.0f, 768.0f);
        window = new AttributeWindowWidget();
        host.AddChild(window, false);
        window->Create(0.0f, 0.0f, 400.0f, 600.0f);
    }
    ~EditorBench()
    {
        host.DeleteChildren();
        ClearSchemaClasses();
        SetSchemaRoot(nullptr);
        SetWidgetFactoryMap(nullptr);
    }
    bool Push(DataNode* node, const char* type) { return window->OpenEdit(node, type, "bench"); }

    ui_test::GlRecorder counting{ui_test::GlRecorder::Mode::Count};
    ui_test::FontResources fonts;
    WidgetFactoryMap widgets;
    ui_test::UiHooks hooks;
    DataNode schema{"schema"};
    WindowWidget host;
    AttributeWindowWidget* window = nullptr;  // owned by host
};

void Rebuild(benchmark::State& state)
{
    EditorBench bench(WideSchema(200));
    DataNode data("wide");
    if (!bench.Push(&data, "Wide")) {
        state.SkipWithError("no type");
        return;
    }
    for (auto _ : state) {
        bench.window->Rebuild();
        bench.window->Update(0);  // the old rows go
    }
    state.counters["widgets"] = static_cast<double>(bench.window->GetRowWidgets().size());
}
BENCHMARK(Rebuild)->Unit(benchmark::kMillisecond);

void WheelStep(benchmark::State& state)
{
    EditorBench bench(WideSchema(500));
    DataNode data("wide");
    if (!bench.Push(&data, "Wide")) {
        state.SkipWithError("no type");
        return;
    }
    InputEvent wheel;
    wheel.type = InputEvent::kWheel;
    bench.window->ScrollBy(300.0f);  // away from both ends: every step moves the rows
    float direction = 1.0f;
    for (auto _ : state) {
        wheel.wheel = direction;
        direction = -direction;
        bench.window->HandleMouse(wheel);
    }
    state.counters["widgets"] = static_cast<double>(bench.window->GetRowWidgets().size());
}
BENCHMARK(WheelStep)->Unit(benchmark::kMicrosecond);

void PushCourse(benchmark::State& state)
{
    DataNode type("type");
    if (!type.LoadFile(GameSourcePath("/Asset/Data/type.g"))) {
        state.SkipWithError("no schema");
        return;
    }
    EditorBench bench("");
    type.SetName("type");
    bench.schema.AppendChild(type.Clone());
    InitSchema();
    DataNode course("course");
    if (!course.LoadFile(GameSourcePath("/Asset/Data/course.g"))) {
        state.SkipWithError("no course.g");
        return;
    }
    for (auto _ : state) {
        bench.window->ClearEdits();
        if (!bench.Push(&course, "Courses")) {
            state.SkipWithError("no Courses type");
            return;
        }
        bench.window->Update(0);
    }
}
BENCHMARK(PushCourse)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
