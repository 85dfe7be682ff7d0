/*
 * Builds animations from data nodes and plays them on widgets step by step.
 * RegisterWidgetAnimations gives the manager one factory per name; an object is then loaded, given
 * a target, started, updated with milliseconds and stopped, and keeps its progress in its own
 * fields between those calls. Four classes share CurveAnim, which turns elapsed time into a value
 * through an expression over two module variables. Load has to succeed first, since later calls
 * rely on the curve, the keys or the effect node it sets up. For alpha, zoom, font size and
 * gradation, Start records what Stop puts back.
 */
#include "ui/WidgetAnimations.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/Expression.h"
#include "core/Log.h"
#include "render/AnimationManager.h"
#include "render/EffectDesc.h"
#include "render/Font.h"
#include "render/Material.h"
#include "ui/ClassFactory.h"
#include "ui/LabelWidget.h"
#include "ui/TextDrawable.h"
#include "ui/Widget.h"
#include "ui/WidgetDrawable.h"
#include "ui/WindowWidget.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The expression variables "elapsed" and "duration": storage of the module, so that the names
// never point at an animation that is gone. Each evaluation copies its own values in first.
float gElapsedVariable = 0.0f;
float gDurationVariable = 0.0f;

void RegisterCurveVariables()
{
    RegisterExprVariable("elapsed", &gElapsedVariable);
    RegisterExprVariable("duration", &gDurationVariable);
}

// Gives null for a null target as well as for one that is not a widget, so a single test in the
// callers covers both.
Widget* AsWidget(Animatable* target)
{
    return dynamic_cast<Widget*>(target);
}

// A finite float of the node, else the default (data may say anything).
float FiniteFloat(const DataNode& node, const char* path, float fallback)
{
    const float value = node.GetFloat(path, fallback);
    return std::isfinite(value) ? value : fallback;
}

// Keeps a NaN or infinite curve result away from colours and bounds. The caller picks the
// substitute: alpha repeats its last value, zoom and gradation use 1, the full size.
float Finite(float value, float fallback)
{
    return std::isfinite(value) ? value : fallback;
}

const DataNode* FindChild(const DataNode& node, const char* name)
{
    return node.FindChild(name);
}

// Does nothing without a widget or an action, so a Stop can call it unconditionally. The
// const_cast is there because the animations hold their definition as const while DispatchAction
// is given a mutable node.
void DispatchFrom(Animatable* target, const DataNode* action)
{
    if (Widget* widget = AsWidget(target); widget && action)
        widget->DispatchAction(const_cast<DataNode*>(action));
}

// Each instantiation has the same function type, which lets one table hold the factories of
// unrelated classes. Nothing here keeps the new object, so freeing it falls to the calling side.
template <class T>
Animation* Make()
{
    return new T();
}

struct AnimationClassRow {
    const char* name;
    Animation* (*create)();
};

// Registration and the name list both walk this table, so a new row appears in both, in the same
// order.
const AnimationClassRow kAnimationClasses[] = {
    {"blinkHide", &Make<BlinkHideAnim>},    {"trans", &Make<WidgetTransAnim>},
    {"alpha", &Make<WidgetAlphaAnim>},      {"zoom", &Make<WidgetZoomAnim>},
    {"fontsize", &Make<WidgetFontSizeAnim>}, {"grad", &Make<WidgetGradationAnim>},
    {"effect", &Make<WidgetEffectAnim>},    {"keyFrame", &Make<WidgetKeyFrameAnim>},
};

}  // namespace

void RegisterWidgetAnimations(AnimationManager& manager)
{
    RegisterCurveVariables();
    for (const AnimationClassRow& row : kAnimationClasses)
        manager.RegisterClass(row.name, row.create);
}

std::vector<std::string> GetWidgetAnimationNames()
{
    std::vector<std::string> names;
    for (const AnimationClassRow& row : kAnimationClasses)
        names.push_back(row.name);
    return names;
}

// ---- BlinkHideAnim ----

