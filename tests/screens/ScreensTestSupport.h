#pragma once
// What the screens' tests share: the game's own UI definitions and English texts, the widget
// classes and the two screens registered, the real default bindings with a test keyboard, and a
// game session; a window is made from its definition in "ui.g" as the scenes make it.

#include "core/ConfigValue.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/OptionCatalogue.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "game/session/GameSession.h"
#include "net/Network.h"
#include "screens/CustomMusicWindow.h"
#include "screens/OptionWindow.h"
#include "tests/support/ControlsTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ClassFactory.h"
#include "ui/WidgetClasses.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace screens_test {

namespace fs = std::filesystem;

inline std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Run from the test's work directory: "Resource" holds the real default bindings, the fonts,
// the English texts and the chat macros' defaults.
class ScreenScope : public controls_test::ControlsScope {
public:
    ScreenScope()
    {
        fs::copy_file(GameSourcePath("/Asset/Data/racingConfig.g"), "Resource/Data/racingConfig.g",
                      fs::copy_options::overwrite_existing);
        fs::create_directories("Resource/Data/string");
        fs::copy_file(GameSourcePath("/Asset/Data/string/english.g"), "Resource/Data/string/english.g",
                      fs::copy_options::overwrite_existing);
        fs::copy_file(GameSourcePath("/Asset/Data/macro.g"), "Resource/Data/macro.g",
                      fs::copy_options::overwrite_existing);
        devices.push_back(&joystick);
        fonts = std::make_unique<ui_test::FontResources>(".");
        ClearStringTable();
        EXPECT_TRUE(LoadStringTable("Data/string/english.g"));
        EXPECT_TRUE(LoadInputConfig());
        RegisterWidgetClasses(map);
        ClassFactory::Register(map, "optionWindow", &CreateInstance<Widget, OptionWindow>);
        ClassFactory::Register(map, "customMusicWindow", &CreateInstance<Widget, CustomMusicWindow>);
        SetWidgetFactoryMap(&map);
        hooks.SetScreen(1024, 768);
        uiText = ReadText(GameSourcePath("/Asset/Data/ui.g"));
        hooks.Load(uiText, "client");
        CreateGameSession(nullptr, 0);
        GetGameSession()->LoadChatMacros();
        RegisterUserOptions();
        RegisterGraphicsOptions();
    }
    ~ScreenScope() override
    {
        hooks.GetWindowManager()->Clear();
        ShutdownInput();
        devices.pop_back();
        DestroyNetwork();
        DestroyGameSession();
        SetWidgetFactoryMap(nullptr);
        ClearStringTable();
        fonts.reset();
    }

    // A top-level window of the class made from the definition of that id, as a scene makes it.
    template <class T>
    T* MakeWindow(const char* className, const char* id)
    {
        DataNode* definition = hooks.GetById(className, id);
        EXPECT_NE(definition, nullptr) << id;
        if (!definition)
            return nullptr;
        auto* window = new T();
        if (!hooks.GetWindowManager()->LoadTopLevelWindow(definition, window))
            return nullptr;
        return window;
    }

    controls_test::TestDevice joystick{kDeviceKindJoystick, u"Stick"};
    LogCapture log;
    std::unique_ptr<ui_test::FontResources> fonts;
    WidgetFactoryMap map;
    ui_test::UiHooks hooks;
    std::string uiText;
};

}  // namespace screens_test
