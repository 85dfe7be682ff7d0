#include "app/Client.h"

#include "app/CrashHandler.h"
#include "app/ErrorBox.h"
#include "game/AbuseFilter.h"
#include "game/CarIconMaker.h"
#include "game/ClientConditions.h"
#include "game/Championships.h"
#include "game/CustomMusic.h"
#include "game/GameRules.h"
#include "game/LicenseRewards.h"
#include "game/SlashCommandTable.h"
#include "app/LauncherBridge.h"
#include "app/PlayerBindings.h"
#include "game/PresentationData.h"
#include "app/Registry.h"
#include "car/CarStateSink.h"
#include "game/DrivingControls.h"
#include "core/Clock.h"
#include "core/ConfigValue.h"
#include "core/DataNode.h"
#include "core/Error.h"
#include "core/Log.h"
#include "core/OptionCatalogue.h"
#include "core/Pack.h"
#include "core/EffectsRandom.h"
#include "core/Random.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "device/Audio.h"
#include "device/InputSystem.h"
#include "engine/EngineStartUp.h"
#include "game/OfflineSession.h"
#include "game/RaceRewards.h"
#include "game/session/GameSession.h"
#include "net/Network.h"
#include "net/ProtocolFields.h"
#include "render/RenderDevice.h"
#include "scenes/ClientScene.h"
#include "tools/resourcebuild/ResourceBuild.h"
#include "ui/KeyMessage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

constexpr std::uint32_t kRandomSeed = 314159;
constexpr std::uint32_t kEffectsSeed = 271828;
constexpr int kMinimumWindowWidth = 640;
constexpr int kMinimumWindowHeight = 480;
constexpr const char kResourcePrefix[] = "Resource";
constexpr const char16_t kWindowTitle[] = u" Tarvenne";

Client* gClient = nullptr;
constexpr const char kInitFailed[] = "Failed to initialize.";

// Keeps the last error record: a failed start names its cause (and the file to blame) in the
// error box with the line the failing step logged just before it gave up.
class LastErrorRecord : public LogHandler {
public:
    LastErrorRecord() : LogHandler(LOG_ERROR) {}
    void Write(int, const char*, int, const char* text) override
    {
        last = text;
        while (!last.empty() && (last.back() == '\n' || last.back() == '\r'))
            last.pop_back();
    }
    std::string last;
};
LastErrorRecord* gLastError = nullptr;  // the logger's, while the client's handlers are added

// The chat's flood guard runs on the device clock, as the session's creation does.
std::uint32_t DeviceClockMs()
{
    return gRenderDevice ? gRenderDevice->GetTimeMs() : GetMilliseconds();
}

// One option's value as the configuration file spells it, read without changing its kind.
std::string ConfigText(ConfigValue* value)
{
    char text[32];
    switch (value->GetKind()) {
    case ConfigValue::kBool:
        return value->GetBool() ? "true" : "false";
    case ConfigValue::kInt:
        SafeSnprintf(text, sizeof text, "%d", value->GetInt());
        return text;
    case ConfigValue::kFloat:
        SafeSnprintf(text, sizeof text, "%g", static_cast<double>(value->GetFloat()));
        return text;
    case ConfigValue::kString:
        return value->GetString();
    case ConfigValue::kUnset:
        break;
    }
    return "";
}

// The login's launcher credentials: the launcher's account text, then its key text.
static_assert(sizeof(Client::launcherAccount) + sizeof(Client::launcherKey) == 60);
bool ReadLauncherBlock(std::uint8_t* block)
{
    Client* client = GetClient();
    if (!client || !client->IsLauncherMode())
        return false;
    std::memcpy(block, client->launcherAccount, sizeof client->launcherAccount);
    std::memcpy(block + sizeof client->launcherAccount, client->launcherKey, sizeof client->launcherKey);
    return true;
}

// One line per phase of the start-up: how long it took and when it ended, in milliseconds of the
// program's clock ("Client: start-up phase; phase=engine ms=812 at_ms=1430").
void LogStartUpPhase(const char* phase, LapTimer& timer)
{
    const std::uint32_t ms = timer.Lap();
    LogInfo("Client: start-up phase; phase=%s ms=%u at_ms=%u", phase, ms, timer.LastMark());
}

// The frames a second the window holds while vertical sync is off: the game's own cap, or the
// environment's (kFrameLimitVariable) when it names one from 10 to 1000.
int FrameLimit()
{
    const char* value = std::getenv(kFrameLimitVariable);
    if (!value || !*value)
        return Client::kMaxFrameRate;
    char* end = nullptr;
    const long limit = std::strtol(value, &end, 10);
    if (*end != '\0' || limit < 10 || limit > 1000) {
        LogWarning("Client: %s is not a number of frames from 10 to 1000; the cap stays %d", kFrameLimitVariable,
                   Client::kMaxFrameRate);
        return Client::kMaxFrameRate;
    }
    LogInfo("Client: frames capped at %ld a second; %s", limit, kFrameLimitVariable);
    return int(limit);
}

}  // namespace