bool BlinkHideAnim::Load(const DataNode& node, AnimationManager& manager)
{
    if (!Animation::Load(node, manager))
        return false;
    show = node.GetInt("show", 500);
    hide = node.GetInt("hide", 200);
    lastState = node.GetBool("lastState", false);
    count = node.GetInt("count", 5);
    return true;
}

void BlinkHideAnim::Start(bool playForward)
{
    Animation::Start(playForward);
    timer = 0;
    // IsFinished compares this with count and would still be true from an earlier run if it were
    // not cleared.
    blinks = 0;
}

int BlinkHideAnim::Update(int ms)
{
    Widget* widget = AsWidget(target);
    if (!widget)
        return 0;
    timer += ms;
    if (widget->IsShown()) {
        // Subtracting the limit instead of zeroing the timer carries the overshoot into the next
        // phase: with show 500 and steps of 16 ms the widget hides at 512, and the hidden phase
        // begins with 12 ms already spent. One call changes the phase at most once, however large
        // ms is.
        if (timer > show) {
            widget->SetVisible(false);
            timer -= show;
        }
    } else if (timer > hide) {
        widget->SetVisible(true);
        timer -= hide;
        // A blink counts when the widget comes back, so its hidden phase is complete by then.
        ++blinks;
    }
    // The last blink has just made the widget visible; lastState decides whether it stays that
    // way.
    if (IsFinished())
        widget->SetVisible(lastState);
    return 0;
}

// ---- WidgetTransAnim ----

bool WidgetTransAnim::Load(const DataNode& node, AnimationManager& manager)
{
    if (!Animation::Load(node, manager))
        return false;
    offset = Vector2(FiniteFloat(node, "offset.x", 0.0f), FiniteFloat(node, "offset.y", 0.0f));
    accel = Vector2(FiniteFloat(node, "accel.x", 0.0f), FiniteFloat(node, "accel.y", 0.0f));
    // The data gives milliseconds but the motion formula works in seconds: 500 becomes 0.5. A
    // negative time counts as zero.
    duration = static_cast<float>(std::max(0, node.GetInt("duration", 0))) * 0.001f;
    delay = std::max(0, node.GetInt("delay", 0));
    backDelay = std::max(0, node.GetInt("backDelay", delay));
    // Makes a loaded animation count as finished until Start resets it, in either direction. With
    // duration 500, delay 300 and no backDelay this is 800, and 800 - 300 reaches 500.
    elapsed = static_cast<int>(std::lround(duration * 1000.0f)) + std::max(delay, backDelay);
    endAction = FindChild(node, "endAction");
    return true;
}

// Takes the widget's position at this moment as its resting place. Both directions are computed
// from it and not from wherever the widget is at Start, so repeated slides do not drift.
void WidgetTransAnim::SetTarget(Animatable* newTarget)
{
    Animation::SetTarget(newTarget);
    if (Widget* widget = AsWidget(newTarget))
        origin = widget->GetBounds().min;
}

void WidgetTransAnim::Start(bool playForward)
{
    Animation::Start(playForward);
    elapsed = 0;
    const float t = duration;
    Widget* widget = AsWidget(target);
    // Forward runs from origin - offset to origin, backward from origin to origin - offset. The
    // widget is put at the first point at once and waits there through the delay.
    const Vector2 start = forward ? origin - offset : origin;
    if (widget)
        widget->SetPosition(start.x, start.y);
    if (t <= 0.0f) {
        // No time to move in: the end is reached at once.
        velocity = Vector2();
        return;
    }
    const Vector2 distance = forward ? offset : Vector2() - offset;
    // Solves distance = v * t + accel * t * t / 2 for v, so the widget arrives exactly when the
    // time is up, whatever accel is. With offset x 100, no accel and t 0.5 the speed is 200 per
    // second. The division is why a zero duration has to return earlier.
    velocity = (distance - accel * (0.5f * t * t)) * (1.0f / t);
}

