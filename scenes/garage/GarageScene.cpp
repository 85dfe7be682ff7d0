/*
 * Runs the garage: chooses the window the player comes back to, keeps the selected car on the
 * stage and serves the shared dialogs, status bar, chat and cancel input. OnLoad looks the widgets
 * up first, since later steps use most of the pointers untested. Models are asked anew at each
 * use; the state kept here is the wait timer, the car with the ids of the last refused one, and a
 * time stamp per chat row. Update then loads a missing car, counts the wait down and brings the
 * guide and quest marks in line with the session.
 */
#include "scenes/garage/GarageScene.h"

#include "scenes/garage/GarageCar.h"
#include "scenes/race/RaceChat.h"

#include "car/CarDataNames.h"
#include "car/DriverInput.h"
#include "core/DataCheck.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/Error.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "device/Audio.h"
#include "engine/SceneManager.h"
#include "game/DrivingControls.h"
#include "core/OptionCatalogue.h"
#include "game/session/GameSession.h"
#include "game/session/SessionModels.h"
#include "game/session/SessionHelpers.h"
#include "platform/Gl.h"
#include "render/AnimationManager.h"
#include "render/RenderDevice.h"
#include "screens/CarWidget.h"
#include "screens/GameWindows.h"
#include "screens/NewGarageWindow.h"
#include "screens/OptionWindow.h"
#include "screens/PreviewWidget.h"
#include "screens/RewardWidget.h"
#include "ui/AnchorGrid.h"
#include "ui/CardWidget.h"
#include "ui/CheckWidget.h"
#include "ui/EditWidget.h"
#include "ui/LabelWidget.h"
#include "ui/KeyMessage.h"
#include "ui/ListWidget.h"
#include "ui/PopupMenuWindow.h"
#include "ui/PriceWidget.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The chat input takes this many characters.
constexpr int kChatMaxLength = 80;
// The first-window rule for a licence mission: an introduction mission's name starts so.
constexpr const char* kIntroductionMission = "license.none";
// Reward reasons whose rewards wait for the garage.
constexpr int kMissionRewards = 2;
constexpr int kJackpotRewards = 19;
constexpr int kChampionshipRewards = 20;

// Stands outside the class, so a clock set once holds for every garage scene until it is replaced;
// null goes back to the render device's time.
NewGarageScene::Clock gClock = nullptr;

// Chat rows are both stamped and aged with this time, so the two always come from the same source.
// With neither clock nor device it is 0.
std::uint32_t Now()
{
    if (gClock)
        return gClock();
    return gRenderDevice ? gRenderDevice->GetTimeMs() : 0;
}

// The window of that id among the window manager's windows, of class T; Error when missing.
template <class T>
T* Require(WindowManager* manager, const char* id)
{
    // A widget of another class fails the cast and ends in the same error as a missing one, and so
    // does a null manager.
    T* widget = manager ? dynamic_cast<T*>(manager->FindWidget(id)) : nullptr;
    if (!widget)
        throw Error("Could not find widget '%s'", id);
    return widget;
}

}  // namespace

NewGarageScene::NewGarageScene() : ClientScene(kPhysics) {}

NewGarageScene::~NewGarageScene()
{
    // The car's entity lives in the scene's world, so it is taken down here, before the base
    // scene's destructor runs. The two calls after it clear state held outside this object, which
    // would otherwise still point at this scene's reward car widget.
    UnloadGarageCar();
    ExclusiveCarWidget::Set(nullptr);
    SetRewardCarShowing(false);
}

void NewGarageScene::SetClock(Clock clock)
{
    gClock = clock;
}

void NewGarageScene::OnLoad(DataNode* definition)
{
    ClientScene::OnLoad(definition);
    // The sky box's cube map lights the garage car's paint.
    if (DataNode* root = GetDataRoot(); root && definition) {
        // A sky box "sky/day" is looked up as "sky/day.emissive.texture.map". If the path is not
        // found the pointer stays null, and LoadGarageCar skips the cube map.
        const char* skyBox = definition->GetString("skyBox", "");
        if (skyBox[0]) {
            std::string path = std::string(skyBox) + ".emissive.texture.map";
            skyBoxMap = root->Find(path.c_str());
        }
    }
    ResetAxes();
    EnableUiInput(true);
    PollInput();
    ClearInputEdges();
    clearColor = true;
    if (gRenderDevice && gRenderDevice->GetWindow() && gl.ClearColor)
        gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);

    // Throws when a required widget is missing. It must come first: the calls below use the
    // pointers without testing them.
    LookUpWidgets();
    ChooseFirstWindow();
    RefreshGuides();

    GameSession* session = GetGameSession();
    // Asked after ChooseFirstWindow, which may set the mission to 0; a finished introduction
    // mission therefore gets the menu music, while another licence mission leaves the music alone.
    if (!session || session->GetLicenseMission() == 0) {
        StopMusic();
        PlayMusic(kMenuMusic, true);
    }
    // Also puts the selected car on the stage for the first time.
    UpdateCurrentCarLabel();
    UpdateMoneyDisplay();
    PlayNewQuestAnimation();
    questBtn->SetVisible(false);
}