Client* GetClient()
{
    return gClient;
}

void SetClient(Client* client)
{
    gClient = client;
}

Client::Client() = default;

Client::~Client()
{
    delete launcherBridge;
}

int Client::Run()
{
    try {
        if (!Init())
            throw Error(kInitFailed);
        MessageLoop();
    } catch (const Error& error) {
        const bool startFailed = std::strcmp(error.Message(), kInitFailed) == 0;
        const std::string detail = startFailed ? (gLastError ? gLastError->last : std::string()) : error.Message();
        LogError("ERROR: %s", error.Message());
        ShowErrorBox(kMessageCaption, kMessageFatalError, kErrorBoxStyle, detail);
        Shutdown();
        return 1;
    }
    Shutdown();
    return 0;
}

bool Client::Init()
{
    // Logging, the crash handler, the banner.
    AddLogHandler(new DebugLogHandler(14));
    AddLogHandler(new FileLogHandler("error.log", 2));
    gLastError = new LastErrorRecord();
    AddLogHandler(gLastError);
    logHandlersAdded = true;
    if (crashHandler)
        crashHandler->Install(&CrashCallback);
    char started[25];
    const std::time_t now = std::time(nullptr);
    const std::tm local = LocalTime(now);
    std::strftime(started, sizeof started, "%Y-%m-%d %H:%M:%S", &local);
    LogError("Client(r%d) is starting... %s", kBuildRevision, started);
    LapTimer phases;

    // The random generators, with the same seeds on every start.
    GlobalRandom().Seed(kRandomSeed);
    EffectsRandom().Seed(kEffectsSeed);

    // On a developer's machine the changed source assets are built into "Resource" before
    // anything reads it; without "../Asset" or "mod" this does nothing.
    RegisterResourceBuilders(true);

    // The client counts as active from here on; the resources are read under "Resource".
    active = true;
    initialised = false;
    CreateResourceManager(kResourcePrefix);

    // The configuration: without a saved one, the graphics profile of this machine.
    const bool loaded = LoadConfigFile(kConfigFileName);
    RegisterUserOptions();
    RegisterGraphicsOptions();
    configRegistered = true;
    if (!loaded) {
        // The adapter's name comes from a probe context of the video system, which then stays
        // up for the window: X11 video started anew after a stop is not reliable.
        videoStarted = StartVideo();
        ApplyGraphicsProfile(GetPrimaryDisplayDevice());
    }

    // The string table of the language, then the window, the GL device and the engine.
    const std::string language = GetOption(kOptionLanguage);
    if (!LoadLanguageStrings())
        return false;
    if (language != GetOption(kOptionLanguage))
        chosenLanguage = language;
    LogStartUpPhase("settings", phases);
    if (!CreateMainWindow())
        return false;
    LogStartUpPhase("engine", phases);

    // Chat commands and words, the input configuration, the input flush.
    if (!SlashCommandTable::Load("Data/slashCommands.g"))
        LogError("Can't load slash command table.");
    if (!gAbuseFilter.Load("Data/abuse.g"))
        LogError("Can't load Data/abuse.g");
    if (!LoadInputConfig())
        return false;
    inputConfigLoaded = true;
    SetInputFlushHook(&FlushInput);
    SetDrivingControlsFlush(&FlushAllInput);
    LogStartUpPhase("tables", phases);

    // The network, the game session (timers 2 and 3) with the scene that listens while no other
    // does, the presentation data.
    StartNetwork();
    SetLauncherBlockReader(&ReadLauncherBlock);
    SetBindingNameReader(&DescribePlayerBindings);
    CreateGameSession(&timers, gRenderDevice->GetTimeMs());
    // The room's seats show their cars drawn on the device.
    static GameCarIconMaker carIcons;
    GetGameSession()->Room().SetIconMaker(&carIcons);
    // The licence tests' mission and reward tables, beside the session that grants them. Missing
    // or damaged, they cost the licence centre, not the game.
    if (!LoadLicenseData())
        LogError("Client: licence data unusable, the licence centre is closed; files=Data/%s Data/%s",
                 kLicenseDataFiles[0], kLicenseDataFiles[1]);
    // The player's own race music, with the session that lives as long.
    LoadPlaylist(kMusicFolder, kPlaylistFile);
    // The championships of offline play, read once beside the session.
    if (!LoadChampionships())
        LogError("Client: no championships in the data");
    // Online team races need the team points from the start; offline races the game's rules.
    LoadTeamPointTable();
    nullScene = new NullScene();
    GetGameSession()->SetNullScene(nullScene);
    SetNetEvents(GetGameSession());
    // The local car's states go to the room's peers, by UDP or through the channel server.
    SetCarStateSink(&SendPeerCarState);
    // The chat's rules live in game/: the session masks chat and reads command words through
    // these hooks, the name checks ask the filter.
    SetNameFilter(&IsNameCleanHook);
    SetChatMasker(&MaskChatWords);
    SetSlashCommandResolver(&SlashCommandTable::FindCommand);
    SetChatClock(&DeviceClockMs);
    SetClientQuitHook(&QuitFromScene);
    SetLauncherModeQuery(&IsLauncherRunning);
    InitPresentationData();
    LogStartUpPhase("session", phases);

    // Window classes, scenes, UI definitions and the first scene; the quests' conditions.
    if (!RegisterWidgetsAndScenes())
        return false;
    LogStartUpPhase("ui", phases);
    if (!LoadClientConditions())
        return false;
    LogStartUpPhase("conditions", phases);

    // The launcher, when one is there to answer.
    launcherBridge = new LauncherBridge();
    launcherMode = launcherBridge->Open(gRenderDevice->GetWindow());
    if (!launcherMode) {
        delete launcherBridge;
        launcherBridge = nullptr;
    }

    // The crash path's copy of the settings, so a crash from here on still saves them.
    RefreshConfigSnapshot();
    initialised = true;
    startUpDone = true;
    return true;
}

