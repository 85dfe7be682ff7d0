// The options window's settings: the option widgets loaded from the configuration values and
// written back, the control settings, the display mode and its confirmation, the reset.

#include "screens/OptionWindow.h"

#include "core/ConfigValue.h"
#include "core/DataNode.h"
#include "core/Log.h"
#include "core/OptionCatalogue.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "device/GlDevice.h"
#include "engine/SceneManager.h"
#include "game/DrivingControls.h"
#include "game/session/CommunityModel.h"
#include "game/session/GarageModel.h"
#include "game/session/SessionModels.h"
#include "render/RenderDevice.h"
#include "ui/CheckWidget.h"
#include "ui/LabelWidget.h"
#include "ui/ScrollWidgets.h"
#include "ui/SpinWidget.h"
#include "ui/UiContext.h"
#include "ui/WindowManager.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Shared by all option windows and not owned. While it is null, DisplayDevice falls back to
// gRenderDevice.
GlDevice* gOptionDisplayDevice = nullptr;

// The result may still be null when neither device is set, so callers test it before use.
GlDevice* DisplayDevice() { return gOptionDisplayDevice ? gOptionDisplayDevice : gRenderDevice; }

// The force-feedback keys, in the order of the window's spins.
const char* const kFeedbackKeys[OptionWindow::kFeedbackSpinCount] = {"bumpy", "collision", "aligning", "friction",
                                                                     "engineVibration"};
// Index i pairs a spin here with its key in kFeedbackKeys: entry 2 is "ffbAligningSpin" and
// "aligning". Both tables have to be reordered together.
const char* const kFeedbackSpinNames[OptionWindow::kFeedbackSpinCount] = {
    "ffbBumpySpin", "ffbCollisionSpin", "ffbAligningSpin", "ffbFrictionSpin", "ffbEngineVibrationSpin"};

// The three view ranges a range spin offers, by index.
constexpr float kViewRanges[3] = {0.0f, 0.5f, 1.0f};

// Snaps a stored range to the nearest choice: 0.3 lies 0.3 from 0.0 and 0.2 from 0.5, so it gives
// index 1. The strict comparison leaves a tie with the lower index: 0.25 gives 0 and 0.75 gives 1.
int NearestRangeIndex(float value)
{
    int best = 0;
    for (int i = 1; i < 3; ++i) {
        if (std::fabs(value - kViewRanges[i]) < std::fabs(value - kViewRanges[best]))
            best = i;
    }
    return best;
}

// An index outside the table is clamped to its ends: -1 gives 0.0 and 5 gives 1.0.
float RangeOfIndex(int index) { return kViewRanges[index < 0 ? 0 : index > 2 ? 2 : index]; }

// The selected item's value text as a number, 0 when nothing is selected.
int SelectedValueNumber(const SpinWidget* spin)
{
    if (!spin || spin->GetItemCount() == 0)
        return 0;
    // The number is read from the item's value text and not from its position: an item in place 2
    // with the value "4" gives 4. A text that does not start with a number gives 0.
    return std::atoi(spin->GetItemValue(spin->GetSelection()));
}

void WriteIntIfChanged(IntOption option, int value)
{
    if (GetOption(option) != value)
        SetOption(option, value);
}

// Either the bar or the slider inside it may be null; both cases read as 0.
float SliderFraction(const ScrollBarWidget* slider)
{
    return slider && slider->GetSlider() ? slider->GetSlider()->GetFraction() : 0.0f;
}

void SetSliderFraction(ScrollBarWidget* slider, float fraction)
{
    if (slider && slider->GetSlider())
        slider->GetSlider()->SetFraction(fraction);
}

}  // namespace

void OptionWindow::SetDisplayDevice(GlDevice* device) { gOptionDisplayDevice = device; }