void NewGarageScene::LookUpWidgets()
{
    WindowManager* wm = windowManager;
    mainMenu = Require<WindowWidget>(wm, "mainMenu");
    preview = Require<PreviewWidget>(wm, "preview");
    warningMessageWin = Require<WindowWidget>(wm, "warningMessageWin");
    warningMessageList = Require<ListWidget>(wm, "warningMessageList");
    informMessageWin = Require<WindowWidget>(wm, "informMessageWin");
    informMessageList = Require<ListWidget>(wm, "informMessageList");
    waitResponseWin = Require<WindowWidget>(wm, "waitResponseWin");
    newConfirmWin = Require<WindowWidget>(wm, "newConfirmWin");
    confirmLabel = Require<LabelWidget>(wm, "confirmLabel");
    priceMA = Require<PriceWidget>(wm, "priceMA");
    confirmOkayBtn = Require<Widget>(wm, "confirmOkayBtn");
    confirmCancelBtn = Require<Widget>(wm, "confirmCancelBtn");
    newInputTextWin = Require<WindowWidget>(wm, "newInputTextWin");
    inputTextLabel = Require<LabelWidget>(wm, "inputTextLabel");
    inputTextEdit = Require<EditWidget>(wm, "inputTextEdit");
    inputTextOkayBtn = Require<Widget>(wm, "inputTextOkayBtn");
    inputTextCancelBtn = Require<Widget>(wm, "inputTextCancelBtn");
    noticeWin = Require<WindowWidget>(wm, "noticeWin");
    noticeList = Require<ListWidget>(wm, "noticeList");
    noticeCheck = Require<CheckWidget>(wm, "noticeCheck");
    newGarageChatWin = Require<WindowWidget>(wm, "newGarageChatWin");
    downChatWinBtn = Require<Widget>(wm, "downChatWinBtn");
    upChatWinBtn = Require<Widget>(wm, "upChatWinBtn");
    chatListInGarage = Require<ListWidget>(wm, "chatListInGarage");
    chatEditInGarage = Require<EditWidget>(wm, "chatEditInGarage");
    // The chat panel starts hidden; nothing here slides it out (the data may show it).
    chatEditInGarage->SetMaxLength(kChatMaxLength);
    // Read once at load, before the list is hidden.
    chatListHeight = chatListInGarage->GetHeight();
    newGarageChatWin->SetVisible(false);
    chatEditInGarage->SetVisible(false);
    chatListInGarage->SetVisible(false);
    downChatWinBtn->SetVisible(false);
    upChatWinBtn->SetVisible(false);
    statusBar = Require<WindowWidget>(wm, "statusBar");
    currentCarEdt = Require<CardWidget>(wm, "currentCarEdt");
    currentCarLabel = Require<LabelWidget>(wm, "currentCarLabel");
    currentMA = Require<PriceWidget>(wm, "currentMA");
    questBtn = Require<Widget>(wm, "questBtn");
    communityBtn = Require<Widget>(wm, "communityBtn");
    communityBtn->SetVisible(false);
    optionBtn = Require<Widget>(wm, "optionBtn");
    logoutBtn = Require<Widget>(wm, "logoutBtn");
    prevMenuBtn = Require<Widget>(wm, "prevMenuBtn");
    newQuestLabel = Require<Widget>(wm, "newQuestLabel");
    carChangeWin = Require<CarChangeWindow>(wm, "carChangeWin");
    carGradWin = Require<WindowWidget>(wm, "carGradWin");
    carGradName = Require<LabelWidget>(wm, "carGradName");
    congBlinkLabel = Require<Widget>(wm, "congBlinkLabel");
    displayGradCar = Require<CarWidget>(wm, "displayGradCar");
    presentWin = Require<WindowWidget>(wm, "presentWin");
    presentTitle = Require<LabelWidget>(wm, "presentTitle");
    presentContent = Require<ListWidget>(wm, "presentContent");
    presentRewards = Require<RewardListWidget>(wm, "presentRewards");
    newCarShopWin = Require<NewCarShopWindow>(wm, "newCarShopWin");
    newAgencyShopWin = Require<NewAgencyShopWindow>(wm, "newAgencyShopWin");
    // One preview widget is shared by the car, agency and part shops, the garage window and the
    // room window, so it has to be looked up before them.
    newAgencyShopWin->SetPreview(preview);
    newPartShopWin = Require<NewPartShopWindow>(wm, "newPartShopWin");
    newCarShopWin->SetPreview(preview);
    newPartShopWin->SetPreview(preview);
    newGarageWin = Require<NewGarageWindow>(wm, "newGarageWin");
    newGarageWin->SetPreview(preview);
    newChannelListWin = Require<NewChannelListWindow>(wm, "newChannelListWin");
    newChannelWin = Require<NewChannelWindow>(wm, "newChannelWin");
    newChannelWin->SetPreview(preview);
    championshipListWin = Require<ChampionshipListWindow>(wm, "championshipListWin");
    newLicenseWin = Require<NewLicenseWindow>(wm, "newLicenseWin");
    carInfoWin = Require<CarInfoWindow>(wm, "carInfoWin");
    userProfileWin = Require<UserProfileWindow>(wm, "userProfileWin");
    newCommunityWin = Require<CommunityWindow>(wm, "newCommunityWin");
    newFollowWin = Require<FollowWindow>(wm, "newFollowWin");
    questWin = Require<QuestWindow>(wm, "questWin");
    newPlayerPopup = Require<PopupMenuWindow>(wm, "newPlayerPopup");
    replayList = Require<ListWidget>(wm, "replayList");
    consumptionItemWin = Require<ConsumptionItemWindow>(wm, "consumptionItemWin");
    guideNoticeWin = Require<GuideNoticeWindow>(wm, "guideNoticeWin");
    // Not required: without it the server's answers about the chat macros are dropped with a line.
    newOptionWin = wm ? dynamic_cast<OptionWindow*>(wm->FindWidget("newOptionWin")) : nullptr;
}

