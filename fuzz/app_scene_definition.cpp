// UI definitions as the data may hold them: any .g text is read as a scene definition with the
// game's window classes registered and the scene played for a few frames. Nothing may crash,
// hang or read out of bounds; a missing required widget is the program's Error, caught here as
// the client catches it.
#include "app/Registry.h"
#include "core/DataNode.h"
#include "core/Error.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "render/Font.h"
#include "ui/ClassFactory.h"
#include "ui/LabelWidget.h"
#include "ui/ScrollWidgets.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

struct Setup {
    Setup()
    {
        RegisterClass<LabelWidget>(widgets, "label");
        RegisterClass<WindowWidget>(widgets, "window");
        RegisterClass<ScrollWindowWidget>(widgets, "scrollWindow");
        SetWidgetFactoryMap(&widgets);
        SetSceneManager(&manager);
        RegisterGameClasses(manager);
    }
    // The fonts the definitions named are made once and shared; they go with the run, as the
    // client's shut-down lets them go.
    ~Setup() { ShutdownFonts(); }
    WidgetFactoryMap widgets;
    SceneManager manager;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Setup setup;
    DataNode root("fuzz");
    root.ParseBuffer(reinterpret_cast<const char*>(data), size);
    setup.manager.BuildIdRegistry(&root);
    WindowManager* windows = setup.manager.GetWindowManager();
    for (DataNode* definition = root.FirstChild(); definition; definition = definition->Next()) {
        Scene* scene = new Scene();
        try {
            scene->Load(definition, windows);
        } catch (const Error&) {
        }
        for (std::uint32_t now : {1u, 17u, 33u, 1500u, 1501u, 90000u})
            scene->Update(now);
        scene->Release();
        windows->Clear();
    }
    setup.manager.BuildIdRegistry(nullptr);
    return 0;
}
