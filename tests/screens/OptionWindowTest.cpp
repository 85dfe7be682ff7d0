// The options window over the game's own UI definition: every option shown from its value and
// written back by "applyOptions" and saved, the display mode tried, counted down and kept or
// reverted on a real device, bindings caught from a test keyboard with the conflict rule, force
// feedback and mouse steering at once, the bindings of before restored on closing, and the chat
// macros, and the replay page's list read from the replay files' headers.

#include "tests/screens/ScreensTestSupport.h"
#include "tests/support/TestPaths.h"

#include "car/ReplayFile.h"
#include "core/IdCatalog.h"
#include "core/Quaternion.h"
#include "device/GlDevice.h"
#include "engine/SceneManager.h"
#include "game/BindingCapture.h"
#include "game/DrivingControls.h"
#include "game/ReplayPlayback.h"
#include "tests/support/GlTestSupport.h"
#include "ui/ButtonWidget.h"
#include "ui/CheckWidget.h"
#include "ui/EditWidget.h"
#include "ui/LabelWidget.h"
#include "ui/ListWidget.h"
#include "tests/ui/LayoutCheck.h"
#include "ui/ScrollWidgets.h"
#include "ui/SpinWidget.h"
#include "ui/TabbedWindowWidget.h"
#include "ui/WindowManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>

using namespace screens_test;

namespace {

// Each test drives one window the way the toolkit would: it sets widgets, sends an action with Act
// or Click, lets time pass with Frames, and then reads the result outside the window, from the
// options, the live bindings, the device or the scene manager. SetUp leaves the window made but
// hidden, so a test can set options first and have Show pick them up. The window belongs to the
// window manager, so a test that clears the manager must also drop its pointer.
class OptionWindowTest : public GlTestOf<GlDevice>, public ScreenScope {
public:
    void SetUp() override
    {
        // The base goes first, because the lines after it already use the device.
        GlTestOf<GlDevice>::SetUp();
        // Two sizes and a second rate of one, as a display lists them; the window starts windowed.
        device->EnumerateDisplayModes(32, {{800, 600, 32, 60}, {1024, 768, 32, 60}, {1024, 768, 32, 75}});
        // This is entry 1 of the list above, tried windowed. The display tests store the same size
        // in the options, so that the window finds it as the mode in use.
        ASSERT_TRUE(device->SetDisplayMode(1024, 768, 60, false));
        OptionWindow::SetDisplayDevice(device);
        SetOption(kOptionFullscreen, false);
        // The window reaches the scene manager through this global. The tests read it back to see
        // whether the menus are ignoring input and which scene was asked for.
        SetSceneManager(&manager);
        window = MakeWindow<OptionWindow>("optionWindow", "newOptionWin");
        ASSERT_NE(window, nullptr);
        status = dynamic_cast<LabelWidget*>(window->FindWidget("statusLabel"));
        ASSERT_NE(status, nullptr);
    }
    void TearDown() override
    {
        // The windows go while the scene manager and the display device are still set, since a
        // window destroyed during a capture has to give the input back. Clearing the globals first
        // would leave it nothing to give it back to.
        hooks.GetWindowManager()->Clear();
        // The manager is a member of the fixture, so the global must not point at it once the test
        // is over.
        SetSceneManager(nullptr);
        OptionWindow::SetDisplayDevice(nullptr);
        // A test that applied vertical sync must not leave the device held to it, and this has to
        // happen before the base takes the device down.
        device->SetVerticalSync(false);
        GlTestOf<GlDevice>::TearDown();
    }