void NewGarageScene::ChooseFirstWindow()
{
    // The tests run in order of precedence and the first match wins: a licence mission beats a
    // return from a test drive, then come a championship, a room and the first licence. With none
    // of them the main menu opens.
    GameSession* session = GetGameSession();
    if (!session) {
        Open(mainMenu);
        return;
    }
    if (const std::uint32_t mission = session->GetLicenseMission(); mission > 0) {
        const char* name = IdCatalog::NameOf("mission", static_cast<int>(mission));
        // Only the start of the name is compared, so "license.none.1" would count as an
        // introduction and "license.b.1" would not.
        const bool introduction = name && std::strncmp(name, kIntroductionMission, std::strlen(kIntroductionMission)) == 0;
        // The pending rewards must be asked about before the delivery below hands them over. An
        // introduction with none waiting is treated as unfinished: the mission stays set and the
        // licence window opens again.
        if (introduction && session->HasPendingRewards(kMissionRewards)) {
            session->SetLicenseMission(0);
            Open(mainMenu);
        } else {
            Open(newLicenseWin);
        }
        session->DeliverPendingRewards(kMissionRewards);
    } else if (GetGarageModel()->IsTestDriveReturn()) {
        // The dealer stands beside the main menu, as when it was opened from there: the menu is
        // the only way on from the dealer.
        Open(mainMenu);
        Open(newCarShopWin);
    } else if (session->IsChampionshipReturn()) {
        Open(championshipListWin);
        session->DeliverPendingRewards(kChampionshipRewards);
    } else if (GetRoomModel()->IsInRoom()) {
        Open(newChannelWin);
        // Coming back to the room after a race, the window forgets the random course played
        // before.
        newChannelWin->ResetPlayedRandomCourse();
        session->DeliverPendingRewards(kJackpotRewards);
    } else if (session->IsFirstLicenseGained()) {
        Open(newChannelListWin);
        session->QuickJoinIndividual();
        // Cleared at once, so the quick join happens only on the first arrival after the licence.
        session->SetFirstLicenseGained(false);
        ShowWaitResponse(kWaitResponseMs);
    } else {
        Open(mainMenu);
    }
}