void Client::FinishStartUp()
{
    startUpFinished = true;
    LapTimer timer;
    // The audio, its output opened on a thread of its own while the window came up; the sound
    // stays muted when the focus went before it was there.
    FinishEngineStartUp();
    if (audioMuted)
        SetAudioMuted(true);
    // The environment cube map "Temp/SkyBox.tex" goes into the device's slot through its
    // texture cache, for the garage and the races; then the buttons' glow targets, which no
    // first frame draws.
    if (gRenderDevice) {
        gRenderDevice->LoadEnvironmentCubeMap("Temp/SkyBox.tex");
        gRenderDevice->MakeWantedIconGlowTargets();
    }
    LogStartUpPhase("after_first_frame", timer);
}

bool Client::CreateMainWindow()
{
    displaySettings.windowWidth = GetOption(kOptionWindowWidth);
    displaySettings.windowHeight = GetOption(kOptionWindowHeight);
    // The screens are laid out for no less: the display-mode list takes no narrower mode either.
    displaySettings.minimumWindowWidth = kMinimumWindowWidth;
    displaySettings.minimumWindowHeight = kMinimumWindowHeight;
    displaySettings.displayFrequency = GetOption(kOptionDisplayFrequency);
    displaySettings.fullscreen = GetOption(kOptionFullscreen);
    displaySettings.useShaders = GetOption(kOptionUseShaders);
    displaySettings.fsaa = GetOption(kOptionFsaa);
    displaySettings.vsync = GetOption(kOptionVsync);
    // Turning vsync off in the options falls back to the same limit as a start without it.
    displaySettings.unsyncedFrameLimit = FrameLimit();
    // The audio reads "masterVolume", "musicVolume", "effectVolume" and "maxAudioChannels"
    // itself when engine start-up starts it.
    SetEnginePostWindowHook(&ApplyRenderOptions);

    gRenderDevice = new RenderDevice();
    gRenderDevice->SetDisplaySettings(&displaySettings);
    const bool started = EngineStartUp(*gRenderDevice, kWindowTitle, dataRootDirectory.empty() ? nullptr : dataRootDirectory.c_str());
    // The device writes back what it had to fall back on; that is what gets saved.
    SetOption(kOptionWindowWidth, displaySettings.windowWidth);
    SetOption(kOptionWindowHeight, displaySettings.windowHeight);
    SetOption(kOptionFullscreen, displaySettings.fullscreen);
    SetOption(kOptionDisplayFrequency, displaySettings.displayFrequency);
    SetOption(kOptionUseShaders, displaySettings.useShaders);
    if (!started)
        return false;

    if (displaySettings.vsync)
        gRenderDevice->SetVerticalSync(true);
    else if (Window* window = gRenderDevice->GetWindow())
        window->SetFrameLimit(displaySettings.unsyncedFrameLimit);
    return true;
}

