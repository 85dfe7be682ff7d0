/*
 * Shows a drift's points while it runs and its outcome for a moment afterwards. Both forms of Init
 * find the widgets and end in Start, which sets ready; until then Tick and Update do nothing.
 * Update compares the current value with running, the whole points of the last positive one, to
 * tell a start, a success or a failure. An outcome sets lingerMs, which Tick counts down before it
 * closes the drifting window.
 */
#include "scenes/hud/DriftPointWidgetSet.h"

#include "scenes/ClientScene.h"
#include "scenes/hud/HudLookup.h"

#include "core/Log.h"
#include "device/Sound.h"
#include "render/AnimationManager.h"
#include "ui/LabelWidget.h"
#include "ui/UiContext.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

DriftPointWidgetSet::~DriftPointWidgetSet()
{
    if (succeedSound)
        Sound::Destroy(succeedSound);
    if (failedSound)
        Sound::Destroy(failedSound);
}

bool DriftPointWidgetSet::Init(WindowManager& windows)
{
    ready = false;
    if (!FindHudWidget(windows, "driftPointWin", pointWin) || !FindHudWidget(windows, "driftingWin", driftingWin) ||
        !FindHudWidget(windows, "totalDriftPoint", total) || !FindHudWidget(windows, "driftPointPlus", plus) ||
        !FindHudWidget(windows, "driftStart", start) || !FindHudWidget(windows, "driftPoint", point) ||
        !FindHudWidget(windows, "driftSucceed", succeed) || !FindHudWidget(windows, "driftFailed", failed))
        return false;
    Start(windows);
    return true;
}

bool DriftPointWidgetSet::Init(ClientScene& scene)
{
    ready = false;
    scene.RequireWidget("driftPointWin", pointWin);
    scene.RequireWidget("driftingWin", driftingWin);
    scene.RequireWidget("totalDriftPoint", total);
    scene.RequireWidget("driftPointPlus", plus);
    scene.RequireWidget("driftStart", start);
    scene.RequireWidget("driftPoint", point);
    scene.RequireWidget("driftSucceed", succeed);
    scene.RequireWidget("driftFailed", failed);
    Start(*scene.GetWindowManager());
    return true;
}

void DriftPointWidgetSet::Start(WindowManager& windows)
{
    manager = &windows;
    windows.OpenWindow(pointWin);
    // A sound from an earlier Init is kept, so a repeated Init leaves no second one behind for the
    // destructor to miss.
    if (!succeedSound)
        succeedSound = Sound::CreateFromSpec("sound.driftSucceed");
    if (!failedSound)
        failedSound = Sound::CreateFromSpec("sound.driftFailed");
    ready = true;
}

void DriftPointWidgetSet::Tick(int ms)
{
    if (!ready || lingerMs <= 0)
        return;
    lingerMs -= ms;
    if (lingerMs <= 0)
        manager->CloseWindow(driftingWin);
}

int DriftPointWidgetSet::Update(float totalPoints, float current)
{
    if (!ready)
        return 0;
    total->SetTextF(u"%1.0f", double(totalPoints));
    if (current > 0.0f) {
        manager->OpenWindow(driftingWin);
        // Stops a countdown left by the previous drift, so Tick cannot close the window during
        // this one.
        lingerMs = 0;
        if (running == 0) {
            StopHudAnimation(driftingWin);
            start->SetVisible(true);
            PlayHudAnimation(start);
        }
        point->SetTextF(u"%1.0f!", double(current));
        // The fraction is dropped: after 250.7 running is 250, and a following 0 shows "+250" and
        // returns 250.
        running = int(current);
        return 0;
    }
    // Exactly -1 marks a failed drift: its points are lost and 0 is returned. With running
    // cleared, a repeated -1 does not replay the animation or the sound.
    if (current == -1.0f && running != 0) {
        running = 0;
        PlayHudAnimation(driftingWin);
        StopHudAnimation(succeed);
        PlayHudAnimation(failed);
        point->SetText(u"Oops");
        lingerMs = kLingerMs;
        if (failedSound)
            Sound::Play(failedSound);
        return 0;
    }
    // The gain is returned once, on the first 0 after a drift; later zeros find running at 0 and
    // return 0.
    if (current == 0.0f && running != 0) {
        const int gained = running;
        plus->SetTextF(u"+%d", gained);
        lingerMs = kLingerMs;
        running = 0;
        PlayHudAnimation(driftingWin);
        StopHudAnimation(failed);
        PlayHudAnimation(succeed);
        PlayHudAnimation(plus);
        PlayHudAnimation(total);
        if (succeedSound)
            Sound::Play(succeedSound);
        return gained;
    }
    return 0;
}