void NewGarageScene::Update(std::uint32_t now)
{
    // These windows count as covering the stage, also while still waiting to be drawn. With one of
    // them open the garage car is not loaded here and the base scene's update is skipped.
    WindowWidget* ownStage[] = {newCarShopWin, newAgencyShopWin, newPartShopWin,
                                newGarageWin,  newChannelWin,    newLicenseWin};
    const bool stageCovered =
        std::any_of(std::begin(ownStage), std::end(ownStage), [this](WindowWidget* w) { return IsOpen(w); });
    if (!stageCovered) {
        // Without the refusal test a car that cannot be built would be tried, and logged, again on
        // each frame.
        if (!garageCar && !IsGarageCarRefused())
            LoadGarageCar();
        Scene::Update(now);
    }
    // The subtraction is unsigned, so it survives the clock's wrap: from 0xFFFFFFFB to 5 is 10 ms.
    // The cap keeps one long frame from using up the wait in a single step.
    const std::int32_t elapsed = std::min<std::int32_t>(static_cast<std::int32_t>(now - lastUpdateTime), kMaxFrameMs);
    lastUpdateTime = now;
    UpdateChatFade();
    PlaceGuideNotices();
    UpdateNewQuestMark();
    // Counts only while positive. With 30 ms left and a frame of 40 the timer reaches -10, is set
    // to kWaitExpired, and the wait window opens. kWaitExpired must not be positive, or the count
    // would start again.
    if (waitTimer > 0) {
        waitTimer -= elapsed;
        if (waitTimer <= 0) {
            waitTimer = kWaitExpired;
            OpenModal(waitResponseWin);
            // Input was blocked for the silent part of the wait; once the window is up the player
            // needs it back to answer.
            if (SceneManager* manager = GetSceneManager())
                manager->SetIgnoreInput(false);
        }
    }
    // The controls are polled once a frame, by UpdateInput after this (a second poll here
    // would clear the menu keys' presses before the menus read them).
    if (ConsumeActionPress(kButtonScreenShot))
        RequestScreenshot(2);
}

bool NewGarageScene::OnKey(const KeyMessage& message)
{
    // Return is bound to the chat as well as to the menus' confirm, and the chat's binding takes
    // its press first: the key itself, which no window took, is the front modal window's confirm
    // (the car change's "changeCar").
    return message.message == kWmKeyDown && message.wParam == static_cast<std::uintptr_t>(kVkReturn) &&
           OfferToModal(kUiSelConfirm);
}

Widget* NewGarageScene::GetChatEdit()
{
    return chatEditInGarage;
}

// --- The wait for an answer ------------------------------------------------------------------------

void NewGarageScene::ShowWaitResponse(int ms)
{
    // Opens no window: it starts the timer and blocks input, and Update opens the window only if
    // no answer comes in time. Offline there is no answer to wait for, and the block would never
    // be lifted by one, so nothing starts.
    GameSession* session = GetGameSession();
    if (!session || session->IsOffline())
        return;
    waitTimer = ms;
    if (SceneManager* manager = GetSceneManager())
        manager->SetIgnoreInput(true);
}

void NewGarageScene::HideWaitResponse()
{
    waitTimer = kNotWaiting;
    // Tested first, since CloseTopModal takes whatever modal is in front and would otherwise close
    // a dialog that has nothing to do with the wait.
    if (waitResponseWin && IsModalOpen(waitResponseWin))
        CloseTopModal();
    // Done even when the wait window never opened, because a quick answer arrives while input is
    // still blocked.
    if (SceneManager* manager = GetSceneManager())
        manager->SetIgnoreInput(false);
}

// --- The shared dialogs ----------------------------------------------------------------------------

void NewGarageScene::ShowMessage(const char16_t* text, int flag)
{
    // Flag 1 picks the warning window, and any other value the information window. Each has one
    // list that is emptied first, so a new message replaces the last one.
    ListWidget* list = flag == 1 ? warningMessageList : informMessageList;
    WindowWidget* window = flag == 1 ? warningMessageWin : informMessageWin;
    if (!list || !window)
        return;
    list->Clear();
    list->AddItem(text ? text : u"");
    OpenModal(window);
}

void NewGarageScene::ShowMessageKey(const char* key, int flag)
{
    ShowMessage(LookupString(key), flag);
}