// Has to run before the options are loaded or applied, because those methods use many of these
// pointers without a null test.
void OptionWindow::RequireOptionWidgets()
{
    for (int i = 0; i < kFeedbackSpinCount; ++i)
        RequireChild(kFeedbackSpinNames[i], feedbackSpins[i]);
    RequireChild("resolutionOptionSpin", resolutionSpin);
    RequireChild("graphicDetailOptionSpin", graphicDetailSpin);
    RequireChild("reflectionOptionSpin", reflectionSpin);
    RequireChild("shadowOptionSpin", shadowSpin);
    RequireChild("motionBlurOptionSpin", motionBlurSpin);
    RequireChild("screenGlowOptionChk", screenGlowChk);
    RequireChild("fullscreenOptionChk", fullscreenChk);
    RequireChild("vsyncOptionChk", vsyncChk);
    RequireChild("bumpMappingOptionChk", bumpMappingChk);
    RequireChild("racingViewRangeOptionSpin", racingViewRangeSpin);
    RequireChild("roomMirrorViewRangeOptionSpin", roomMirrorRangeSpin);
    RequireChild("roomMirrorDetailOptionSpin", roomMirrorDetailSpin);
    RequireChild("textureQualityOptionSpin", textureQualitySpin);
    RequireChild("fsaaOptionSpin", fsaaSpin);
    RequireChild("shaderChk", shaderChk);
    RequireChild("perPixelChk", perPixelChk);
    RequireChild("trilinearChk", trilinearChk);
    RequireChild("masterVolumeOptionSlider", masterVolumeSlider);
    RequireChild("effectVolumeOptionSlider", effectVolumeSlider);
    RequireChild("musicVolumeOptionSlider", musicVolumeSlider);
    RequireChild("showDirectionOptionChk", showDirectionChk);
    RequireChild("showGuideOptionChk", showGuideChk);
    RequireChild("steerSensitivitySpin", steerSensitivitySpin);
    RequireChild("bgMusicChk", bgMusicChk);
    RequireChild("bgMusicRandomChk", bgMusicRandomChk);
    RequireChild("autoReverseOptionChk", autoReverseChk);
    RequireChild("useMouseChk", useMouseChk);
}

namespace {

// A display mode as the resolution spin names it; a rate the system does not know (0) is left out.
void FormatDisplayMode(char16_t* text, std::size_t count, int width, int height, int frequency)
{
    // 1920 by 1080 at 60 reads "1920x1080 (60Hz)", and with a rate of 0 just "1920x1080".
    if (frequency > 0)
        SafeSwprintf(text, count, u"%dx%d (%dHz)", width, height, frequency);
    else
        SafeSwprintf(text, count, u"%dx%d", width, height);
}

}  // namespace

void OptionWindow::LoadDisplayModes()
{
    resolutionSpin->Clear();
    const int width = GetOption(kOptionWindowWidth);
    const int height = GetOption(kOptionWindowHeight);
    const int frequency = GetOption(kOptionDisplayFrequency);
    char16_t text[64];
    GlDevice* device = DisplayDevice();
    // Takes the place of the device's list when there is no device. It is a named local so that
    // the reference below stays valid to the end of the method.
    const std::vector<DisplayMode> none;
    const std::vector<DisplayMode>& modes = device ? device->GetDisplayModes() : none;
    if (modes.empty()) {
        // Nothing to choose from: the spin names the size in use and applying changes nothing.
        FormatDisplayMode(text, 64, width, height, frequency);
        resolutionSpin->AddItem(text, "current");
        resolutionSpin->SetSelection(0);
        return;
    }
    // The first mode stays selected when none matches the stored size and rate; when several
    // match, the last one wins.
    int selected = 0;
    // The items follow the device's list without gaps, since ApplyOptions uses the spin's
    // selection as an index into that same list. Filtering or sorting here would pick the wrong
    // mode there.
    for (std::size_t i = 0; i < modes.size(); ++i) {
        const DisplayMode& mode = modes[i];
        FormatDisplayMode(text, 64, mode.width, mode.height, mode.frequency);
        char value[24];
        std::snprintf(value, sizeof(value), "%zu", i);
        resolutionSpin->AddItem(text, value);
        if (mode.width == width && mode.height == height && mode.frequency == frequency)
            selected = static_cast<int>(i);
    }
    resolutionSpin->SetSelection(selected);
}