    template <class T>
    T* Child(const char* name) const
    {
        // A name that is not found and a widget of another class both give null. The failure is
        // recorded with the name but the test runs on, so a caller that cannot go on with null has
        // to assert it itself.
        auto* widget = dynamic_cast<T*>(window->FindWidget(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    SpinWidget* Spin(const char* name) const { return Child<SpinWidget>(name); }
    CheckWidget* Check(const char* name) const { return Child<CheckWidget>(name); }
    // The name in the UI definition is the scroll bar's. The fraction the tests read and set
    // belongs to the slider inside it.
    SliderWidget* Slider(const char* name) const { return Child<ScrollBarWidget>(name)->GetSlider(); }

    // The word becomes the name of a node that lives only for this call. The result tells whether
    // the window took the action, and the source matters for words such as "delete" and
    // "nextEdit", which act on the widget they come from.
    bool Act(const char* word, Widget* source = nullptr)
    {
        DataNode action(word);
        return window->HandleAction(source ? source : window, &action);
    }
    // A click on a cell or a control without an action of its own.
    bool Click(Widget* widget) { return window->HandleAction(widget, nullptr); }
    void Frames(int count, std::uint32_t ms = 16)
    {
        // Only the window's own update runs here. Captures use the short default step, while the
        // countdown tests pass 1000 so that one frame is one second.
        for (int i = 0; i < count; ++i)
            window->Update(ms);
    }
    std::u16string CellText(const char* action, int column) const
    {
        // The marker text makes a missing cell fail the comparison readably, where a null pointer
        // would end the test program.
        auto* cell = dynamic_cast<LabelWidget*>(window->FindBindingCell(action, column));
        return cell ? cell->GetText() : u"<no cell>";
    }
    std::string Binding(const char* action, int column) const
    {
        const DataNode* node = GetOrCreateChildNode(action, GetInputConfig(), column);
        return node ? FormatNodeInline(node) : "<none>";
    }
    // Only the first two colour channels are compared, and exactly, so a red line is one set to
    // full red without green.
    bool StatusIsRed() const { return status->GetColor()[0] == 1.0f && status->GetColor()[1] == 0.0f; }
    bool Pending(const char* name)
    {
        auto* dialog = dynamic_cast<WindowWidget*>(window->FindWidget(name));
        // The window manager the toolkit uses now (the scene manager's, made last).
        WindowManager* windows = GetUiWindowManager();
        // A dialog counts whether it is still waiting its turn or already open. The answer is also
        // false when the name finds no window, so a false check says something only beside a true
        // one for the same name.
        return dialog && windows && (windows->IsPending(dialog) || windows->IsModalOpen(dialog));
    }
    // The size comes from the real window, so it shows what the device did even when the options
    // say otherwise.
    void ClientSize(int& width, int& height) const { device->GetWindow()->GetClientSize(width, height); }

    SceneManager manager;
    OptionWindow* window = nullptr;  // owned by the window manager
    LabelWidget* status = nullptr;
};

// One row of the option table: the value set before opening, what the window must show, the
// change the player makes and the value applying must leave.
struct OptionRow {
    const char* name;
    std::function<void()> before;
    // Called after the window is shown and before anything is changed.
    std::function<bool(OptionWindowTest&)> shown;
    std::function<void(OptionWindowTest&)> change;
    // Called twice, before and after applying, and it must be false the first time. A row's change
    // therefore has to end at a value different from the one set in its first step.
    std::function<bool()> after;
};

// One window goes through all the rows in turn, so each row also starts from whatever the rows
// before it applied.
TEST_F(OptionWindowTest, EveryOptionShowsItsValueAndApplyingWritesTheChange)
{
    using T = OptionWindowTest;
    // A spin's selection is a position and not always the stored value: fsaa 4 is position 2, a
    // view range of 0.3 is position 1 and 0.9 is position 2. Writing back gives the choice's own
    // value, so position 2 of the racing range stores 1.0. The sliders are compared within 0.02.
    const std::vector<OptionRow> rows = {
        {"graphicDetail", [] { SetOption(kOptionGraphicDetail, 2); },
         [](T& t) { return t.Spin("graphicDetailOptionSpin")->GetSelection() == 2; },
         [](T& t) { t.Spin("graphicDetailOptionSpin")->SetSelection(0); }, [] { return GetOption(kOptionGraphicDetail) == 0; }},
        {"reflectionLevel", [] { SetOption(kOptionReflectionLevel, 0); },
         [](T& t) { return t.Spin("reflectionOptionSpin")->GetSelection() == 0; },
         [](T& t) { t.Spin("reflectionOptionSpin")->SetSelection(2); }, [] { return GetOption(kOptionReflectionLevel) == 2; }},
        {"shadowLevel", [] { SetOption(kOptionShadowLevel, 2); },
         [](T& t) { return t.Spin("shadowOptionSpin")->GetSelection() == 2; },
         [](T& t) { t.Spin("shadowOptionSpin")->SetSelection(0); }, [] { return GetOption(kOptionShadowLevel) == 0; }},
        {"motionBlur", [] { SetOption(kOptionMotionBlur, true); },
         [](T& t) { return t.Spin("motionBlurOptionSpin")->GetSelection() == 1; },
         [](T& t) { t.Spin("motionBlurOptionSpin")->SetSelection(0); }, [] { return !GetOption(kOptionMotionBlur); }},
        {"screenGlow", [] { SetOption(kOptionScreenGlow, true); }, [](T& t) { return t.Check("screenGlowOptionChk")->isChecked; },
         [](T& t) { t.Check("screenGlowOptionChk")->isChecked = false; }, [] { return !GetOption(kOptionScreenGlow); }},
        {"vsync", [] { SetOption(kOptionVsync, true); }, [](T& t) { return t.Check("vsyncOptionChk")->isChecked; },
         [](T& t) { t.Check("vsyncOptionChk")->isChecked = false; }, [] { return !GetOption(kOptionVsync); }},
        {"bumpMapping", [] { SetOption(kOptionBumpMapping, false); }, [](T& t) { return !t.Check("bumpMappingOptionChk")->isChecked; },
         [](T& t) { t.Check("bumpMappingOptionChk")->isChecked = true; }, [] { return GetOption(kOptionBumpMapping); }},
        {"racingViewRange", [] { SetOption(kOptionRacingViewRange, 0.3f); },
         [](T& t) { return t.Spin("racingViewRangeOptionSpin")->GetSelection() == 1; },
         [](T& t) { t.Spin("racingViewRangeOptionSpin")->SetSelection(2); }, [] { return GetOption(kOptionRacingViewRange) == 1.0f; }},
        {"roomMirrorRange", [] { SetOption(kOptionRoomMirrorRange, 0.9f); },
         [](T& t) { return t.Spin("roomMirrorViewRangeOptionSpin")->GetSelection() == 2; },
         [](T& t) { t.Spin("roomMirrorViewRangeOptionSpin")->SetSelection(0); }, [] { return GetOption(kOptionRoomMirrorRange) == 0.0f; }},
        {"roomMirrorDetail", [] { SetOption(kOptionRoomMirrorDetail, 0); },
         [](T& t) { return t.Spin("roomMirrorDetailOptionSpin")->GetSelection() == 0; },
         [](T& t) { t.Spin("roomMirrorDetailOptionSpin")->SetSelection(2); }, [] { return GetOption(kOptionRoomMirrorDetail) == 2; }},
        {"textureQuality", [] { SetOption(kOptionTextureQuality, 0); },
         [](T& t) { return t.Spin("textureQualityOptionSpin")->GetSelection() == 0; },
         [](T& t) { t.Spin("textureQualityOptionSpin")->SetSelection(1); }, [] { return GetOption(kOptionTextureQuality) == 1; }},
        {"fsaa", [] { SetOption(kOptionFsaa, 4); }, [](T& t) { return t.Spin("fsaaOptionSpin")->GetSelection() == 2; },
         [](T& t) { t.Spin("fsaaOptionSpin")->SelectValue("2"); }, [] { return GetOption(kOptionFsaa) == 2; }},
        {"useShaders", [] { SetOption(kOptionUseShaders, false); }, [](T& t) { return !t.Check("shaderChk")->isChecked; },
         [](T& t) { t.Check("shaderChk")->isChecked = true; }, [] { return GetOption(kOptionUseShaders); }},
        {"perPixelLighting", [] { SetOption(kOptionPerPixelLighting, true); }, [](T& t) { return t.Check("perPixelChk")->isChecked; },
         [](T& t) { t.Check("perPixelChk")->isChecked = false; }, [] { return !GetOption(kOptionPerPixelLighting); }},
        {"trilinearFiltering", [] { SetOption(kOptionTrilinearFiltering, false); }, [](T& t) { return !t.Check("trilinearChk")->isChecked; },
         [](T& t) { t.Check("trilinearChk")->isChecked = true; }, [] { return GetOption(kOptionTrilinearFiltering); }},
        {"masterVolume", [] { SetOption(kOptionMasterVolume, 0.25f); },
         [](T& t) { return std::abs(t.Slider("masterVolumeOptionSlider")->GetFraction() - 0.25f) < 0.02f; },
         [](T& t) { t.Slider("masterVolumeOptionSlider")->SetFraction(0.75f); },
         [] { return std::abs(GetOption(kOptionMasterVolume) - 0.75f) < 0.02f; }},
        {"effectVolume", [] { SetOption(kOptionEffectVolume, 0.5f); },
         [](T& t) { return std::abs(t.Slider("effectVolumeOptionSlider")->GetFraction() - 0.5f) < 0.02f; },
         [](T& t) { t.Slider("effectVolumeOptionSlider")->SetFraction(0.0f); }, [] { return GetOption(kOptionEffectVolume) < 0.02f; }},
        {"musicVolume", [] { SetOption(kOptionMusicVolume, 0.0f); },
         [](T& t) { return t.Slider("musicVolumeOptionSlider")->GetFraction() < 0.02f; },
         [](T& t) { t.Slider("musicVolumeOptionSlider")->SetFraction(1.0f); }, [] { return GetOption(kOptionMusicVolume) > 0.98f; }},
        {"directionSign", [] { SetOption(kOptionDirectionSign, false); }, [](T& t) { return !t.Check("showDirectionOptionChk")->isChecked; },
         [](T& t) { t.Check("showDirectionOptionChk")->isChecked = true; }, [] { return GetOption(kOptionDirectionSign); }},
        {"steerSensitivity", [] { SetOption(kOptionSteerSensitivity, 3.0f); },
         [](T& t) { return t.Spin("steerSensitivitySpin")->GetSelection() == 3; },
         [](T& t) { t.Spin("steerSensitivitySpin")->SetSelection(1); }, [] { return GetOption(kOptionSteerSensitivity) == 1.0f; }},
        {"autoReverse", [] { SetOption(kOptionAutoReverse, false); }, [](T& t) { return !t.Check("autoReverseOptionChk")->isChecked; },
         [](T& t) { t.Check("autoReverseOptionChk")->isChecked = true; }, [] { return GetOption(kOptionAutoReverse); }},
        {"backgroundMusic", [] { SetOption(kOptionBackgroundMusic, 1); },
         [](T& t) { return !t.Check("bgMusicChk")->isChecked && t.Check("bgMusicRandomChk")->isChecked; },
         [](T& t) { t.Check("bgMusicChk")->isChecked = true; }, [] { return GetOption(kOptionBackgroundMusic) == 0; }},
    };
    for (const OptionRow& row : rows) {
        SCOPED_TRACE(row.name);
        // The option is set while the window is hidden, because showing it is what fills the
        // widgets.
        row.before();
        window->Show();
        EXPECT_TRUE(row.shown(*this));
        EXPECT_FALSE(row.after());  // nothing is written before applying
        row.change(*this);
        ASSERT_TRUE(Act("applyOptions"));
        EXPECT_TRUE(row.after());
        window->Hide();
    }
    // The last apply saved the settings and the bindings.
    DataNode saved("saved");
    // The file is read back into a fresh node, so the checks below see what reached the disk and
    // not the options in memory.
    ASSERT_TRUE(saved.LoadFile(kConfigFileName));
    // The music row comes last and ends at 0. The detail checked next was changed by the first
    // row, so it must have survived all the later applies.
    EXPECT_EQ(saved.GetInt("backgroundMusic", -1), 0);
    EXPECT_EQ(saved.GetInt("graphicDetail", -1), 0);
    EXPECT_TRUE(fs::exists(kInputBindingsFile));
    // No temporary file may be left beside the saved settings.
    EXPECT_FALSE(fs::exists(std::string(kConfigFileName) + ".tmp"));
}

TEST_F(OptionWindowTest, TheTwoMusicBoxesChooseTheGamesMusicRandomOrListOrder)
{
    // Two boxes give four combinations but only three stored values: with both ticked the game's
    // music wins, so true and true store 0 just as true and false do.
    struct Case {
        bool music, random;
        int stored;
    };
    for (const Case& c : {Case{true, false, 0}, Case{false, true, 1}, Case{false, false, 2}, Case{true, true, 0}}) {
        SCOPED_TRACE(testing::Message() << c.music << c.random);
        window->Show();
        Check("bgMusicChk")->isChecked = c.music;
        Check("bgMusicRandomChk")->isChecked = c.random;
        Act("applyOptions");
        EXPECT_EQ(GetOption(kOptionBackgroundMusic), c.stored);
        window->Hide();
        // Shown again as stored: random is 1, list order 2.
        window->Show();
        // The boxes are rebuilt from the stored number and not from what was ticked. After both
        // were ticked, 0 is stored and only the first box comes back on.
        EXPECT_EQ(Check("bgMusicChk")->isChecked, c.stored == 0);
        EXPECT_EQ(Check("bgMusicRandomChk")->isChecked, c.stored == 1);
        window->Hide();
    }
}

TEST_F(OptionWindowTest, VsyncActsAtOnceAndReducedTexturesFollowTheQuality)
{
    window->Show();
    Check("vsyncOptionChk")->isChecked = true;
    Act("applyOptions");
    EXPECT_TRUE(GetOption(kOptionVsync));
    // The limit is read from the device's window straight after applying, without a restart or a
    // new device.
    EXPECT_GT(device->GetWindow()->GetFrameLimit(), 0);  // held to the display's rate
    // Off again: the program's own frame limit, never none.
    device->GetDisplaySettings().unsyncedFrameLimit = 120;
    Check("vsyncOptionChk")->isChecked = false;
    Act("applyOptions");
    // Switching the sync off has to bring in the limit set just above, 120, and not leave the one
    // that came with the sync.
    EXPECT_EQ(device->GetWindow()->GetFrameLimit(), 120);
    device->GetDisplaySettings().unsyncedFrameLimit = 0;
    window->Hide();
}

TEST_F(OptionWindowTest, ADisplayChangeCountsDownAndIsRevertedWithoutAnAnswer)
{
    // The options are set to the mode the device already has, so that the spin can find it among
    // the three listed and select position 1.
    SetOption(kOptionWindowWidth, 1024);
    SetOption(kOptionWindowHeight, 768);
    SetOption(kOptionDisplayFrequency, 60);
    window->Show();
    SpinWidget* modes = Spin("resolutionOptionSpin");
    ASSERT_EQ(modes->GetItemCount(), 3);
    EXPECT_EQ(modes->GetSelection(), 1);  // the mode in use
    EXPECT_EQ(modes->GetLabel()->GetText(), u"1024x768 (60Hz)");

    // Windowed, only the rate differs: no display change.
    modes->SetSelection(2);
    Act("applyOptions");
    // A countdown of -1 means that none is running.
    EXPECT_EQ(window->GetConfirmCountdown(), -1);
    EXPECT_FALSE(Pending("newConfirmResizeWin"));

    // Position 0 is 800x600, a different size, so this one does count as a display change even in
    // a window.
    modes->SetSelection(0);
    Act("applyOptions");
    EXPECT_TRUE(Pending("newConfirmResizeWin"));
    int width = 0, height = 0;
    ClientSize(width, height);
    EXPECT_EQ(width, 800);  // tried at once
    EXPECT_EQ(height, 600);
    auto* counter = Child<LabelWidget>("confirmResizeCounterLabel");
    // The first frame puts up 15 and its 16 ms are not taken off: 15000 is left after it. The 14
    // frames of 1000 that follow bring it to exactly 1000, shown as 1.
    Frames(1);
    EXPECT_EQ(counter->GetText(), u"15");
    Frames(1, 1000);
    EXPECT_EQ(counter->GetText(), u"14");
    Frames(13, 1000);
    EXPECT_EQ(counter->GetText(), u"1");
    EXPECT_EQ(window->GetConfirmCountdown(), 1000);
    // This frame uses up the last 1000 and the time runs out: the dialog closes, the window goes
    // back to its old size and the countdown returns to -1.
    Frames(1, 1000);
    EXPECT_EQ(window->GetConfirmCountdown(), -1);
    EXPECT_FALSE(Pending("newConfirmResizeWin"));
    ClientSize(width, height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    // The trial must leave no trace in the stored options, or the next start would use a size the
    // player never confirmed.
    EXPECT_EQ(GetOption(kOptionWindowWidth), 1024);
    EXPECT_EQ(GetOption(kOptionWindowHeight), 768);
    window->Hide();
}

// This ends the same way as the time-out above, but no frame is run, so the action itself has to
// do the whole return to the old mode.
TEST_F(OptionWindowTest, CancellingADisplayChangeRevertsItAtOnce)
{
    SetOption(kOptionWindowWidth, 1024);
    SetOption(kOptionWindowHeight, 768);
    SetOption(kOptionDisplayFrequency, 60);
    window->Show();
    Spin("resolutionOptionSpin")->SetSelection(0);
    Act("applyOptions");
    ASSERT_TRUE(Pending("newConfirmResizeWin"));
    EXPECT_TRUE(Act("cancelResize"));
    EXPECT_EQ(window->GetConfirmCountdown(), -1);
    EXPECT_FALSE(Pending("newConfirmResizeWin"));
    int width = 0, height = 0;
    ClientSize(width, height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    EXPECT_EQ(GetOption(kOptionWindowWidth), 1024);
    window->Hide();
}

// The words the window answers take the action; a word it does not know, or one whose source is
// not its own (a delete off any binding cell, the next edit off any macro), travels on.
TEST_F(OptionWindowTest, TheWindowTakesItsOwnWordsAndLetsTheRestTravelOn)
{
    window->Show();
    struct Case {
        const char* word;
        bool taken;
    };
    // The source is the mouse box, neither a binding cell nor a macro field, so "delete" and
    // "nextEdit" find nothing to act on. The resize words are taken even though no countdown is
    // running. "applyOption" lacks only the last letter of a known word and must not match.
    const Case cases[] = {
        {"resetOptions", true}, {"commitResize", true}, {"cancelResize", true}, {"watchOptReplay", true},
        {"delete", false},      {"nextEdit", false},    {"closeModal", false},  {"applyOption", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Act(c.word, Check("useMouseChk")), c.taken) << c.word;
    window->Hide();
}

TEST_F(OptionWindowTest, KeepingTheModeStoresItAndARestartOptionAsksAfterwards)
{
    SetOption(kOptionWindowWidth, 1024);
    SetOption(kOptionWindowHeight, 768);
    window->Show();
    Spin("resolutionOptionSpin")->SetSelection(0);
    CheckWidget* shaders = Check("shaderChk");
    // The box is flipped, not set, so the shader option changes whatever its value was, and with
    // it the need for a restart arises.
    shaders->isChecked = !shaders->isChecked;
    Act("applyOptions");
    EXPECT_TRUE(window->NeedsRestart());
    EXPECT_TRUE(Pending("newConfirmResizeWin"));
    EXPECT_FALSE(Pending("newNeedRestartWin"));  // the confirmation first
    // Two of the fifteen seconds pass, so the confirmation is still open when it is answered.
    Frames(2, 1000);
    ASSERT_TRUE(Act("commitResize"));
    EXPECT_FALSE(Pending("newConfirmResizeWin"));
    EXPECT_TRUE(Pending("newNeedRestartWin"));
    // Only the answer writes the tried mode into the options, along with its rate and the windowed
    // state, and from there into the device's own settings.
    EXPECT_EQ(GetOption(kOptionWindowWidth), 800);
    EXPECT_EQ(GetOption(kOptionWindowHeight), 600);
    EXPECT_EQ(GetOption(kOptionDisplayFrequency), 60);
    EXPECT_FALSE(GetOption(kOptionFullscreen));
    EXPECT_EQ(device->GetDisplaySettings().windowWidth, 800);
    // A later time-out has nothing left to revert.
    Frames(20, 1000);
    int width = 0, height = 0;
    ClientSize(width, height);
    // Twenty seconds are more than the full countdown. If the confirmation had left it running,
    // the window would be 1024 wide again by now.
    EXPECT_EQ(width, 800);
    // The restart question is still open, so the windows are cleared here. The option window goes
    // with them, which is why the pointer is dropped on the next line.
    hooks.GetWindowManager()->Clear();
    window = nullptr;
    // The kept mode is the device's mode now, so the size that SetUp chose is put back by hand.
    ASSERT_TRUE(device->SetDisplayMode(1024, 768, 60, false));
}

TEST_F(OptionWindowTest, WithoutDisplayModesTheSizeInUseIsShownAndNothingChanges)
{
    // The list is emptied after the window was made. The single entry found below shows that the
    // spin is filled on each showing.
    device->EnumerateDisplayModes(32, {});
    SetOption(kOptionWindowWidth, 1024);
    SetOption(kOptionWindowHeight, 768);
    // A rate the system does not know is left out rather than named "0Hz".
    const struct {
        int frequency;
        const char16_t* shown;
    } cases[] = {{0, u"1024x768"}, {60, u"1024x768 (60Hz)"}};
    SpinWidget* modes = Spin("resolutionOptionSpin");
    for (const auto& c : cases) {
        SetOption(kOptionDisplayFrequency, c.frequency);
        window->Show();
        // With nothing listed, the one entry is built from the stored width, height and rate.
        // Applying it later finds no difference, so no countdown starts.
        ASSERT_EQ(modes->GetItemCount(), 1);
        EXPECT_EQ(modes->GetLabel()->GetText(), c.shown) << c.frequency;
        window->Hide();
    }
    window->Show();
    Act("applyOptions");
    EXPECT_EQ(window->GetConfirmCountdown(), -1);
    EXPECT_EQ(GetOption(kOptionWindowWidth), 1024);
    window->Hide();
}

TEST_F(OptionWindowTest, AKeyTakenFromAnotherActionLeavesItUnboundWithARedLine)
{
    window->Show();
    // The test depends on this default binding. If it changed, the capture below would meet no
    // conflict and prove nothing.
    ASSERT_EQ(Binding("shiftUp", 0), "keyboard button a");
    EXPECT_EQ(CellText("shiftUp", 0), u"a");

    // "shiftDown" column 0 takes "shiftUp"'s key.
    ASSERT_TRUE(Click(window->FindBindingCell("shiftDown", 0)));
    // One click starts the capture in three places: the window waits for a button, the cell shows
    // the prompt, and the scene manager holds back the menus' input.
    EXPECT_EQ(window->GetDetectMode(), OptionWindow::kDetectButton);
    EXPECT_EQ(CellText("shiftDown", 0), u"Press a key...");
    EXPECT_TRUE(manager.IsIgnoringInput());
    // A click reaches no widget while the capture runs.
    InputEvent click;
    click.type = InputEvent::kButtonDown;
    click.button = InputEvent::kLeft;
    // True means the manager has swallowed the click. Without that, a click during the capture
    // could press whatever lies under the cursor.
    EXPECT_TRUE(manager.OnMouse(click));
    Frames(1);
    keyboard.Hold("a");
    Frames(2);
    EXPECT_EQ(window->GetDetectMode(), OptionWindow::kDetectIdle);
    EXPECT_FALSE(manager.IsIgnoringInput());
    EXPECT_EQ(Binding("shiftDown", 0), "keyboard button a");
    // A key may drive only one action. The newcomer keeps it, the former owner's column becomes
    // "none", and the red line names both the key and the action that lost it.
    EXPECT_EQ(Binding("shiftUp", 0), "none");
    EXPECT_TRUE(StatusIsRed());
    EXPECT_EQ(status->GetText(), u"a no longer controls Shift up.");
    keyboard.Hold("a", false);

    // The same key for "shiftDown" column 1 clears its own column 0, silently.
    window->Show();
    ASSERT_TRUE(Click(window->FindBindingCell("shiftDown", 1)));
    keyboard.Hold("a");
    Frames(2);
    EXPECT_EQ(Binding("shiftDown", 1), "keyboard button a");
    EXPECT_EQ(Binding("shiftDown", 0), "none");
    // The key has only moved between two columns of one action, which still answers to it, so
    // there is nothing to warn about.
    EXPECT_FALSE(StatusIsRed());
    keyboard.Hold("a", false);
    window->Hide();
}

// The flush hook is a plain function pointer and carries no state, so the count has to be global.
// The test sets it to zero itself.
int gFlushes = 0;
void CountFlush() { ++gFlushes; }

TEST_F(OptionWindowTest, ACaptureDoesNotFlushTheDevicesWhileItWaits)
{
    // A flush drops the key events not yet read: one in every frame would drop the key itself.
    SetDrivingControlsFlush(&CountFlush);
    gFlushes = 0;
    window->Show();
    ASSERT_TRUE(Click(window->FindBindingCell("horn", 0)));
    Frames(5);
    EXPECT_EQ(gFlushes, 0);
    keyboard.Hold("k");
    Frames(2);
    EXPECT_EQ(Binding("horn", 0), "keyboard button k");
    EXPECT_EQ(gFlushes, 1);  // once, as the menus take the input back
    keyboard.Hold("k", false);
    // The hook is global too and would go on being called in later tests.
    SetDrivingControlsFlush(nullptr);
    window->Hide();
}

TEST_F(OptionWindowTest, SteeringTakesTwoKeysAndClippedHalvesOfOneAxisDoNotCollide)
{
    window->Show();
    ASSERT_TRUE(Click(window->FindBindingCell("steer", 0)));
    // Steering needs both directions, so its capture has two stages: the right key first, then the
    // left. A button action has only one.
    EXPECT_EQ(window->GetDetectMode(), OptionWindow::kDetectSteerFirst);
    EXPECT_EQ(CellText("steer", 0), u"Right key or axis...");
    keyboard.Hold("d");
    Frames(1);
    EXPECT_EQ(CellText("steer", 0), u"Now the left key...");
    // The first key is let go for a frame before the second is pressed, so the two stages are fed
    // one key each.
    keyboard.Hold("d", false);
    Frames(1);
    keyboard.Hold("q");
    Frames(2);
    EXPECT_EQ(window->GetDetectMode(), OptionWindow::kDetectIdle);
    // Steering counts positive to the left: the left-hand key drives it up.
    EXPECT_EQ(Binding("steer", 0), "keyboard(inc q, dec d)");
    keyboard.Hold("q", false);

    // Throttle on one clipped half of a stick's axis; brake caught on the other half stays
    // beside it, brake caught on the same half takes the axis from the throttle.
    std::unique_ptr<DataNode> tree(GetInputConfig()->Clone());
    DataNode parsed("parsed");
    parsed.ParseText("joystick ( axis y, negate, clip pos )\n");
    // ReplaceWith hands back the node it took out, which is then the caller's to delete. The new
    // one is cloned because the parsed tree keeps owning its own child.
    delete GetOrCreateChildNode("accel", tree.get(), 1)->ReplaceWith(parsed.FirstChild()->Clone());
    // The edited clone is applied as a whole, so the throttle's binding comes in the way a loaded
    // set of bindings would.
    ApplyInputConfig(tree.get());
    ASSERT_EQ(Binding("accel", 1), "joystick(axis y, negate, clip pos)");
    ASSERT_TRUE(Click(window->FindBindingCell("brake", 1)));
    EXPECT_EQ(window->GetDetectMode(), OptionWindow::kDetectAxis);
    // Axis 1 is y. A push to 20000 gives the positive half, written without "negate", while the
    // throttle holds the negated half, so the two can share the stick.
    joystick.SetAxis(1, 20000);
    Frames(2);
    EXPECT_EQ(Binding("brake", 1), "joystick(axis y, clip pos, deadzone .1, smooth 30)");
    EXPECT_EQ(Binding("accel", 1), "joystick(axis y, negate, clip pos)");
    // The stick goes back to the middle before the next capture starts, so only the new deflection
    // can be caught.
    joystick.SetAxis(1, 0);
    ASSERT_TRUE(Click(window->FindBindingCell("brake", 2)));
    joystick.SetAxis(1, -20000);
    Frames(2);
    // At -20000 the half is the throttle's own. The texts still differ, since the caught one also
    // carries a dead zone and smoothing, so the conflict is decided by the axis and its half and
    // not by comparing whole bindings.
    EXPECT_EQ(Binding("brake", 2), "joystick(axis y, negate, clip pos, deadzone .1, smooth 30)");
    EXPECT_EQ(Binding("accel", 1), "none");
    EXPECT_TRUE(StatusIsRed());
    joystick.SetAxis(1, 0);
    window->Hide();
}

TEST_F(OptionWindowTest, ClosingWithoutApplyingRestoresTheBindingsAndDeleteClearsOne)
{
    window->Show();
    ASSERT_TRUE(Click(window->FindBindingCell("horn", 0)));
    keyboard.Hold("k");
    Frames(2);
    keyboard.Hold("k", false);
    EXPECT_EQ(Binding("horn", 0), "keyboard button k");
    window->Hide();
    // A capture changes the live bindings at once, so that it can be seen and tried. Hiding
    // without applying puts back the copy taken earlier and then discards it, as the next check
    // shows.
    EXPECT_EQ(Binding("horn", 0), "keyboard button h");
    EXPECT_FALSE(window->HasInputBackup());

    window->Show();
    // The cell is passed as the source because it is what tells the window which action and column
    // to clear.
    ASSERT_TRUE(Act("delete", window->FindBindingCell("horn", 0)));
    EXPECT_EQ(Binding("horn", 0), "none");
    EXPECT_EQ(CellText("horn", 0), u"Not set");
    Act("applyOptions");
    window->Hide();
    EXPECT_EQ(Binding("horn", 0), "none");  // applied: kept
    DataNode saved("saved");
    ASSERT_TRUE(saved.LoadFile(kInputBindingsFile));
    // The first child of an action's node is its column 0. An unbound column is saved as "none"
    // and not left out.
    EXPECT_EQ(FormatNodeInline(saved.FindChild("horn")->FirstChild()), "none");
}

TEST_F(OptionWindowTest, HidingOrDestroyingTheWindowDuringACaptureEndsIt)
{
    window->Show();
    ASSERT_TRUE(Click(window->FindBindingCell("horn", 0)));
    ASSERT_TRUE(manager.IsIgnoringInput());
    // Hiding must end the capture, or the scene manager would go on ignoring the menus' input with
    // no window left to catch a key.
    window->Hide();
    EXPECT_FALSE(manager.IsIgnoringInput());
    EXPECT_EQ(window->GetDetectMode(), OptionWindow::kDetectIdle);

    window->Show();
    ASSERT_TRUE(Click(window->FindBindingCell("horn", 0)));
    keyboard.Hold("k");
    // The key is already down but no frame has run, so it has not been caught. Destroying the
    // window must both release the input and put the old bindings back.
    hooks.GetWindowManager()->Clear();  // a scene switch: the window goes
    window = nullptr;
    EXPECT_FALSE(manager.IsIgnoringInput());
    EXPECT_EQ(Binding("horn", 0), "keyboard button h");  // the bindings of before
    keyboard.Hold("k", false);
}

TEST_F(OptionWindowTest, FeedbackAndMouseSteeringActAtOnce)
{
    // The player's bindings have no strengths of their own: the defaults' are shown.
    ASSERT_EQ(GetInputConfig()->FindChild("feedback"), nullptr);
    window->Show();
    SpinWidget* bumpy = Spin("ffbBumpySpin");
    EXPECT_EQ(bumpy->GetSelection(), 2);
    EXPECT_EQ(Spin("ffbCollisionSpin")->GetSelection(), 3);
    EXPECT_EQ(Spin("ffbEngineVibrationSpin")->GetSelection(), 1);
    bumpy->SetSelection(3);
    // Setting the selection in code tells the window nothing. The click with no action, coming
    // from the spin, is what makes it act.
    ASSERT_TRUE(Click(bumpy));
    EXPECT_EQ(GetInputConfig()->GetInt("feedback.bumpy", -1), 3);
    // The player touched only one strength, but the whole set is written. Collision therefore
    // appears with the 3 that was on show as a default.
    EXPECT_EQ(GetInputConfig()->GetInt("feedback.collision", -1), 3);
    EXPECT_EQ(GetFeedbackGain(kDeviceKindJoystick, kGainBumpy), 3);  // the stick drives with it now

    CheckWidget* mouse = Check("useMouseChk");
    mouse->isChecked = true;
    ASSERT_TRUE(Click(mouse));
    const DataNode* steer = GetInputConfig()->Find("steer.mouse");
    ASSERT_NE(steer, nullptr);
    EXPECT_EQ(FormatNodeInline(steer), "mouse(axis x, negate, speed .3, deadzone .0)");
    mouse->isChecked = false;
    Click(mouse);
    // Clearing the box removes the mouse node from the steering altogether; it does not leave an
    // unbound one behind.
    EXPECT_EQ(GetInputConfig()->Find("steer.mouse"), nullptr);
    window->Hide();
    EXPECT_EQ(GetInputConfig()->FindChild("feedback"), nullptr);  // not applied: as before
}

TEST_F(OptionWindowTest, EachMacroLabelStandsBesideItsFieldOnTheRowOfItsKeys)
{
    GetGameSession()->StartOfflineRace();
    window->Show();
    auto* tabs = Child<TabbedWindowWidget>("optionTabs");
    // The tab is looked up by its page's name, so the test does not depend on the order of the
    // tabs.
    for (int tab = 0; tab < tabs->GetTabCount(); ++tab) {
        if (tabs->GetTab(tab)->page->GetName() == std::string("optPageChat"))
            tabs->SelectTab(tab);
    }
    auto* page = Child<WindowWidget>("optPageChat");
    // The overlap check looks at shown controls only, so on a hidden page it would have nothing to
    // compare.
    ASSERT_TRUE(page->IsShown());
    // An empty text means that no two controls overlap. Otherwise the text appears in the failure
    // message.
    EXPECT_EQ(layout_check::Overlaps(layout_check::ShownControls(page)), "");
    // A field is on its macro's row of key bindings.
    for (int i = 1; i <= 8; ++i) {
        auto* edit = Child<EditWidget>(("macroOptEdit" + std::to_string(i)).c_str());
        auto* label = Child<LabelWidget>(("macroOptLabel" + std::to_string(i)).c_str());
        EXPECT_FLOAT_EQ(layout_check::BoxOf(edit).bottom, layout_check::BoxOf(label).bottom) << i;
    }
}

TEST_F(OptionWindowTest, MacrosAreCheckedStoredOfflineAndRefusalsShowTheText)
{
    GetGameSession()->StartOfflineRace();
    window->Show();
    EXPECT_EQ(Child<LabelWidget>("macroOptLabel1")->GetText(), u"Macro (f1)");
    EXPECT_EQ(Child<EditWidget>("macroOptEdit1")->GetText(), std::u16string(u"Hello!"));
    Child<EditWidget>("macroOptEdit3")->SetText(u"  100%s  ");
    Act("applyOptions");
    // The fields are numbered from 1 and the session's macros from 0, so field 3 is macro 2 here.
    EXPECT_EQ(std::u16string(GetGameSession()->GetChatMacro(2)), u"100%s");  // trimmed, stored at once
    EXPECT_EQ(std::u16string(Child<EditWidget>("macroOptEdit3")->GetText()), u"100%s");

    // The server refused macro 3: its text as typed, once; a number outside 1..8 is one line.
    window->OnSetChatMacrosFailed(3);
    EXPECT_EQ(status->GetText(), u"This macro cannot be used: 100%s");
    window->OnSetChatMacrosFailed(9);
    // No ninth field exists to show a text from, so the number is only logged.
    EXPECT_TRUE(log.Has("OptionWindow: refused chat macro out of range; number=9"));

    Child<EditWidget>("macroOptEdit5")->SetText(u"   ");
    Act("applyOptions");
    // Three spaces are trimmed down to nothing, which is refused before it is stored. Macro 4,
    // field 5, keeps its default text.
    EXPECT_EQ(status->GetText(), u"A chat macro cannot be empty.");
    EXPECT_EQ(std::u16string(GetGameSession()->GetChatMacro(4)), u"Thanks!");
    window->Hide();
}

TEST_F(OptionWindowTest, ResetPutsTheDefaultsBackAndNextEditWalksTheMacros)
{
    // Both options start away from their defaults, so the reset has something to change.
    SetOption(kOptionMasterVolume, 0.2f);
    SetOption(kOptionBackgroundMusic, 2);
    window->Show();
    ASSERT_TRUE(Click(window->FindBindingCell("horn", 0)));
    keyboard.Hold("k");
    Frames(2);
    keyboard.Hold("k", false);
    Child<EditWidget>("macroOptEdit2")->SetText(u"mine");
    // Reset needs no apply after it. The checks below find the options, the live bindings and the
    // widgets all back at their defaults straight after this one action.
    ASSERT_TRUE(Act("resetOptions"));
    EXPECT_EQ(GetOption(kOptionMasterVolume), 1.0f);
    EXPECT_EQ(GetOption(kOptionBackgroundMusic), 0);
    EXPECT_EQ(Binding("horn", 0), "keyboard button h");
    EXPECT_EQ(CellText("horn", 0), u"h");
    EXPECT_NEAR(Slider("masterVolumeOptionSlider")->GetFraction(), 1.0f, 0.02f);
    EXPECT_EQ(std::u16string(Child<EditWidget>("macroOptEdit2")->GetText()), u"Good luck, have fun.");

    // From macro 8 the next edit is macro 1.
    EditWidget* last = Child<EditWidget>("macroOptEdit8");
    ASSERT_TRUE(Act("nextEdit", last));
    // The pushed state is how an edit field shows that it has the typing.
    EXPECT_EQ(Child<EditWidget>("macroOptEdit1")->GetState(), Widget::kStatePushed);
    window->Hide();
}

// A race replay of the course, drivers and laps given, with two recorded frames; false when it
// could not be written.
bool WriteRaceReplay(const char* path, int courseId, int drivers, int laps)
{
    // Everything starts at zero, and only the fields the replay page or the writer needs are
    // filled in.
    ReplayInfo info{};
    info.interval = 100;
    info.field67Value = 5000;
    info.courseId = courseId;
    info.userCount = drivers;
    info.teamCount = 1;
    info.lapCount = laps;
    info.roomFlagA = true;
    // The method and the shape are looked up by name, so the helper does not depend on their
    // numbers.
    info.clampMethod = ClampMethodFromName("B");
    info.collisionShape = CollisionShapeFromName("mesh");
    info.carCount = drivers;
    // One entry per driver, the same number as the counts given in the header above.
    std::vector<ReplayUser> users(static_cast<std::size_t>(drivers));
    for (int u = 0; u < drivers; ++u) {
        users[std::size_t(u)] = ReplayUser{};
        // Drivers are called A, B, C and so on. The rest of the name is zero from the line before,
        // which ends the text after one letter.
        users[std::size_t(u)].name[0] = char16_t(u'A' + u);
        users[std::size_t(u)].slot = u;
        users[std::size_t(u)].carId = 101;
    }
    // Two frames with one record for each driver: four drivers make eight records. The frame count
    // passed at the end must agree with this.
    std::vector<CarStateRecord> states(static_cast<std::size_t>(2 * drivers));
    for (CarStateRecord& state : states) {
        state.Clear();
        state.orientation = Quaternion::Identity();
    }
    return WriteReplayCopy(path, info, users, states, 2);
}

TEST_F(OptionWindowTest, TheReplayPageDescribesEachReplayFromItsHeaderAndPlaysThePickedOne)
{
    fs::copy_file(GameSourcePath("/Asset/Data/id.g"), "Resource/Data/id.g", fs::copy_options::overwrite_existing);
    // The catalogue is shared by the whole program, so what an earlier test loaded is dropped
    // first. The course names expected below come from the file just copied.
    IdCatalog::Clear();
    ASSERT_TRUE(IdCatalog::Load("Data/id.g"));
    // The player without a profile keeps his replays in the offline folder.
    fs::remove_all("save/offline");
    fs::create_directories("save/offline");
    ASSERT_TRUE(WriteRaceReplay("save/offline/Harbour sprint.qvr", 1, 4, 3));
    ASSERT_TRUE(WriteRaceReplay("save/offline/Pines.qvr", 2, 2, 5));
    // A file cut inside its header, and a text file under a replay's name.
    {
        // The block closes both streams at its end, so the cut copy is on disk before the page
        // reads the folder.
        std::ifstream whole("save/offline/Pines.qvr", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
        std::ofstream("save/offline/Cut.qvr", std::ios::binary) << bytes.substr(0, 24);
    }
    std::ofstream("save/offline/Anything.qvr") << "not a replay\n";
    std::ofstream("save/offline/Notes.txt") << "not listed\n";

    window->Show();
    auto* list = Child<ListWidget>("optReplayList");
    ASSERT_NE(list, nullptr);
    struct Row {
        std::u16string name, course, drivers, laps;
    };
    // The rows are expected in order of name, not in the order the files were written. Unreadable
    // replays keep their row, with a message in place of the course, while the text file has none.
    const std::vector<Row> expected = {
        {u"Anything", u"Unreadable file", u"", u""},
        {u"Cut", u"Unreadable file", u"", u""},
        {u"Harbour sprint", u"Harbour Loop", u"4", u"3"},
        {u"Pines", u"Pine Valley", u"2", u"5"},
    };
    // This has to stop the test, since the loop below uses the row number as an index into the
    // expected rows.
    ASSERT_EQ(list->GetRowCount(), int(expected.size()));
    const auto cell = [&](int row, int column) {
        // A cell without text may give null, which is compared here as an empty string.
        const char16_t* text = list->GetCellText(row, column);
        return std::u16string(text ? text : u"");
    };
    for (int row = 0; row < list->GetRowCount(); ++row) {
        const Row& want = expected[std::size_t(row)];
        EXPECT_EQ(cell(row, 0), want.name) << row;
        EXPECT_EQ(cell(row, 1), want.course) << row;
        EXPECT_EQ(cell(row, 2), want.drivers) << row;
        EXPECT_EQ(cell(row, 3), want.laps) << row;
    }
    EXPECT_TRUE(log.Has("OptionWindow: replay header refused; path=save/offline/Anything.qvr"));
    EXPECT_EQ(Child<LabelWidget>("optReplayStatusLabel")->GetText(), u"");
    // The first readable file is picked; the unreadable ones cannot be.
    EXPECT_EQ(list->GetSelectedIndex(), 2);
    // Row 1 is the cut file. The list must refuse it, or watching could start a replay that cannot
    // be read.
    EXPECT_FALSE(list->SelectRow(1));

    ASSERT_TRUE(list->SelectRow(3));
    ASSERT_TRUE(Act("watchOptReplay", Child<ButtonWidget>("optWatchReplayBtn")));
    ASSERT_NE(GetGameSession()->GetReplayToPlay(), nullptr);
    // Watching leaves the path in the session and asks the scene manager for the replay scene. The
    // switch is only pending here, so the window is still there to be hidden.
    EXPECT_EQ(std::string(GetGameSession()->GetReplayToPlay()), "save/offline/Pines.qvr");
    EXPECT_EQ(manager.GetPendingScene(), "replay");
    window->Hide();

    // With no replays left the page says so and watching does nothing.
    fs::remove_all("save/offline");
    // The path left by the first half is cleared, so a null at the end proves that watching set
    // nothing.
    GetGameSession()->SetReplayToPlay(nullptr);
    window->Show();
    EXPECT_EQ(list->GetRowCount(), 0);
    EXPECT_EQ(Child<LabelWidget>("optReplayStatusLabel")->GetText(), u"There are no replays yet.");
    // The window still takes the word with an empty list; it only has nothing to play.
    ASSERT_TRUE(Act("watchOptReplay"));
    EXPECT_EQ(GetGameSession()->GetReplayToPlay(), nullptr);
    window->Hide();
}

}  // namespace