namespace {

// An action text as the container a widget's action is ("__none__" holding the text).
DataNode* ParseAction(const char* text)
{
    // The node is held by the unique_ptr until it parses, so bad text frees it and gives null.
    // Null or empty text gives an empty container instead. The caller owns what is returned.
    auto root = std::make_unique<DataNode>("__none__");
    const std::size_t length = text ? std::strlen(text) : 0;
    if (length && !root->ParseBuffer(text, length)) {
        LogError("NewGarageScene: bad action text; action=%s", text);
        return nullptr;
    }
    return root.release();
}

}  // namespace

void NewGarageScene::OpenConfirmWindow(const char16_t* text, const char* okAction, const char* cancelAction,
                                       const Price* price)
{
    if (!newConfirmWin)
        return;
    confirmLabel->SetText(text ? text : u"");
    // The window is shared, so the price is hidden again when none is given; otherwise the last
    // caller's price would still show.
    priceMA->SetVisible(price != nullptr);
    if (price) {
        priceMA->SetMoney(price->money);
        priceMA->SetCash(price->cash);
    }
    // Both actions are replaced at each opening, so a button never keeps the action of an earlier
    // question.
    confirmOkayBtn->SetAction(ParseAction(okAction));
    confirmCancelBtn->SetAction(ParseAction(cancelAction));
    OpenModal(newConfirmWin);
}

void NewGarageScene::OpenInputWindow(const char16_t* prompt, int maxLength, const char* okAction,
                                     const char* cancelAction)
{
    if (!newInputTextWin)
        return;
    inputTextLabel->SetText(prompt ? prompt : u"");
    inputTextEdit->SetText(u"");
    inputTextEdit->SetMaxLength(maxLength);
    DataNode* ok = ParseAction(okAction);
    // The edit field and the okay button run the same action but each gets its own node. The clone
    // is taken before the original is handed to the button.
    inputTextEdit->SetAction(ok ? ok->Clone() : nullptr);
    inputTextOkayBtn->SetAction(ok);
    inputTextCancelBtn->SetAction(ParseAction(cancelAction));
    OpenModal(newInputTextWin);
}

// --- The status bar --------------------------------------------------------------------------------

void NewGarageScene::UpdateMoneyDisplay()
{
    GameSession* session = GetGameSession();
    if (!session || !currentMA)
        return;
    // The session's amounts are 64-bit and the widget takes an int: 3,000,000,000 is shown as
    // 2,147,483,647 instead of wrapping to a negative number.
    currentMA->SetMoney(static_cast<int>(std::clamp<std::int64_t>(session->GetMoney(), INT32_MIN, INT32_MAX)));
    currentMA->SetCash(static_cast<int>(std::clamp<std::int64_t>(session->GetCash(), INT32_MIN, INT32_MAX)));
}

void NewGarageScene::UpdateCurrentCarLabel()
{
    // Does more than the label: with a known car it also sets the drive type card, rebuilds the
    // car on the stage and tells the open lobby, part shop and championship windows.
    GameSession* session = GetGameSession();
    if (!session || !currentCarLabel)
        return;
    const std::uint32_t carId = session->GetSelectedCarId();
    // Id 0 means no car is selected and is not logged; an id without a name in the catalogue is.
    // Both show "str_nocar", hide the card and return before the stage is touched.
    const char* name = carId ? IdCatalog::NameOf("car", static_cast<int>(carId)) : nullptr;
    if (carId && !name)
        LogError("can't find LocalString of car (id=%d)", static_cast<int>(carId));
    if (!name) {
        currentCarLabel->SetText(LookupString("str_nocar"));
        currentCarEdt->SetVisible(false);
        return;
    }
    currentCarLabel->SetTextF(u"%s, %dHP, %dKg", LookupString(name), static_cast<int>(GetGarageModel()->GetSelectedCarPower()),
                              static_cast<int>(GetGarageModel()->GetSelectedCarMass()));
    currentCarEdt->ShowCard(DriveTypeName(static_cast<int>(GetGarageModel()->GetSelectedCarDriveType())));
    currentCarEdt->SetVisible(true);
    if (IsOpen(newChannelListWin))
        newChannelListWin->OnCurrentCarChanged();
    if (IsOpen(newPartShopWin))
        newPartShopWin->OnCurrentCarChanged();
    LoadGarageCar();
    if (IsOpen(championshipListWin))
        championshipListWin->OnCurrentCarChanged();
}

// --- The garage car --------------------------------------------------------------------------------

