#pragma once
// ShopWindowTest: what the tests of the shop windows and lists share on the GL test device. Once a
// suite, the run directory's ID catalogue (with a few items of the test's own when it has some),
// its data, the English texts, the fonts and the game's garage rules; a test, the toolkit's widget
// classes with the window's own, the game's "ui.g" and a game session:
//
//     class PartShopWindowTest : public screens_test::ShopWindowTest {
//     protected:
//         static void SetUpTestSuite() { LoadShopData("zeroBooster.g", "rocket\n    9 zeroShot\n"); }
//         static void TearDownTestSuite() { UnloadShopData(); }
//         void SetUp() override
//         {
//             LoadShopUi({{"newPartShopWindow", &CreateInstance<Widget, NewPartShopWindow>}});
//             StartOfflinePlayer(100000, 100, {kCarItem});
//             shop = LoadWindow<NewPartShopWindow>("newPartShopWindow", "newPartShopWin");
//         }
//         void TearDown() override { UnloadShopUi(); }
//     };
//
// ShopServerTest adds the protocol test server (a real process with its sample accounts) and the
// network pumped while waiting for it.

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "game/CarStats.h"
#include "game/session/GameSession.h"
#include "net/Network.h"
#include "game/session/SessionListeners.h"
#include "render/Font.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/screens/ScreensTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestServer.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ClassFactory.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace screens_test {

// The sample car of the run directory's data.
constexpr std::uint32_t kShopSampleCar = 101;

class ShopWindowTest : public render_test::GlTest {
protected:
    // Once a suite. extraFile, when given, is written with extraCatalogue (ID catalogue text) in the
    // work directory and loaded after the game's catalogue; it is removed by UnloadShopData.
    static void LoadShopData(const char* extraFile = nullptr, const std::string& extraCatalogue = {})
    {
        GlTest::SetUpTestSuite();
        CreateResourceManager(GameRunPath("/Resource"));
        IdCatalog::Clear();
        ASSERT_TRUE(IdCatalog::Load("Data/id.g"));
        if (extraFile) {
            extraCatalogueFile = extraFile;
            std::ofstream(extraFile, std::ios::trunc) << extraCatalogue;
            ASSERT_TRUE(IdCatalog::Load((std::filesystem::current_path() / extraFile).c_str()));
        }
        CreateDataRoot(GameRunPath("/Resource/Data"));
        ASSERT_TRUE(LoadStringTable("Data/string/english.g"));
        InitFonts();
    }
    static void UnloadShopData()
    {
        if (!extraCatalogueFile.empty())
            std::filesystem::remove(extraCatalogueFile);
        extraCatalogueFile.clear();
        ClearCarStats();
        ShutdownFonts();
        ClearStringTable();
        DestroyDataRoot();
        IdCatalog::Clear();
        GlTest::TearDownTestSuite();
    }
    // Appends the nodes of text (data tree text) to parent.
    static void Graft(DataNode* parent, const std::string& text)
    {
        ASSERT_NE(parent, nullptr);
        DataNode parsed("__none__");
        ASSERT_TRUE(parsed.ParseBuffer(text.c_str(), text.size()));
        while (DataNode* child = parsed.FirstChild())
            parent->AppendChild(parsed.RemoveChild(child));
    }

    using WidgetClass = std::pair<const char*, Widget* (*)()>;

    // A test: the toolkit's widget classes and classes, the game's "ui.g" (or the definitions of
    // the text definition, a "client" tree) on a 1024 x 768 screen, a game session.
    void LoadShopUi(std::initializer_list<WidgetClass> classes, const char* definition = nullptr)
    {
        GlTest::SetUp();
        RegisterWidgetClasses(map);
        for (const WidgetClass& widgetClass : classes)
            ClassFactory::Register(map, widgetClass.first, widgetClass.second);
        SetWidgetFactoryMap(&map);
        hooks.SetScreen(1024, 768);
        uiText = definition ? definition : ReadText(GameSourcePath("/Asset/Data/ui.g"));
        hooks.Load(uiText, "client");
        CreateGameSession(nullptr, 0);
        session = GetGameSession();
    }
    void UnloadShopUi()
    {
        hooks.GetWindowManager()->Clear();
        DestroyGameSession();
        SetWidgetFactoryMap(nullptr);
        GlTest::TearDown();
    }
    // Offline, with that money and cash and the sample car in each of carItems, the first chosen;
    // nothing bought from the shops yet.
    void StartOfflinePlayer(std::int64_t money, std::int64_t cash, std::initializer_list<std::uint32_t> carItems)
    {
        session->Offline().Start();
        PlayerInfo info;
        info.money = money;
        info.cash = cash;
        session->Garage().SetPlayerInfo(info);
        for (const std::uint32_t item : carItems)
            session->AddOwnedCar(OwnedCar{kShopSampleCar, item, 0, 0}, true);
        if (carItems.size() > 0)
            session->SelectCar(*carItems.begin(), 0);
        session->Garage().SetItemList({});
    }
    // The top-level window of that class and id in "ui.g", made as the scenes make it.
    template <class T>
    T* LoadWindow(const char* className, const char* id)
    {
        DataNode* definition = hooks.GetById(className, id);
        EXPECT_NE(definition, nullptr) << id;
        auto* window = new T();
        if (!definition || !hooks.GetWindowManager()->LoadTopLevelWindow(definition, window)) {
            ADD_FAILURE() << "not loaded: " << id << "\n" << log.All();
            return nullptr;
        }
        return window;
    }

    static inline std::string extraCatalogueFile;

    LogCapture log;
    WidgetFactoryMap map;
    ui_test::UiHooks hooks;
    std::string uiText;
    GameSession* session = nullptr;
};

// The shop against the protocol test server: its answers come through the session's listeners
// while the network is pumped.
class ShopServerTest : public ShopWindowTest {
protected:
    static void SetUpTestSuite() { LoadShopData(); }
    static void TearDownTestSuite() { UnloadShopData(); }

    // The window's classes and "ui.g" as LoadShopUi, and listener (what the garage scene would
    // be) told of the session's events.
    void LoadServerShopUi(std::initializer_list<WidgetClass> classes, SessionListener* listener)
    {
        LoadShopUi(classes);
        session->SetNullScene(listener);
    }
    void StopServerSession()
    {
        hooks.GetWindowManager()->Clear();
        DestroyNetwork();
        SetNetEvents(nullptr);
        DestroyGameSession();
        SetWidgetFactoryMap(nullptr);
        GlTest::TearDown();
    }
    bool PumpUntil(const std::function<bool()>& done, int ms = 5000)
    {
        return PumpUntilDone(done, [&] { UpdateNetwork(now); }, ms, std::chrono::microseconds(200));
    }
    // Alice logged in through the login server; done() tells when her garage has arrived. A
    // fatal failure here ends the test (ASSERT_NO_FATAL_FAILURE).
    void LogInAlice(const std::function<bool()>& done)
    {
        ASSERT_TRUE(server.IsRunning());
        StartNetwork();
        SetNetEvents(session);
        ASSERT_NE(ConnectLoginServer(server.LoginAddress(), "alice", "wonderland"), nullptr);
        ASSERT_TRUE(PumpUntil(done)) << log.All() << server.All();
    }
    // How often part stands in text.
    static int Count(const std::string& text, const std::string& part)
    {
        int count = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }

    TestServer server;
    std::uint32_t now = 1000;
    TestServer::Pump pump = [this] { UpdateNetwork(now); };
};

}  // namespace screens_test
