// The logo scene's movies: the first after 870 ms, frames from the clock, the second after the
// first, skipping by key, click or action, and the movie widget fitted to the movie's shape. The
// run directory's movies and a loopback sound device stand for the game's.

#include "app/Registry.h"
#include "core/ConfigValue.h"
#include "core/DataNode.h"
#include "core/IdCatalog.h"
#include "core/StringTable.h"
#include "game/CarStatCache.h"
#include "game/GameDataHelpers.h"
#include "game/LicenseRewards.h"
#include "game/OfflineProfile.h"
#include "game/OfflineSession.h"
#include "game/session/GameSession.h"
#include "core/DataRoot.h"
#include "core/ResourceManager.h"
#include "device/Audio.h"
#include "device/InputEvent.h"
#include "engine/SceneManager.h"
#include "platform/AudioDevice.h"
#include "scenes/logo/LogoScene.h"
#include "tests/engine/SceneTestSupport.h"
#include "tests/support/ChannelFeed.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/EditWidget.h"
#include "ui/KeyMessage.h"
#include "ui/LabelWidget.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowManager.h"
#include "world/SceneEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace scene_test;

namespace {

// The logo movies are 320 x 240 at 25 frames a second, 60 frames each.
constexpr int kFrameMs = 40;
constexpr int kFrames = 60;

class LogoSceneTest : public ::testing::Test {
protected:
    LogoSceneTest()
    {
        CreatePhysicsSdk();
        // The movies' end rebuilds the statistics cache: here, never in the run directory.
        SetCarStatCachePath("carStatCache.g");
        RegisterWidgetClasses(factories.map);
        SetSceneManager(manager.get());
        CreateResourceManager(GameRunPath("/Resource"));
        CreateDataRoot(GameSourcePath("/Asset/Data"));
        StartAudio(AudioDevice::OpenLoopback(22050));
        RegisterWidgetsAndScenes();
        manager->Render();  // the logo, at once
    }
    ~LogoSceneTest() override
    {
        SetSceneManager(nullptr);
        manager.reset();
        StopAudio();
        DestroyDataRoot();
        DestroyResourceManager();
        ReleasePhysicsSdk();
        SetCarStatCachePath(nullptr);
    }
    LogoScene* Logo() { return dynamic_cast<LogoScene*>(manager->GetCurrentScene()); }