void NewGarageScene::UnloadGarageCar()
{
    DestroyGarageCar(env, garageCar);
    // Cleared so that Update sees an empty stage and a second unload has nothing to destroy.
    garageCar = nullptr;
}

void NewGarageScene::LoadGarageCar()
{
    GameSession* session = GetGameSession();
    // With no car selected this returns before the unload, so what stands on the stage is left as
    // it is.
    if (!session || session->GetSelectedCarId() == 0)
        return;
    if (IsGarageCarRefused())
        return;
    const std::uint32_t itemId = session->GetSelectedCarItemId();
    const int carId = static_cast<int>(session->GetSelectedCarId());
    // The old car goes first, since both would stand at the origin. A failed build therefore
    // leaves the stage empty, not with the previous car.
    UnloadGarageCar();
    garageCar = CreateGarageCar(env, itemId, carId);
    if (!garageCar) {
        LogError("NewGarageScene: the car cannot be put on the stage, left empty; carId=%d itemId=%u damaged=%s", carId,
                     itemId, DamagedDataFileList().c_str());
        // Remembered so that neither Update nor a label update tries the same car again; see
        // IsGarageCarRefused.
        refusedCarItemId = itemId;
        refusedCarId = carId;
        return;
    }
    // A success forgets the refusal, so the car refused before is tried afresh when it is selected
    // again.
    refusedCarItemId = 0;
    refusedCarId = 0;
    if (skyBoxMap && skyBoxMap->FirstChild() && gRenderDevice)
        gRenderDevice->LoadEnvironmentCubeMap(skyBoxMap->FirstChild()->Name());
}

bool NewGarageScene::IsGarageCarRefused() const
{
    GameSession* session = GetGameSession();
    // Both ids must match the selection, so choosing another car, or another item of the same
    // model, allows a new attempt. A refused car id of 0 means none was refused.
    return session && refusedCarId != 0 && refusedCarId == static_cast<int>(session->GetSelectedCarId()) &&
           refusedCarItemId == session->GetSelectedCarItemId();
}

void NewGarageScene::OpenCarChangeWindow(int mustSelect)
{
    GameSession* session = GetGameSession();
    // False without a session, which is what keeps the null pointer from being used in the two
    // tests below.
    bool roomMode = session && GetRoomModel()->IsInRoom();
    // A guest who has declared himself ready cannot change cars, so the window does not open.
    if (roomMode && !session->IsRoomOwner() && session->GetMyReady())
        return;
    // The owner gets the window in the same mode as outside a room; only a guest who is not ready
    // sees the room mode.
    if (roomMode && session->IsRoomOwner())
        roomMode = false;
    carChangeWin->Open(roomMode, mustSelect);
}

// --- The chat panel --------------------------------------------------------------------------------

float NewGarageScene::ChatAlpha(std::uint32_t now, std::uint32_t rowTime)
{
    // Signed 64-bit, so a row younger than kChatOpaqueMs gives a negative age that clamps to 0 and
    // alpha 1, not a huge unsigned number. Halfway through kChatFadeMs the alpha is 0.5; from its
    // end on it is 0.
    const std::int64_t age = static_cast<std::int64_t>(now) - rowTime - kChatOpaqueMs;
    const std::int64_t faded = std::clamp<std::int64_t>(age, 0, kChatFadeMs);
    return 1.0f - static_cast<float>(faded) / static_cast<float>(kChatFadeMs);
}