// Shows the configuration in the widgets and changes no option itself. Its conversions are undone
// in ApplyOptions, so a change to how an option is shown here needs the matching change there.
void OptionWindow::LoadOptionWidgets()
{
    LoadDisplayModes();
    graphicDetailSpin->SetSelection(GetOption(kOptionGraphicDetail));
    reflectionSpin->SetSelection(GetOption(kOptionReflectionLevel));
    shadowSpin->SetSelection(GetOption(kOptionShadowLevel));
    // An on/off option on a spin: item 0 is off and item 1 is on, and ApplyOptions reads anything
    // but 0 as on.
    motionBlurSpin->SetSelection(GetOption(kOptionMotionBlur) ? 1 : 0);
    screenGlowChk->isChecked = GetOption(kOptionScreenGlow);
    fullscreenChk->isChecked = GetOption(kOptionFullscreen);
    vsyncChk->isChecked = GetOption(kOptionVsync);
    bumpMappingChk->isChecked = GetOption(kOptionBumpMapping);
    racingViewRangeSpin->SetSelection(NearestRangeIndex(GetOption(kOptionRacingViewRange)));
    roomMirrorRangeSpin->SetSelection(NearestRangeIndex(GetOption(kOptionRoomMirrorRange)));
    roomMirrorDetailSpin->SetSelection(GetOption(kOptionRoomMirrorDetail));
    textureQualitySpin->SetSelection(GetOption(kOptionTextureQuality));
    char fsaa[16];
    std::snprintf(fsaa, sizeof(fsaa), "%d", GetOption(kOptionFsaa));
    // Chosen by value text and not by position, to match the way ApplyOptions reads it: a stored 4
    // looks for the item "4".
    fsaaSpin->SelectValue(fsaa);
    shaderChk->isChecked = GetOption(kOptionUseShaders);
    perPixelChk->isChecked = GetOption(kOptionPerPixelLighting);
    trilinearChk->isChecked = GetOption(kOptionTrilinearFiltering);
    SetSliderFraction(masterVolumeSlider, GetOption(kOptionMasterVolume));
    SetSliderFraction(effectVolumeSlider, GetOption(kOptionEffectVolume));
    SetSliderFraction(musicVolumeSlider, GetOption(kOptionMusicVolume));
    showDirectionChk->isChecked = GetOption(kOptionDirectionSign);
    const GarageModel* garage = GetGarageModel();
    // Ticked as long as the guide's bits are not all set, and also when there is no garage model
    // to ask.
    showGuideChk->isChecked = garage ? !garage->GetGuideState().Bits().IsFull() : true;
    // The option is a float but holds the spin's index: 2.0 selects item 2. The cast drops a
    // fraction, so 1.7 would select item 1.
    steerSensitivitySpin->SetSelection(static_cast<int>(GetOption(kOptionSteerSensitivity)));
    const int music = GetOption(kOptionBackgroundMusic);
    // The reverse of the rule in ApplyOptions: 0 ticks the first box, 1 the second, and any other
    // value leaves both unticked.
    bgMusicChk->isChecked = music == 0;
    bgMusicRandomChk->isChecked = music == 1;
    autoReverseChk->isChecked = GetOption(kOptionAutoReverse);
}

