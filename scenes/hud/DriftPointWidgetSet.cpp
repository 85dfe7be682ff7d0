#include "scenes/hud/DriftPointWidgetSet.h"

#include "scenes/ClientScene.h"

#include "core/Log.h"
#include "device/Sound.h"
#include "render/AnimationManager.h"
#include "ui/LabelWidget.h"
#include "ui/UiContext.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

namespace {

template <class T>
bool Find(WindowManager& windows, const char* name, T*& out)
{
    out = dynamic_cast<T*>(windows.FindWidget(name));
    if (!out)
        LogError("Could not find widget '%s'", name);
    return out != nullptr;
}

void Play(Widget* widget)
{
    AnimationManager* animations = GetUiAnimationManager();
    if (widget && widget->GetAnimation() && animations)
        animations->Play(widget->GetAnimation(), true);
}

void Stop(Widget* widget)
{
    AnimationManager* animations = GetUiAnimationManager();
    if (widget && widget->GetAnimation() && animations)
        animations->Stop(widget->GetAnimation());
}

}  // namespace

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
    if (!Find(windows, "driftPointWin", pointWin) || !Find(windows, "driftingWin", driftingWin) ||
        !Find(windows, "totalDriftPoint", total) || !Find(windows, "driftPointPlus", plus) ||
        !Find(windows, "driftStart", start) || !Find(windows, "driftPoint", point) ||
        !Find(windows, "driftSucceed", succeed) || !Find(windows, "driftFailed", failed))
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
        lingerMs = 0;
        if (running == 0) {
            Stop(driftingWin);
            start->SetVisible(true);
            Play(start);
        }
        point->SetTextF(u"%1.0f!", double(current));
        running = int(current);
        return 0;
    }
    if (current == -1.0f && running != 0) {
        running = 0;
        Play(driftingWin);
        Stop(succeed);
        Play(failed);
        point->SetText(u"Oops");
        lingerMs = kLingerMs;
        if (failedSound)
            Sound::Play(failedSound);
        return 0;
    }
    if (current == 0.0f && running != 0) {
        const int gained = running;
        plus->SetTextF(u"+%d", gained);
        lingerMs = kLingerMs;
        running = 0;
        Play(driftingWin);
        Stop(failed);
        Play(succeed);
        Play(plus);
        Play(total);
        if (succeedSound)
            Sound::Play(succeedSound);
        return gained;
    }
    return 0;
}