    LogCapture log;
    FactoryMapScope factories;
    ui_test::GlRecorder recorder{ui_test::GlRecorder::Mode::Count};
    std::unique_ptr<SceneManager> manager = std::make_unique<SceneManager>();
};

TEST_F(LogoSceneTest, TheMoviesPlayOneAfterTheOtherOnTheClock)
{
    LogoScene* logo = Logo();
    ASSERT_NE(logo, nullptr);
    ASSERT_NE(logo->GetMovieWidget(), nullptr);
    EXPECT_EQ(manager->GetWindowManager()->GetActiveAnchor(), logo->GetMovieWidget());
    manager->Update(500);
    EXPECT_EQ(logo->GetStep(), LogoScene::kStepNone);
    manager->Update(870);
    EXPECT_FALSE(logo->IsMoviePlaying());
    manager->Update(871);
    ASSERT_EQ(logo->GetStep(), LogoScene::kStepFirst);
    ASSERT_TRUE(logo->IsMoviePlaying()) << log.All();
    EXPECT_EQ(logo->GetMovieWidth(), 320u);
    EXPECT_EQ(logo->GetMovieHeight(), 240u);
    EXPECT_EQ(logo->GetCurrentFrame(), 0);
    // Frames follow the clock from the first shown: 100 ms later, frame 2.
    manager->Update(871 + 100);
    EXPECT_EQ(logo->GetCurrentFrame(), 2);
    // A late update shows the last frame, and the movie ends there.
    manager->Update(871 + 10 * kFrames * kFrameMs);
    EXPECT_EQ(logo->GetCurrentFrame(), kFrames - 1);
    EXPECT_EQ(logo->GetStep(), LogoScene::kStepFirst);
    // The second movie opens on the next update and starts from its frame 0.
    const std::uint32_t second = 871 + 10 * kFrames * kFrameMs + 16;
    manager->Update(second);
    EXPECT_EQ(logo->GetStep(), LogoScene::kStepSecond);
    EXPECT_EQ(logo->GetCurrentFrame(), 0);
    manager->Update(second + (kFrames - 1) * kFrameMs);
    EXPECT_EQ(logo->GetCurrentFrame(), kFrames - 1);
    manager->Update(second + kFrames * kFrameMs);
    EXPECT_EQ(logo->GetStep(), LogoScene::kStepOver);
    EXPECT_FALSE(logo->IsMoviePlaying());
    EXPECT_EQ(logo->GetMovieWidget()->GetBackground(), nullptr);
    // The scene stays.
    manager->Update(second + 10000);
    EXPECT_EQ(manager->GetCurrentScene(), logo);
    EXPECT_FALSE(log.Has("QvmPlayer")) << log.All();
}

TEST_F(LogoSceneTest, TheMovieWidgetTakesTheMoviesShapeCentredInItsBox)
{
    LogoScene* logo = Logo();
    ASSERT_NE(logo, nullptr);
    Widget* movie = logo->GetMovieWidget();
    movie->SetBounds(192, 144, 832, 544);  // 640 x 400: wider than 4:3
    manager->Update(900);
    ASSERT_TRUE(logo->IsMoviePlaying());
    const Rect& fitted = movie->GetBounds();
    EXPECT_NEAR(fitted.Width(), 400.0f * 4 / 3, 1e-3);
    EXPECT_FLOAT_EQ(fitted.Height(), 400);
    EXPECT_NEAR(fitted.min.x, 192 + (640 - 400.0f * 4 / 3) / 2, 1e-3);
    EXPECT_FLOAT_EQ(fitted.min.y, 144);
    // The second movie has the same shape: it lands in the same place.
    const Rect first = fitted;
    logo->Advance();
    EXPECT_EQ(logo->GetStep(), LogoScene::kStepSecond);
    EXPECT_EQ(movie->GetBounds(), first);
}

TEST_F(LogoSceneTest, AKeyOrAClickOrSkipEndsTheMoviesOnce)
{
    const struct {
        const char* how;
        std::uint32_t at;   // clock of the skip; before 871 no movie is open yet
    } cases[] = {{"key", 100}, {"click", 100}, {"skip", 100}, {"key", 1000}, {"click", 1000}, {"skip", 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.how) + " at " + std::to_string(c.at));
        manager->ShowScene("logo", true);
        manager->Render();
        LogoScene* logo = Logo();
        ASSERT_NE(logo, nullptr);
        manager->Update(c.at);
        EXPECT_EQ(logo->IsMoviePlaying(), c.at > 870);
        if (std::string(c.how) == "key") {
            KeyMessage key;
            key.message = kWmKeyDown;
            key.wParam = kVkSpace;
            EXPECT_TRUE(manager->OnKey(key));
        } else if (std::string(c.how) == "click") {
            // Outside every window: the scene's own.
            EXPECT_TRUE(manager->OnMouse(ui_test::Mouse(InputEvent::kButtonDown, 20, 700)));
        } else {
            // The movie button's action.
            manager->GetWindowManager()->Draw();
            manager->OnMouse(ui_test::Mouse(InputEvent::kButtonDown, 512, 384));
            manager->OnMouse(ui_test::Mouse(InputEvent::kButtonUp, 512, 384));
        }
        EXPECT_EQ(logo->GetStep(), LogoScene::kStepOver);
        EXPECT_FALSE(logo->IsMoviePlaying());
        // Nothing of the movie stays on the screen.
        EXPECT_EQ(logo->GetMovieWidget()->GetBackground(), nullptr);
        for (std::uint32_t t = c.at + 100; t < c.at + 6000; t += 500)
            manager->Update(t);
        EXPECT_EQ(logo->GetStep(), LogoScene::kStepOver);
        EXPECT_FALSE(logo->IsMoviePlaying());
    }
}

TEST_F(LogoSceneTest, WithoutASoundDeviceTheMoviesPlaySilently)
{
    StopAudio();
    LogoScene* logo = Logo();
    ASSERT_NE(logo, nullptr);
    manager->Update(900);
    ASSERT_TRUE(logo->IsMoviePlaying()) << log.All();
    EXPECT_EQ(logo->GetStep(), LogoScene::kStepFirst);
    manager->Update(900 + 100);
    EXPECT_EQ(logo->GetCurrentFrame(), 2);
    // On to the second on the clock, as with sound.
    const std::uint32_t second = 900 + kFrames * kFrameMs + 16;
    manager->Update(second - 16);
    manager->Update(second);
    EXPECT_EQ(logo->GetStep(), LogoScene::kStepSecond);
    EXPECT_TRUE(logo->IsMoviePlaying());
    EXPECT_FALSE(log.Has("failed")) << log.All();
    EXPECT_TRUE(log.Has("QvmPlayer: no sound output; the movie plays silently")) << log.All();
}

}  // namespace