// Loads the strengths, the mouse box and the cell texts from the live bindings. It runs again
// after a reset, so each step has to bear being repeated.
void OptionWindow::LoadControls()
{
    const DataNode* live = GetInputConfig();
    // Captures and deletions change the live bindings at once, so the state before them has to be
    // copied here. After ResetOptions the copy holds the bindings as reset.
    inputBackup.reset(live ? live->Clone() : nullptr);
    // Bindings without strengths of their own drive with the defaults' (a player's file never
    // gets them completed): showing 0 there would turn the effects off at the next apply.
    const DataNode* feedback = live ? live->FindChild("feedback") : nullptr;
    if (!feedback && GetDefaultInputConfig())
        feedback = GetDefaultInputConfig()->FindChild("feedback");
    for (int i = 0; i < kFeedbackSpinCount; ++i)
        feedbackSpins[i]->SetSelection(feedback ? feedback->GetInt(kFeedbackKeys[i], 0) : 0);
    useMouseChk->isChecked = live && live->Find("steer.mouse") != nullptr;
    RefreshCellTexts();
    // The flag keeps a second call, such as the one from ResetOptions, from registering the window
    // twice. The interface context is used only when there is no scene manager.
    if (!registered) {
        if (SceneManager* manager = GetSceneManager())
            manager->AddUpdatedWidget(this);
        else if (UiContext* context = GetUiContext())
            context->AddUpdatedWidget(this);
        registered = true;
    }
}

// Makes all changes on a clone and hands it over in one call, so the live bindings are not seen
// half changed. Without live bindings there is nothing to build on, and the method does nothing.
void OptionWindow::ApplyControlOptions()
{
    const DataNode* live = GetInputConfig();
    if (!live)
        return;
    std::unique_ptr<DataNode> copy(live->Clone());
    // The node is built anew and not edited, so entries other than those in kFeedbackKeys do not
    // survive. The removed node belongs to the caller, hence the delete.
    delete copy->RemoveChildNamed("feedback");
    auto* feedback = new DataNode("feedback");
    for (int i = 0; i < kFeedbackSpinCount; ++i)
        feedback->SetInt(kFeedbackKeys[i], SelectedValueNumber(feedbackSpins[i]));
    // From here the clone owns the node, so it is not deleted in this method.
    copy->AppendChild(feedback);
    DataNode* steer = copy->FindChild("steer");
    if (!steer) {
        steer = new DataNode("steer");
        copy->AppendChild(steer);
    }
    if (useMouseChk->isChecked) {
        DataNode* mouse = steer->FindChild("mouse");
        if (!mouse) {
            mouse = new DataNode("mouse");
            steer->AppendChild(mouse);
        }
        // An existing mouse node is emptied first, so a speed or dead zone of its own gives way to
        // these values at each apply. Clearing after the lines below would drop "negate" again.
        mouse->ClearChildren();
        mouse->SetString("axis", "x");
        mouse->AppendChild(new DataNode("negate"));
        mouse->SetString("speed", ".3");
        mouse->SetString("deadzone", ".0");
    } else {
        // Only the mouse goes; the other steering bindings under "steer" stay.
        delete steer->RemoveChildNamed("mouse");
    }
    ApplyInputConfig(copy.get());
}