int WidgetTransAnim::Update(int ms)
{
    elapsed += ms;
    Widget* widget = AsWidget(target);
    const int wait = forward ? delay : backDelay;
    if (!widget || elapsed < wait)
        return 0;
    // The end point comes from origin directly, so neither float rounding nor a step beyond the
    // end shows in the final position.
    if (IsFinished()) {
        const Vector2 end = forward ? origin : origin - offset;
        widget->SetPosition(end.x, end.y);
        return 0;
    }
    const float t = static_cast<float>(elapsed - wait) * 0.001f;
    const Vector2 p = velocity * t + accel * (0.5f * t * t);
    // p grows from zero to the full distance, so forward has to take offset off to begin at the
    // outer point. With offset x 100, duration 500 and no accel, 250 ms after the wait p.x is 50
    // and the widget is 50 short of origin.
    const Vector2 at = forward ? origin + p - offset : origin + p;
    widget->SetPosition(at.x, at.y);
    return 0;
}

bool WidgetTransAnim::IsFinished() const
{
    const int wait = forward ? delay : backDelay;
    // The duration is rounded back to whole milliseconds because elapsed counts those, wait
    // included: forward with duration 500 and delay 300 this turns true at 800.
    return elapsed - wait >= static_cast<int>(std::lround(duration * 1000.0f));
}

void WidgetTransAnim::Stop()
{
    DispatchFrom(target, endAction);
}

// ---- Curves ----

CurveAnim::~CurveAnim() = default;

// Fails when the key is missing or empty or when no expression can be made of it. The derived Load
// methods then fail too, so after a successful Load the curve is never null for Evaluate.
bool CurveAnim::LoadCurve(const DataNode& node, const char* key)
{
    duration = FiniteFloat(node, "duration", 1500.0f);
    const DataNode* curveNode = node.FindChild(key);
    if (!curveNode || !curveNode->FirstChild())
        return false;
    // Done before the expression is created, so the two names are known even if
    // RegisterWidgetAnimations has not run.
    RegisterCurveVariables();
    curve = CreateExpression(curveNode->FirstChild());
    return curve != nullptr;
}

// Can be const because it writes module variables and no members. The two copies and the
// evaluation belong together: another animation's call puts its own times into the same variables.
float CurveAnim::Evaluate() const
{
    gElapsedVariable = elapsed;
    gDurationVariable = duration;
    return EvaluateExpression(curve.get());
}

bool CurveAnim::Advance(int ms, int& leftOver)
{
    elapsed += static_cast<float>(ms);
    leftOver = 0;
    if (!IsFinished())
        return false;
    // With duration 300, elapsed 290 and a step of 16 ms, 6 ms are left over, and Update returns
    // them. The Update methods return before evaluating here, so the curve is not applied for the
    // step that reaches the end.
    leftOver = static_cast<int>(std::lround(elapsed - duration));
    return true;
}

// ---- WidgetAlphaAnim ----

bool WidgetAlphaAnim::Load(const DataNode& node, AnimationManager& manager)
{
    if (!Animation::Load(node, manager) || !LoadCurve(node, "alpha"))
        return false;
    delay = node.GetInt("delay", 0);
    const char* which = node.GetString("target", "");
    toBackground = which && std::strcmp(which, "background") == 0;
    endAction = FindChild(node, "endAction");
    return true;
}

// Replaces only the fourth component, so the red, green and blue copied in Start are kept.
void WidgetAlphaAnim::Apply(Widget* widget, float alpha)
{
    color[3] = Finite(alpha, color[3]);
    if (toBackground)
        widget->SetBackgroundColor(color);
    else
        widget->SetColorRGBA(color);
}

void WidgetAlphaAnim::Start(bool playForward)
{
    Animation::Start(playForward);
    // The delay is counted as negative time: with delay 200 elapsed begins at -200, and Update
    // leaves the widget alone until it is above zero. The curve's time thus starts after the
    // delay.
    elapsed = static_cast<float>(-delay);
    started = false;
    Widget* widget = AsWidget(target);
    if (!widget)
        return;
    if (toBackground) {
        auto* drawable = dynamic_cast<ColorDrawable*>(widget->GetBackground());
        // Returning with started still false makes Update and Stop leave the colour and visibility
        // alone; Stop dispatches the end action all the same.
        if (!widget->GetBackground()) {
            LogError("WidgetAlphaAnim: the widget has no background; widget=%s", widget->GetName());
            return;
        }
        // A background that is not a ColorDrawable offers no colour to read, so the widget's own
        // background colour is the starting point.
        const float* from = drawable ? drawable->GetColor() : widget->GetBgColor();
        std::memcpy(color, from, sizeof color);
        startAlpha = color[3];
        Apply(widget, Evaluate());
    } else {
        std::memcpy(color, widget->GetColor(), sizeof color);
        startAlpha = color[3];
    }
    started = true;
    wasShown = widget->IsShown();
    widget->SetVisible(true);
    // The widget has just been made visible, so zero alpha is what keeps it from being seen during
    // the delay.
    if (delay > 0)
        Apply(widget, 0.0f);
}