// After the movies: the offline step into the profile or the new-player window, the name check,
// and the login events the scene answers too. Each case starts from an empty "save" folder in
// the work directory, with the session, the catalogue and the English texts.
namespace {

// Lines of the log that contain text.
int CountContaining(const LogCapture& log, const std::string& text)
{
    const std::string all = log.All();
    int n = 0;
    for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size()))
        ++n;
    return n;
}

class LogoOfflineTest : public LogoSceneTest {
protected:
    LogoOfflineTest()
    {
        std::filesystem::remove_all("save");
        std::filesystem::remove("carStatCache.g");
        EXPECT_TRUE(IdCatalog::Load("Data/id.g"));
        EXPECT_TRUE(LoadStringTable("Data/string/english.g"));
        CreateGameSession(nullptr, 0);
        manager->ShowScene("logo", true);
        manager->Render();
    }
    ~LogoOfflineTest() override
    {
        // The scenes and the loading screen go before the session and the settings they use.
        SetSceneManager(nullptr);
        manager.reset();
        DestroyGameSession();
        ClearCarStats();
        ClearStringTable();
        IdCatalog::Clear();
        ClearConfigValues();
        std::filesystem::remove_all("save");
    }
    bool ModalShown(const char* name)
    {
        manager->GetWindowManager()->Draw();
        return manager->GetWindowManager()->IsModalOpenByName(name);
    }
    std::u16string LabelText(const char* id)
    {
        auto* label = dynamic_cast<LabelWidget*>(manager->GetWindowManager()->FindWidget(id));
        return label ? label->GetText() : u"<none>";
    }
    EditWidget* NameEdit() { return dynamic_cast<EditWidget*>(manager->GetWindowManager()->FindWidget("nameEdit")); }
    void PressKey()
    {
        KeyMessage key;
        key.message = kWmKeyDown;
        key.wParam = kVkSpace;
        manager->OnKey(key);
    }
    // A profile of the name, made as the new-player window makes it.
    void MakeProfile(const char16_t* name)
    {
        ASSERT_TRUE(CreateOfflinePlayer(name));
        GetOfflineProfile().Unload();
    }
};