void Client::Shutdown()
{
    initialised = false;
    startUpFinished = false;
    audioMuted = false;
    ClearClientConditions();
    ClearLicenseRewards();
    SetCarStateSink(nullptr);
    SetNetEvents(nullptr);
    // The offline player's progress (nothing unless a profile was loaded in this run).
    SaveOfflinePlayer();
    DestroyGameSession();
    if (nullScene) {
        nullScene->Release();
        nullScene = nullptr;
    }
    SetNameFilter(nullptr);
    SetChatMasker(nullptr);
    SetSlashCommandResolver(nullptr);
    SetChatClock(nullptr);
    SetClientQuitHook(nullptr);
    SetLauncherModeQuery(nullptr);
    DestroyNetwork();
    SetLauncherBlockReader(nullptr);
    SetBindingNameReader(nullptr);
    timers.Clear();
    if (gRenderDevice) {
        EngineShutDown(*gRenderDevice);
        delete gRenderDevice;
        gRenderDevice = nullptr;
    }
    if (videoStarted) {
        StopVideo();
        videoStarted = false;
    }
    SetInputFlushHook(nullptr);
    SetDrivingControlsFlush(nullptr);
    FreePresentationData();
    // Only a run that started saves: a start that failed leaves the player's files as they were.
    const bool save = startUpDone;
    startUpDone = false;
    if (inputConfigLoaded) {
        int error = 0;
        if (save && !SaveInputConfig(&error))
            LogError("Cannot save %s: %s", kInputBindingsFile, std::strerror(error));
        inputConfigLoaded = false;
    }
    ShutdownInput();
    if (configRegistered) {
        RestoreChosenLanguage();
        int error = 0;
        if (save && !SaveConfigFile(kConfigFileName, &error))
            LogError("Cannot save %s: %s", kConfigFileName, std::strerror(error));
        ClearConfigValues();
        SetConfigSnapshot(nullptr, 0);
        configRegistered = false;
    }
    chosenLanguage.clear();
    PackShutdown(false);
    if (logHandlersAdded) {
        LogInfo("Client: frames=%u", frameCount);
        gLastError = nullptr;
        RemoveLogHandlers();
        logHandlersAdded = false;
    }
    DestroyResourceManager();
    delete launcherBridge;
    launcherBridge = nullptr;
    launcherMode = false;
}

void Client::RestoreChosenLanguage()
{
    // Only while the run still uses the fallback: a language picked during the run stands.
    ConfigValue* language = OptionValue(kOptionLanguage);
    if (!chosenLanguage.empty() && std::strcmp(language->GetString(), "english") == 0)
        language->SetString(chosenLanguage.c_str());
}

void Client::RefreshConfigSnapshot()
{
    if (!configRegistered)
        return;
    DataNode root;
    auto add = [this, &root](const char* key, ConfigValue* value) {
        if (!value)
            return;
        std::string text = ConfigText(value);
        if (!chosenLanguage.empty() && std::strcmp(key, "language") == 0 && text == "english")
            text = chosenLanguage;  // as the save at shut-down writes it
        DataNode* entry = new DataNode(key);
        entry->AppendChild(new DataNode(text.c_str()));
        root.AppendChild(entry);
    };
    // In the file's order: the keys sorted byte-wise.
    std::vector<std::pair<std::string, ConfigValue*>> values;
    const std::span<const OptionInfo> table = OptionTable();
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].group != OptionGroup::kOther)
            values.emplace_back(table[i].key, OptionValue(static_cast<int>(i)));
    std::sort(values.begin(), values.end());
    for (const auto& [key, value] : values)
        add(key.c_str(), value);
    std::string text = FormatDocument(&root);
    if (text != lastSnapshot) {
        SetConfigSnapshot(text.data(), text.size());
        lastSnapshot.swap(text);
    }
}

void QuitFromScene(int)
{
    // The main loop's way out always ends the process normally (exit code 0).
    if (Client* client = GetClient())
        client->PostQuitMessage();
}

bool IsLauncherRunning()
{
    Client* client = GetClient();
    return client && client->IsLauncherMode();
}

void CrashCallback()
{
    WriteCrashMessage();
}

void FlushInput(const std::uint32_t* packedCombo)
{
    if (packedCombo && IsChatKey(KeyCombo(*packedCombo)))
        return;
    PollInputDevices();
    ResetInputDevices();
    ClearInputEdges();
}

void FlushAllInput()
{
    FlushInput(nullptr);
}

bool ApplyRenderOptions()
{
    // "trilinearFiltering", "perPixelLighting" and "bumpMapping" are read by the materials
    // and textures as they load; "useShaders" and "fsaa" reach the device through its display
    // settings.
    if (gRenderDevice)
        gRenderDevice->SetLowTextureQuality(GetOption(kOptionTextureQuality) < 1 ? 1 : 0);
    return true;
}

bool LoadLanguageStrings()
{
    return LoadLanguageStringTable();
}