// Writes the widgets back to the options. The display mode is not stored here: it waits in the
// pending fields until CommitResize stores it or RevertResize returns to the old one.
void OptionWindow::ApplyOptions()
{
    // Driving and sound.
    SetOption(kOptionDirectionSign, showDirectionChk->isChecked);
    SetOption(kOptionSteerSensitivity, static_cast<float>(steerSensitivitySpin->GetSelection()));
    // Music ticked: the game's own; else random when ticked (1), list order when not (2).
    SetOption(kOptionBackgroundMusic, bgMusicChk->isChecked ? 0 : bgMusicRandomChk->isChecked ? 1 : 2);
    SetOption(kOptionAutoReverse, autoReverseChk->isChecked);
    ApplyControlOptions();
    SetOption(kOptionMasterVolume, SliderFraction(masterVolumeSlider));
    SetOption(kOptionEffectVolume, SliderFraction(effectVolumeSlider));
    SetOption(kOptionMusicVolume, SliderFraction(musicVolumeSlider));

    // The display mode chosen; the size in use when the device lists none.
    GlDevice* device = DisplayDevice();
    const std::vector<DisplayMode> none;
    const std::vector<DisplayMode>& modes = device ? device->GetDisplayModes() : none;
    const int index = resolutionSpin->GetItemCount() > 0 ? resolutionSpin->GetSelection() : -1;
    pendingFullscreen = fullscreenChk->isChecked;
    // The "current" item of an empty mode list has index 0, which fails this test because modes
    // has no entries. The size in use is then kept, and only the fullscreen box can still change
    // the display.
    if (index >= 0 && index < static_cast<int>(modes.size())) {
        pendingWidth = modes[index].width;
        pendingHeight = modes[index].height;
        pendingFrequency = modes[index].frequency;
    } else {
        pendingWidth = GetOption(kOptionWindowWidth);
        pendingHeight = GetOption(kOptionWindowHeight);
        pendingFrequency = GetOption(kOptionDisplayFrequency);
    }
    // Compared with the options, which still hold the mode in use. A different rate counts only in
    // fullscreen: going from 60 to 75 at the same window size is no change and asks nothing.
    const bool displayChanged = pendingWidth != GetOption(kOptionWindowWidth) ||
                                pendingHeight != GetOption(kOptionWindowHeight) ||
                                (pendingFullscreen && pendingFrequency != GetOption(kOptionDisplayFrequency)) ||
                                pendingFullscreen != GetOption(kOptionFullscreen);

    // Graphics.
    WriteIntIfChanged(kOptionGraphicDetail, graphicDetailSpin->GetSelection());
    WriteIntIfChanged(kOptionReflectionLevel, reflectionSpin->GetSelection());
    SetOption(kOptionShadowLevel, shadowSpin->GetSelection());
    SetOption(kOptionMotionBlur, motionBlurSpin->GetSelection() != 0);
    SetOption(kOptionScreenGlow, screenGlowChk->isChecked);
    SetOption(kOptionVsync, vsyncChk->isChecked);
    if (device)
        device->SetVerticalSync(vsyncChk->isChecked);
    SetOption(kOptionBumpMapping, bumpMappingChk->isChecked);
    SetOption(kOptionRacingViewRange, RangeOfIndex(racingViewRangeSpin->GetSelection()));
    SetOption(kOptionRoomMirrorRange, RangeOfIndex(roomMirrorRangeSpin->GetSelection()));
    SetOption(kOptionRoomMirrorDetail, roomMirrorDetailSpin->GetSelection());
    SetOption(kOptionTextureQuality, textureQualitySpin->GetSelection());
    // The cast gives null without a device or for one of another type, and the call is then
    // skipped. Quality 0 turns the low setting on; 1 and above turn it off.
    if (auto* renderDevice = dynamic_cast<RenderDevice*>(device))
        renderDevice->SetLowTextureQuality(GetOption(kOptionTextureQuality) < 1 ? 1 : 0);
    const int fsaa = SelectedValueNumber(fsaaSpin);
    // Compared before it is stored, so that only a real change asks for a restart. needRestart is
    // not cleared in this method, so it outlasts the question about the display mode.
    if (fsaa != GetOption(kOptionFsaa)) {
        SetOption(kOptionFsaa, fsaa);
        needRestart = true;
    }
    if (shaderChk->isChecked != GetOption(kOptionUseShaders)) {
        SetOption(kOptionUseShaders, shaderChk->isChecked);
        needRestart = true;
    }
    SetOption(kOptionPerPixelLighting, perPixelChk->isChecked);
    SetOption(kOptionTrilinearFiltering, trilinearChk->isChecked);

    // Only one of the two windows opens here. After a display change the restart notice waits
    // until CommitResize or RevertResize has closed the question.
    if (displayChanged) {
        // The device switches at once, so the player judges the new mode while the options still
        // hold the old one to return to.
        if (device)
            device->SetDisplayMode(pendingWidth, pendingHeight, pendingFrequency, pendingFullscreen);
        OpenModalChild(confirmResizeWin);
        // Has to differ from -1, which tells CommitResize and RevertResize that no question is
        // open. UpdateConfirmCounter writes nothing while the value is zero or below.
        confirmCountdown = -2;
    } else if (needRestart) {
        OpenModalChild(needRestartWin);
    }
}