int WidgetAlphaAnim::Update(int ms)
{
    int leftOver = 0;
    if (Advance(ms, leftOver))
        return leftOver;
    Widget* widget = AsWidget(target);
    if (!started || !widget || elapsed <= 0.0f)
        return 0;
    Apply(widget, Evaluate());
    return 0;
}

void WidgetAlphaAnim::Stop()
{
    Widget* widget = AsWidget(target);
    // The widget is restored before the end action goes out, so the action finds it with its own
    // alpha and visibility.
    if (widget && started) {
        Apply(widget, startAlpha);
        widget->SetVisible(wasShown);
    }
    started = false;
    DispatchFrom(target, endAction);
}

// ---- WidgetZoomAnim ----

bool WidgetZoomAnim::Load(const DataNode& node, AnimationManager& manager)
{
    return Animation::Load(node, manager) && LoadCurve(node, "ratio");
}

void WidgetZoomAnim::Start(bool playForward)
{
    Animation::Start(playForward);
    elapsed = 0.0f;
    Widget* widget = AsWidget(target);
    if (!widget)
        return;
    const Rect& b = widget->GetBounds();
    // Update scales from this copy and not from the current bounds; otherwise the ratios would
    // multiply up from frame to frame.
    startBounds[0] = b.min.x;
    startBounds[1] = b.min.y;
    startBounds[2] = b.max.x;
    startBounds[3] = b.max.y;
    wasShown = widget->IsShown();
    widget->SetVisible(true);
    started = true;
}

int WidgetZoomAnim::Update(int ms)
{
    int leftOver = 0;
    if (Advance(ms, leftOver))
        return leftOver;
    Widget* widget = AsWidget(target);
    if (!started || !widget)
        return 0;
    const float r = Finite(Evaluate(), 1.0f);
    const float w = startBounds[2] - startBounds[0];
    const float h = startBounds[3] - startBounds[1];
    // Half of the lost width goes to each side, which keeps the centre in place: from 100 to 300
    // with ratio 0.5 the left edge moves to 150 and the right edge to 250. A ratio above 1 grows
    // outwards in the same way.
    const float left = startBounds[0] + (w - w * r) * 0.5f;
    const float bottom = startBounds[1] + (h - h * r) * 0.5f;
    widget->SetBounds(left, bottom, left + w * r, bottom + h * r);
    return 0;
}

void WidgetZoomAnim::Stop()
{
    Widget* widget = AsWidget(target);
    if (widget && started) {
        widget->SetBounds(startBounds[0], startBounds[1], startBounds[2], startBounds[3]);
        widget->SetVisible(wasShown);
    }
    started = false;
}

// ---- WidgetFontSizeAnim ----

namespace {

TextDrawable* TextFront(Animatable* target)
{
    auto* label = dynamic_cast<LabelWidget*>(target);
    return label ? dynamic_cast<TextDrawable*>(label->GetFront()) : nullptr;
}

}  // namespace

WidgetFontSizeAnim::~WidgetFontSizeAnim()
{
    if (savedFont)
        savedFont->Release();
}

bool WidgetFontSizeAnim::Load(const DataNode& node, AnimationManager& manager)
{
    if (!Animation::Load(node, manager) || !LoadCurve(node, "fontsize"))
        return false;
    fontPrefix = node.GetString("fontprefix", "default");
    if (fontPrefix.size() > 255)
        fontPrefix.resize(255);
    return true;
}