void NewGarageScene::UpdateChatFade()
{
    // Rows fade only while the list stands at its end; when the player has scrolled back, they
    // keep the alpha they had.
    if (!chatListInGarage || !chatListInGarage->IsShown() || !chatListInGarage->IsScrolledToEnd())
        return;
    const std::uint32_t now = Now();
    // Stamps and rows are matched by index. The smaller count keeps the loop within both, and rows
    // beyond the stamps keep their colour.
    const int rows = std::min<int>(chatListInGarage->GetRowCount(), static_cast<int>(chatTimes.size()));
    for (int row = 0; row < rows; ++row) {
        const float* colour = chatListInGarage->GetRowColor(row);
        float rgba[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        // A row with no colour, or with a negative alpha, is taken as white. Only red, green and
        // blue are copied; the alpha comes from the row's age.
        if (colour && colour[3] >= 0.0f)
            std::copy(colour, colour + 3, rgba);
        rgba[3] = ChatAlpha(now, chatTimes[static_cast<std::size_t>(row)]);
        chatListInGarage->SetRowColor(row, rgba);
    }
}

void NewGarageScene::ResetChatFade()
{
    if (!chatListInGarage || !chatListInGarage->IsShown())
        return;
    const std::uint32_t now = Now();
    // All rows start their opaque time again from now, whatever their age. Without new stamps the
    // next UpdateChatFade would fade them straight back.
    for (std::uint32_t& stamp : chatTimes)
        stamp = now;
    const int rows = chatListInGarage->GetRowCount();
    for (int row = 0; row < rows; ++row) {
        const float* colour = chatListInGarage->GetRowColor(row);
        float rgba[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        if (colour && colour[3] >= 0.0f)
            std::copy(colour, colour + 3, rgba);
        // Set here as well, because UpdateChatFade leaves the rows alone while the list is
        // scrolled away from its end.
        rgba[3] = 1.0f;
        chatListInGarage->SetRowColor(row, rgba);
    }
}

void NewGarageScene::OnChatMessage(int kind, const char16_t* /*sender*/, const char16_t* text)
{
    // The session's line already names whoever wrote it, as in the race's chat.
    float rgba[4];
    // Colours come from the race chat's table, so a kind looks the same in both places.
    RaceChat::KindColour(kind, rgba);
    AddChatLine(text, rgba);
}

void NewGarageScene::AddChatLine(const char16_t* text, const float rgba[4])
{
    if (!chatListInGarage)
        return;
    // The count tells whether a row was dropped. A full list of 50 still has 50 after the add, so
    // the first stamp goes too; a list growing from 10 to 11 keeps all its stamps.
    const int before = chatListInGarage->GetRowCount();
    chatListInGarage->AddColoredItem(text ? text : u"", rgba);
    // The list drops its oldest row when full; the stamps follow it.
    if (chatListInGarage->GetRowCount() == before && !chatTimes.empty())
        chatTimes.erase(chatTimes.begin());
    // Exactly one stamp for each row added, at the end like the row itself, or UpdateChatFade
    // would age rows by their neighbours' times.
    chatTimes.push_back(Now());
}

// --- Cancel ----------------------------------------------------------------------------------------

void NewGarageScene::PressButton(Widget* button)
{
    if (!button || !windowManager)
        return;
    // The button has to be the active anchor before the command is sent, since AnchorCommand names
    // no widget.
    windowManager->SetActiveAnchor(button, nullptr);
    AnchorCommand(1);
}

bool NewGarageScene::HandleCancel(int command)
{
    // The base scene has the first say. What it leaves is used up here: from this point on each
    // path returns true, even when nothing was pressed.
    if (ClientScene::HandleCancel(command))
        return true;
    constexpr int kMainMenu = kUiMainMenu;
    constexpr int kCommunity = 8;
    constexpr int kQuest = 10;
    constexpr int kOption = 11;
    if (command == kMainMenu) {
        AnchorGrid* grid = windowManager ? windowManager->GetActiveGrid() : nullptr;
        if (!grid)
            return true;
        // The previous-menu button is the target while it is shown, and logout otherwise. In the
        // logout case an open stage window is closed first, and the press ends there.
        Widget* target = prevMenuBtn && prevMenuBtn->IsShown() ? prevMenuBtn : logoutBtn;
        // Backing out of a shop goes back to the main menu; only there does it ask to leave.
        if (target != prevMenuBtn && CloseStageWindow())
            return true;
        // A disabled button swallows the command, as during the car reward, when ShowCarReward has
        // disabled both.
        if (!target || !target->IsEnabled())
            return true;
        // Both targets are pressed through the status bar, so another grid that is active is left
        // first.
        if (grid != statusBar->GetAnchorGrid())
            grid->Escape();
        PressButton(target);
    } else if (command == kCommunity) {
        PressButton(communityBtn);
    } else if (command == kQuest || command == kOption) {
        PressButton(optionBtn);
    }
    return true;
}

// The garage takes Escape only through the menu input: with no grid on the screen it closes the
// top window, modal or not, by the window's own close button.
bool NewGarageScene::CancelWithoutGrid()
{
    return windowManager && windowManager->PressCloseButton();
}

void NewGarageScene::OnDisconnected()
{
    if (windowManager)
        windowManager->OpenModalByName("newConfirmExitWin");
}

// --- Small helpers ---------------------------------------------------------------------------------

// A window opened this frame waits in the manager's pending list until the next draw; it counts
// as open already.
bool NewGarageScene::IsOpen(WindowWidget* window) const
{
    if (!window || !windowManager)
        return false;
    // A pending window is sorted by its popup mode, so while waiting it counts as open here or in
    // IsModalOpen, but not in both.
    return windowManager->IsWindowOpen(window) ||
           (windowManager->IsPending(window) && window->GetPopupMode() == WindowWidget::kPopupModeless);
}

bool NewGarageScene::IsModalOpen(WindowWidget* window) const
{
    if (!window || !windowManager)
        return false;
    return windowManager->IsModalOpen(window) ||
           (windowManager->IsPending(window) && window->GetPopupMode() == WindowWidget::kPopupModal);
}

void NewGarageScene::Open(WindowWidget* window)
{
    if (window && windowManager)
        windowManager->OpenWindow(window);
}

void NewGarageScene::OpenModal(WindowWidget* window)
{
    if (window && windowManager)
        windowManager->OpenModal(window);
}

void NewGarageScene::Close(WindowWidget* window)
{
    if (window && windowManager)
        windowManager->CloseWindow(window);
}

void NewGarageScene::PlayNewQuestAnimation()
{
    GameSession* session = GetGameSession();
    SceneManager* manager = GetSceneManager();
    // The mark stands in the status bar only while a quest waits; a click on it opens the quests.
    newQuestShown = session && session->HasNewQuest();
    newQuestLabel->SetVisible(newQuestShown);
    if (!session || !manager || !session->HasNewQuest() || !newQuestLabel->GetAnimation())
        return;
    manager->GetAnimationManager()->Play(newQuestLabel->GetAnimation(), true);
}

void NewGarageScene::UpdateNewQuestMark()
{
    GameSession* session = GetGameSession();
    const bool waiting = session && session->HasNewQuest();
    // Acts only on a change; otherwise the animation would be started again on each frame.
    if (waiting != newQuestShown)
        PlayNewQuestAnimation();
}

void NewGarageScene::RefreshGuides()
{
    std::vector<int> unseen;
    GameSession* session = GetGameSession();
    // With the option off the list stays empty, and handing it over clears the notices shown
    // before.
    if (GetOption(kOptionShowGuide)) {
        std::vector<int> ids;
        IdCatalog::GetIds("guide", ids);
        // Sorted so that the lowest ids come first when more guides are unseen than there are
        // notices. Ids 7, 2 and 5 with 5 already seen give 2, then 7.
        std::sort(ids.begin(), ids.end());
        for (int id : ids) {
            // The range is checked before the bit is read. An id outside it, or any id without a
            // session, counts as unseen.
            const bool seen = session && id >= 0 && id < GuideState::kBits &&
                              GetGarageModel()->GetGuideState().Bits().Test(static_cast<std::uint32_t>(id));
            if (!seen && unseen.size() < GuideNoticeWindow::kNotices)
                unseen.push_back(id);
        }
    }
    guideNoticeWin->SetGuides(unseen);
    PlaceGuideNotices();
}

void NewGarageScene::PlaceGuideNotices()
{
    // Notices belong to the main menu alone. Update calls this each frame, so it acts only when
    // the wanted state differs; a window still pending counts as open and is not opened twice.
    const bool wanted = guideNoticeWin->GetShownCount() > 0 && IsOpen(mainMenu);
    if (wanted == IsOpen(guideNoticeWin))
        return;
    if (wanted)
        Open(guideNoticeWin);
    else
        Close(guideNoticeWin);
}

void NewGarageScene::ShowGuide(const char* name)
{
    // Null, empty and unknown names all give a negative id and end in the log line, so nothing is
    // shown or marked for them.
    const int id = name && name[0] ? IdCatalog::IdOf("guide", name) : -1;
    if (id < 0) {
        LogError("NewGarageScene: unknown guide; showGuideWin=%s", name ? name : "");
        return;
    }
    // The text's key is built from the name: "shop" would show "guide_shop".
    ShowMessageKey(("guide_" + std::string(name)).c_str(), 0);
    // Marked before the refresh, so this guide drops out of the notices and the next unseen one
    // can take its place.
    if (GetGameSession())
        GetGarageModel()->MarkGuideSeen(id);
    RefreshGuides();
}

void NewGarageScene::SetRoomRefresh()
{
    // Several events in one frame can each call this; the redrawing itself is left to the room
    // window.
    if (newChannelWin)
        newChannelWin->SetRefresh();
}