void OptionWindow::UpdateConfirmCounter()
{
    if (!confirmResizeCounterLabel || confirmCountdown <= 0)
        return;
    char16_t text[16];
    // Rounds up to whole units of 1000: 14001 shows 15, 14000 shows 14 and 1 still shows 1, so 0
    // is not shown before the count has run out.
    SafeSwprintf(text, 16, u"%d", (confirmCountdown + 999) / 1000);
    confirmResizeCounterLabel->SetText(text);
}

void OptionWindow::CommitResize()
{
    // Either answer sets the countdown to -1, so a second one, or one without a question, does
    // nothing.
    if (confirmCountdown == -1)
        return;
    SetOption(kOptionWindowWidth, pendingWidth);
    SetOption(kOptionWindowHeight, pendingHeight);
    SetOption(kOptionFullscreen, pendingFullscreen);
    SetOption(kOptionDisplayFrequency, pendingFrequency);
    // The device has been running in this mode since ApplyOptions; only its record of the settings
    // is brought into line with the options.
    if (GlDevice* device = DisplayDevice()) {
        DisplaySettings& settings = device->GetDisplaySettings();
        settings.windowWidth = pendingWidth;
        settings.windowHeight = pendingHeight;
        settings.fullscreen = pendingFullscreen;
        settings.displayFrequency = pendingFrequency;
    }
    confirmCountdown = -1;
    // The question is closed before the restart notice opens, because CloseModalChild closes
    // whichever modal window is on top.
    CloseModalChild(confirmResizeWin);
    if (needRestart)
        OpenModalChild(needRestartWin);
    // Saved only after the options hold the accepted mode; RevertResize does not save.
    SaveConfigFile(kConfigFileName);
}

void OptionWindow::RevertResize()
{
    if (confirmCountdown == -1)
        return;
    // The options were left alone while the question was open, so they still name the previous
    // mode and nothing but the device has to be set back.
    if (GlDevice* device = DisplayDevice())
        device->SetDisplayMode(GetOption(kOptionWindowWidth), GetOption(kOptionWindowHeight),
                               GetOption(kOptionDisplayFrequency), GetOption(kOptionFullscreen));
    confirmCountdown = -1;
    CloseModalChild(confirmResizeWin);
    // Refusing the display mode does not take back the other options, so a restart they call for
    // is still announced.
    if (needRestart)
        OpenModalChild(needRestartWin);
}

// Resets the data first and reloads the widgets last; in the other order the window would go on
// showing the old values, and the next apply would write them back.
void OptionWindow::ResetOptions()
{
    ResetUserOptions();
    // Runs after the general reset, which could otherwise overwrite what the profile sets.
    ApplyGraphicsProfile(GetPrimaryDisplayDevice());
    if (CommunityModel* community = GetCommunityModel())
        community->LoadChatMacros();
    if (const DataNode* defaults = GetDefaultInputConfig())
        ApplyInputConfig(defaults);
    LoadOptionWidgets();
    LoadControls();
    LoadMacros();
}

void OptionWindow::OpenModalChild(WindowWidget* window)
{
    // Without a window manager or a window nothing opens, and the caller is not told.
    WindowManager* manager = GetUiWindowManager();
    if (manager && window)
        manager->OpenModal(window);
}

void OptionWindow::CloseModalChild(WindowWidget* window)
{
    // An open window is closed by CloseTopModal, which is not told which one is meant, so the
    // window has to be the topmost when this is called. One that is neither pending nor open is
    // left alone.
    WindowManager* manager = GetUiWindowManager();
    if (!manager || !window)
        return;
    // Not shown yet when the answer comes in the frame it opened.
    if (manager->IsPending(window))
        manager->CloseWindow(window);
    else if (manager->IsModalOpen(window))
        manager->CloseTopModal();
}