void WidgetFontSizeAnim::Start(bool playForward)
{
    Animation::Start(playForward);
    elapsed = 0.0f;
    // Stop keeps its reference, so a font from an earlier run is released here before the pointer
    // is overwritten.
    if (savedFont) {
        savedFont->Release();
        savedFont = nullptr;
    }
    TextDrawable* front = TextFront(target);
    if (!front) {
        LogError("WidgetFontSizeAnim: the target is not a label with a text front");
        return;
    }
    savedFont = front->GetFont();
    if (savedFont)
        savedFont->AddRef();
}

int WidgetFontSizeAnim::Update(int ms)
{
    int leftOver = 0;
    if (Advance(ms, leftOver))
        return leftOver;
    TextDrawable* front = TextFront(target);
    if (!front)
        return 0;
    const float size = Evaluate();
    // The bound keeps the rounded size within int. A result outside it skips this step and leaves
    // the current font in place.
    if (!std::isfinite(size) || std::fabs(size) > 100000.0f)
        return 0;
    char name[128];
    // The size is part of the font's name: prefix "big" and a curve value of 17.6 ask for
    // "big_18".
    std::snprintf(name, sizeof name, "%s_%d", fontPrefix.c_str(), static_cast<int>(std::lround(size)));
    front->SetFontByName(name);
    return 0;
}

void WidgetFontSizeAnim::Stop()
{
    TextDrawable* front = TextFront(target);
    // The saved reference is not dropped here; the next Start or the destructor releases it.
    if (front && savedFont)
        front->SetFont(savedFont);
}

// ---- WidgetGradationAnim ----

bool WidgetGradationAnim::Load(const DataNode& node, AnimationManager& manager)
{
    if (!Animation::Load(node, manager))
        return false;
    duration = FiniteFloat(node, "duration", 1500.0f);
    elapsed = duration;
    const char* direction = node.GetString("direction", "");
    horizontal = !(direction && std::strcmp(direction, "vertical") == 0);
    const char* side = node.GetString("start", "");
    side = side ? side : "";
    // The codes are 0 left, 1 right, 2 bottom, 3 top and 4 centre. The direction decides the axis,
    // so "bottom" with a horizontal direction anchors the left edge. A missing or unknown side
    // grows from the centre.
    if (std::strcmp(side, "left") == 0 || std::strcmp(side, "bottom") == 0)
        startSide = horizontal ? 0 : 2;
    else if (std::strcmp(side, "right") == 0 || std::strcmp(side, "top") == 0)
        startSide = horizontal ? 1 : 3;
    else
        startSide = 4;
    childrenVisible = node.GetBool("childrenVisible", false);
    endAction = FindChild(node, "endAction");
    const float keep = duration;
    if (!LoadCurve(node, "ratio"))
        return false;
    duration = keep;
    // Counts as finished until a forward Start resets it. A backward Start returns without
    // touching elapsed, so right after loading it has nothing to play.
    elapsed = duration;
    return true;
}

void WidgetGradationAnim::Start(bool playForward)
{
    Animation::Start(playForward);
    if (!playForward)
        return;
    Widget* widget = AsWidget(target);
    if (!widget)
        return;
    const Rect& b = widget->GetBounds();
    startBounds[0] = b.min.x;
    startBounds[1] = b.min.y;
    startBounds[2] = b.max.x;
    startBounds[3] = b.max.y;
    wasShown = widget->IsShown();
    widget->SetVisible(true);
    // Stop shows the children again under the same condition, so childrenVisible must not change
    // during a run.
    if (!childrenVisible) {
        if (auto* window = dynamic_cast<WindowWidget*>(widget))
            window->SetChildrenVisible(false);
    }
    elapsed = 0.0f;
    started = true;
}