TEST_F(LogoOfflineTest, AKeyBeforeTheFirstUpdateWithoutAProfileOpensTheNameWindow)
{
    LogoScene* logo = Logo();
    ASSERT_NE(logo, nullptr);
    PressKey();
    // The key's character follows its key-down message, as the window's messages bring it.
    KeyMessage character;
    character.message = kWmChar;
    character.wParam = u' ';
    manager->OnKey(character);
    EXPECT_FALSE(logo->IsMoviePlaying());
    EXPECT_TRUE(logo->IsOfflineStepDone());
    manager->Update(1000);
    manager->Update(2000);
    EXPECT_FALSE(logo->IsMoviePlaying());
    EXPECT_TRUE(ModalShown("sorvandaWin")) << log.All();
    ASSERT_NE(NameEdit(), nullptr);
    EXPECT_EQ(std::u16string(NameEdit()->GetText()), u"");
    // Typing goes into the name from the frame after the key: its own character does not.
    EXPECT_EQ(NameEdit()->GetState(), Widget::kStatePushed);
    EXPECT_EQ(manager->GetPendingScene(), "");
    EXPECT_TRUE(GetGameSession()->IsOffline());
    // The statistics cache was rebuilt and read (no cars without a device: an empty cache).
    EXPECT_TRUE(std::filesystem::exists("carStatCache.g"));
    EXPECT_FALSE(log.Has("Can't find carStatCache.g")) << log.All();
    // The name entry's size is 17 with its end: 16 characters at most.
    ASSERT_NE(NameEdit(), nullptr);
    NameEdit()->SetText(u"abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(std::u16string(NameEdit()->GetText()), u"abcdefghijklmnop");
}

TEST_F(LogoOfflineTest, ASkipBetweenTheMoviesRunsTheOfflineStepOnceIntoTheGarage)
{
    MakeProfile(u"Racer");
    LogoScene* logo = Logo();
    ASSERT_NE(logo, nullptr);
    manager->Update(900);
    ASSERT_EQ(logo->GetStep(), LogoScene::kStepFirst);
    // The first movie ends; the skip comes before the update that would open the second.
    manager->Update(900 + kFrames * kFrameMs);
    ASSERT_EQ(logo->GetStep(), LogoScene::kStepFirst);
    PressKey();
    EXPECT_EQ(manager->GetPendingScene(), "newGarage");
    const int switches = CountContaining(log, "LogoScene");
    // Later skips, clicks and updates change nothing.
    PressKey();
    manager->OnMouse(ui_test::Mouse(InputEvent::kButtonDown, 20, 700));
    logo->Advance();
    for (std::uint32_t t = 4000; t < 9000; t += 500)
        manager->Update(t);
    EXPECT_EQ(logo->GetStep(), LogoScene::kStepOver);
    EXPECT_FALSE(logo->IsMoviePlaying());
    EXPECT_EQ(CountContaining(log, "Media/sor.qvm"), 0) << log.All();
    EXPECT_EQ(CountContaining(log, "LogoScene"), switches);
    EXPECT_FALSE(manager->GetWindowManager()->IsModalOpenByName("sorvandaWin"));
    EXPECT_EQ(std::u16string(GetGameSession()->GetPlayerName()), u"Racer");
}

TEST_F(LogoOfflineTest, NamesThatFailTheCheckShowTheirTextAndTheWindowStays)
{
    LogoScene* logo = Logo();
    PressKey();
    ASSERT_TRUE(ModalShown("sorvandaWin"));
    const struct {
        const char16_t* name;
        int code;
    } cases[] = {{u"", 1}, {u"abcdefghijklm", 2}, {u"1a", 3}, {u"a1", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        NameEdit()->SetText(c.name);
        logo->CreateNewPlayer();
        EXPECT_EQ(LabelText("errorStatic2"), std::u16string(UserNameErrorText(c.code)));
        EXPECT_FALSE(LabelText("errorStatic2").empty());
        EXPECT_TRUE(ModalShown("loginErrorWin2"));
        EXPECT_TRUE(manager->GetWindowManager()->IsModalOpenByName("sorvandaWin"));
        EXPECT_FALSE(std::filesystem::exists("save/player.g"));
        EXPECT_EQ(manager->GetPendingScene(), "");
        manager->GetWindowManager()->CloseTopModal();
    }
}

TEST_F(LogoOfflineTest, ANewPlayerIsSavedAndGoesToTheLicenceTests)
{
    LogoScene* logo = Logo();
    PressKey();
    ASSERT_TRUE(ModalShown("sorvandaWin"));
    NameEdit()->SetText(u"Tester");
    DataNode action("update_user_name");
    EXPECT_TRUE(logo->OnAction(nullptr, &action));
    EXPECT_EQ(manager->GetPendingScene(), "license");
    ASSERT_TRUE(std::filesystem::exists("save/player.g"));
    DataNode profile;
    ASSERT_TRUE(profile.LoadFile("save/player.g"));
    EXPECT_STREQ(profile.GetString("name", ""), "Tester");
    EXPECT_EQ(std::u16string(GetGameSession()->GetPlayerName()), u"Tester");
}

// Licence tables that could not be read close the licence centre: the new player goes to the
// garage instead.
TEST_F(LogoOfflineTest, WithTheLicenceCentreClosedANewPlayerGoesToTheGarage)
{
    DataNode* licences = GetDataRoot()->RemoveChildNamed("license");
    ASSERT_NE(licences, nullptr);
    EXPECT_FALSE(LoadLicenseData());
    GetDataRoot()->AppendChild(licences);
    ASSERT_FALSE(IsLicenseCentreOpen());
    LogoScene* logo = Logo();
    PressKey();
    ASSERT_TRUE(ModalShown("sorvandaWin"));
    NameEdit()->SetText(u"Tester");
    logo->CreateNewPlayer();
    EXPECT_EQ(manager->GetPendingScene(), "newGarage") << log.All();
    // The game's own tables open it again.
    EXPECT_TRUE(LoadLicenseData()) << log.All();
    EXPECT_TRUE(IsLicenseCentreOpen());
    ClearLicenseRewards();
}

TEST_F(LogoOfflineTest, ADamagedProfileIsSetAsideAndTheNewPlayerNeverOverwritesIt)
{
    std::filesystem::create_directories("save");
    {
        std::ofstream bad("save/player.g", std::ios::binary);
        bad << "name \"Old\nmoney (((";
    }
    LogoScene* logo = Logo();
    PressKey();
    EXPECT_TRUE(std::filesystem::exists("save/player.g.bad"));
    EXPECT_EQ(CountContaining(log, "damaged profile set aside"), 1) << log.All();
    // The player is told, over the new-player window, where the damaged profile went.
    EXPECT_TRUE(ModalShown("loginErrorWin2"));
    EXPECT_EQ(LabelText("errorStatic2"),
              u"Damaged profile kept as save/player.g.bad.");
    manager->GetWindowManager()->CloseTopModal();
    EXPECT_TRUE(ModalShown("sorvandaWin")) << log.All();
    NameEdit()->SetText(u"Tester");
    logo->CreateNewPlayer();
    EXPECT_EQ(manager->GetPendingScene(), "license");
    std::ifstream aside("save/player.g.bad", std::ios::binary);
    const std::string kept((std::istreambuf_iterator<char>(aside)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "name \"Old\nmoney (((");
}

// A damaged profile that cannot be kept aside (its copy's name is taken by a folder) stays where
// it is: the player hears so, and no new driver is written over it.
TEST_F(LogoOfflineTest, ADamagedProfileThatCannotBeKeptAsideIsLeftInPlace)
{
    std::filesystem::create_directories("save/player.g.bad");
    {
        std::ofstream bad("save/player.g", std::ios::binary);
        bad << "name \"Old\nmoney (((";
    }
    LogoScene* logo = Logo();
    PressKey();
    EXPECT_TRUE(ModalShown("loginErrorWin2")) << log.All();
    EXPECT_EQ(LabelText("errorStatic2"), u"Damaged profile could not be kept aside.");
    EXPECT_EQ(CountContaining(log, "damaged profile set aside; file=save/player.g kept=nowhere"), 1) << log.All();
    manager->GetWindowManager()->CloseTopModal();
    NameEdit()->SetText(u"Tester");
    logo->CreateNewPlayer();
    EXPECT_EQ(LabelText("errorStatic2"), u"The driver could not be created.");
    EXPECT_EQ(manager->GetPendingScene(), "");
    std::ifstream kept("save/player.g", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()),
              "name \"Old\nmoney (((");
}

TEST_F(LogoOfflineTest, ACompletedLoginReadsTheCacheAndGoesByTheLicence)
{
    DataNode cache("__none__");
    DataNode* car = new DataNode("car.sample");
    car->SetInt("class", 2);
    car->SetInt("grade", 77);
    cache.AppendChild(car);
    ASSERT_TRUE(cache.SaveFile("carStatCache.g"));
    for (int licence : {0, 2}) {
        SCOPED_TRACE(licence);
        ClearCarStats();
        PlayerInfo info;
        info.licenseLevel = static_cast<std::uint32_t>(licence);
        ChannelFeed(*GetGameSession()).PlayerInfo(info);
        manager->ShowScene("logo", true);
        manager->Render();
        Logo()->OnLoginComplete();
        ASSERT_NE(FindCarStat(101), nullptr);
        EXPECT_EQ(FindCarStat(101)->grade, 77);
        EXPECT_EQ(manager->GetPendingScene(), licence == 0 ? "license" : "newGarage");
    }
}

TEST_F(LogoOfflineTest, TheLoginEventsShowTheLoginTexts)
{
    LogoScene* logo = Logo();
    manager->GetWindowManager()->OpenModalByName("loginWaitingWin");
    logo->OnConnected();
    EXPECT_EQ(LabelText("waitingStatic"), std::u16string(LookupString("connected")));
    logo->OnLoginChallengeResult(1);
    EXPECT_EQ(LabelText("waitingStatic"), std::u16string(LookupString("authenticating")));
    logo->OnPasswordResult(1);
    EXPECT_EQ(LabelText("waitingStatic"), std::u16string(LookupString("handshaking")));
    logo->OnPasswordResult(3);
    EXPECT_EQ(LabelText("errorStatic"), std::u16string(LookupString("duplicate_login")));
    EXPECT_TRUE(ModalShown("loginErrorWin"));
    logo->OnLoginChallengeResult(2);
    EXPECT_TRUE(logo->HasProtocolError());
    EXPECT_EQ(LabelText("errorStatic"), std::u16string(LookupString("protocol_invalid")));
    // After a protocol error the lost connection is not reported.
    logo->OnServerLost();
    EXPECT_EQ(manager->GetPendingScene(), "");
    logo->OnSlot105();
    EXPECT_TRUE(manager->IsIgnoringInput());
    logo->OnCreatePlayerResult(u"Bob", false);
    EXPECT_FALSE(manager->IsIgnoringInput());
    EXPECT_TRUE(ModalShown("nameErrorWin"));
}

}  // namespace