int WidgetGradationAnim::Update(int ms)
{
    int leftOver = 0;
    if (Advance(ms, leftOver))
        return leftOver;
    Widget* widget = AsWidget(target);
    if (!started || !widget)
        return 0;
    const float r = Finite(Evaluate(), 1.0f);
    float left = startBounds[0], bottom = startBounds[1], right = startBounds[2], top = startBounds[3];
    // Only one axis is scaled, and the anchored edge stays put. For 0 to 200 with ratio 0.25 the
    // width is 50: side 0 gives 0 to 50, side 1 gives 150 to 200 and the centre gives 75 to 125.
    if (horizontal) {
        const float w = (right - left) * r;
        if (startSide == 0) {
            right = left + w;
        } else if (startSide == 1) {
            left = right - w;
        } else {
            const float c = (left + right) * 0.5f;
            left = c - w * 0.5f;
            right = c + w * 0.5f;
        }
    } else {
        const float h = (top - bottom) * r;
        if (startSide == 2) {
            top = bottom + h;
        } else if (startSide == 3) {
            bottom = top - h;
        } else {
            const float c = (bottom + top) * 0.5f;
            bottom = c - h * 0.5f;
            top = c + h * 0.5f;
        }
    }
    widget->SetBounds(left, bottom, right, top);
    return 0;
}

void WidgetGradationAnim::Stop()
{
    Widget* widget = AsWidget(target);
    if (widget && started) {
        widget->SetBounds(startBounds[0], startBounds[1], startBounds[2], startBounds[3]);
        widget->SetVisible(wasShown);
        if (!childrenVisible) {
            if (auto* window = dynamic_cast<WindowWidget*>(widget))
                window->SetChildrenVisible(true);
        }
    }
    started = false;
    DispatchFrom(target, endAction);
}

// ---- WidgetEffectAnim ----

WidgetEffectAnim::~WidgetEffectAnim()
{
    if (system && emitter)
        system->DestroyEmitter(emitter);
}

bool WidgetEffectAnim::Load(const DataNode& node, AnimationManager& manager)
{
    if (!Animation::Load(node, manager))
        return false;
    duration = node.GetInt("duration", 0);
    placement.position = Vector3(FiniteFloat(node, "pos.x", 0.0f), FiniteFloat(node, "pos.y", 0.0f),
                                 FiniteFloat(node, "pos.z", 0.0f));
    placement.rotation = Quaternion();
    placement.velocity = Vector3();
    placement.force = FiniteFloat(node, "force", 0.0f);
    const char* name = node.GetString("effect", "");
    if (!name || !*name) {
        LogError("Could not find 'effect' parameter in effect animation.");
        return false;
    }
    DataNode* root = GetDataRoot();
    // Kept for SetTarget, which reads the effect from it; without this node SetTarget makes no
    // emitter.
    effectNode = root ? root->FindPathf("effect.%s", name) : nullptr;
    if (!effectNode) {
        LogError("Could not find 'effect.%s' effect.", name);
        return false;
    }
    centerOn = node.GetString("centerOn", "");
    return true;
}

void WidgetEffectAnim::SetTarget(Animatable* newTarget)
{
    Animation::SetTarget(newTarget);
    // The old emitter goes back to the system that made it, before the pointers are turned to the
    // new host.
    if (system && emitter)
        system->DestroyEmitter(emitter);
    system = nullptr;
    emitter = nullptr;
    auto* host = dynamic_cast<EffectHost*>(newTarget);
    if (!host || !effectNode)
        return;
    EffectSystem* effects = host->GetEffectSystem();
    if (!effects)
        return;
    EffectDesc desc;
    if (!desc.Load(*effectNode)) {
        LogError("WidgetEffectAnim: the effect does not load; effect=%s", effectNode->Name());
        return;
    }
    EffectDef* effect = effects->AddEffect(desc);
    EffectEmitter* made = effect ? effects->CreateEmitter() : nullptr;
    if (!made) {
        LogError("WidgetEffectAnim: no free effect or emitter; effect=%s", effectNode->Name());
        return;
    }
    // Set only when both the effect and the emitter exist. After any earlier return both stay
    // null, and Update and Stop skip the emitter.
    system = effects;
    emitter = made;
    emitter->SetEffect(effect);
    emitter->SetPlacement(&placement);
}

void WidgetEffectAnim::Start(bool playForward)
{
    Animation::Start(playForward);
    elapsed = 0;
    Widget* widget = AsWidget(target);
    if (centerOn.empty() || !widget || !widget->GetParent())
        return;
    // The name is looked up under the target's parent at each Start, so the bounds are the current
    // ones. The centre replaces the whole loaded position, z included; if the name is not found,
    // the position stays as it was.
    if (Widget* center = widget->GetParent()->FindWidget(centerOn)) {
        const Vector2 c = center->GetBounds().Center();
        placement.position = Vector3(c.x, c.y, -500.0f);
    }
}

int WidgetEffectAnim::Update(int ms)
{
    // Zero elapsed marks the first step after Start, by which time the position has been settled.
    if (elapsed == 0 && emitter)
        emitter->Start();
    elapsed += ms;
    return 0;
}

void WidgetEffectAnim::Stop()
{
    if (emitter)
        emitter->Stop();
}

// ---- WidgetKeyFrameAnim ----

WidgetKeyFrameAnim::~WidgetKeyFrameAnim()
{
    for (Key& key : keys) {
        if (key.material)
            key.material->Release();
    }
}

bool WidgetKeyFrameAnim::Load(const DataNode& node, AnimationManager& manager)
{
    if (!Animation::Load(node, manager))
        return false;
    const int fps = node.GetInt("fps", 1);
    const int endAt = node.GetInt("endAt", 0);
    if (fps <= 0) {
        LogError("WidgetKeyFrameAnim: fps must be positive; fps=%d", fps);
        return false;
    }
    // Computed in long long so that the multiplication cannot overflow, then checked to fit an
    // int. With fps 10 and endAt 20 the period is 2000 ms, and a key at frame 5 falls at 500 ms.
    const long long periodMs = static_cast<long long>(endAt) * 1000 / fps;
    if (periodMs <= 0 || periodMs > 0x7FFFFFFF) {
        LogError("WidgetKeyFrameAnim: the period must be positive; endAt=%d", endAt);
        return false;
    }
    period = static_cast<int>(periodMs);
    if (const DataNode* list = node.FindChild("keys")) {
        for (const DataNode* child = list->FirstChild(); child; child = child->Next()) {
            if (std::strcmp(child->Name(), "key") != 0)
                continue;
            Key key;
            key.time = static_cast<int>(static_cast<long long>(child->GetInt("frame", 0)) * 1000 / fps);
            key.material = Widget::CreateTextureMaterial(child->GetString("image", ""));
            // Copying a Key copies the bare pointer without counting, so the reference moves into
            // the vector and the destructor releases it once per element.
            keys.push_back(key);
        }
    }
    if (keys.empty()) {
        LogError("WidgetKeyFrameAnim: no key");
        return false;
    }
    return true;
}

void WidgetKeyFrameAnim::Start(bool playForward)
{
    Animation::Start(playForward);
    if (!playForward)
        return;
    elapsed = 0;
    // Has to match the material set below, because Update sets a material only when the index
    // changes. Load refuses an empty key list, so front() is valid.
    shown = 0;
    if (Widget* widget = AsWidget(target))
        widget->SetBackgroundMaterial(keys.front().material);
}

// Expects keys in ascending time, as Load keeps the order of the data. With keys at 0 and 500, 499
// gives the first and 500 the second. The last key also covers any time that no interval holds,
// including one ahead of the first key.
int WidgetKeyFrameAnim::KeyAt(int ms) const
{
    const int last = static_cast<int>(keys.size()) - 1;
    for (int i = 0; i < last; ++i) {
        if (keys[i].time <= ms && ms < keys[i + 1].time)
            return i;
    }
    return last;
}

int WidgetKeyFrameAnim::Update(int ms)
{
    long long now = static_cast<long long>(elapsed) + (ms > 0 ? ms : 0);
    // Wraps into 1 to period: with period 2000, 2020 becomes 20, while 4000 becomes 2000 and not
    // 0, so the exact end still belongs to the round that is ending.
    if (now > period)
        now = (now - 1) % period + 1;   // as subtracting the period while past it
    elapsed = static_cast<int>(now);
    const int key = KeyAt(elapsed);
    if (key != shown) {
        shown = key;
        if (Widget* widget = AsWidget(target))
            widget->SetBackgroundMaterial(keys[key].material);
    }
    return 0;
}
