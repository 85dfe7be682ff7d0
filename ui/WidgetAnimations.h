#pragma once
// The widget animations: eight classes a widget's "anim" node names by their registered names.
//
//     anim ( type blinkHide, show 500, hide 200, count 5, lastState false )
//     anim ( type trans, offset ( x 100, y 0 ), accel ( x 0, y 0 ), duration 500, delay 300 )
//     anim ( type alpha, duration 400, alpha ( div ( elapsed, duration ) ), target background )
//     anim ( type zoom, duration 300, ratio ( div ( elapsed, duration ) ) )
//     anim ( type fontsize, fontprefix big, fontsize ( add ( 12, mul ( 6, div ( elapsed, duration ) ) ) ) )
//     anim ( type grad, start right, direction horizontal, ratio ( div ( elapsed, duration ) ) )
//     anim ( type effect, effect sparkle, duration 800, pos ( x 0, y 0, z -500 ), centerOn icon )
//     anim ( type keyFrame, fps 10, endAt 20, keys ( key ( frame 0, image "a.tex" ) key ( frame 5, image "b.tex" ) ) )
//
// "alpha", "zoom", "fontsize" and "grad" take their curve from an expression over the variables
// "elapsed" and "duration" (milliseconds), evaluated every frame. The manager plays an animation
// forward when its window opens and backward when it closes; alpha, zoom and gradation put the
// widget back as it was when they stop, a slide leaves it at its end. A key-frame animation
// loops until stopped. What an animation cannot act on (a widget without a background, a label
// without a text front, an effect system without a free emitter) is logged once and left alone.
//
//     RegisterWidgetAnimations(animationManager);   // start-up, once
//
// Main thread only.

#include "core/Vector.h"
#include "render/Animation.h"
#include "render/EffectSystem.h"

#include <memory>
#include <string>
#include <vector>

class AnimationManager;
class DataNode;
class ExprNode;
class Font;
class Material;
class Widget;

// A widget that plays particle effects: the target an "effect" animation needs.
class EffectHost {
public:
    virtual ~EffectHost() = default;
    virtual EffectSystem* GetEffectSystem() = 0;
};

// Adds the eight classes to the manager's registry under their names.
void RegisterWidgetAnimations(AnimationManager& manager);
// The names, in registration order.
std::vector<std::string> GetWidgetAnimationNames();

class BlinkHideAnim : public Animation {
public:
    bool Load(const DataNode& node, AnimationManager& manager) override;
    void Start(bool playForward) override;
    int Update(int ms) override;
    bool IsFinished() const override { return blinks >= count; }

    int show = 500;
    int hide = 200;
    int count = 5;
    bool lastState = false;
    int timer = 0;
    int blinks = 0;
};

class WidgetTransAnim : public Animation {
public:
    bool Load(const DataNode& node, AnimationManager& manager) override;
    void SetTarget(Animatable* newTarget) override;
    void Start(bool playForward) override;
    int Update(int ms) override;
    bool IsFinished() const override;
    void Stop() override;

    Vector2 offset;
    Vector2 accel;
    Vector2 velocity;
    float duration = 0.0f;   // seconds
    int delay = 0;
    int backDelay = 0;
    int elapsed = 0;
    Vector2 origin;
    const DataNode* endAction = nullptr;   // in the definition, not owned
};

// The four classes whose curve is an expression over "elapsed" and "duration".
class CurveAnim : public Animation {
public:
    ~CurveAnim() override;
    bool IsFinished() const override { return elapsed >= duration; }

    float duration = 1500.0f;
    float elapsed = 0.0f;

protected:
    // Reads "duration" and the curve under key; false without it.
    bool LoadCurve(const DataNode& node, const char* key);
    float Evaluate() const;
    // Adds ms; true when finished, with the time left over in leftOver.
    bool Advance(int ms, int& leftOver);

    std::unique_ptr<ExprNode> curve;
};

class WidgetAlphaAnim : public CurveAnim {
public:
    bool Load(const DataNode& node, AnimationManager& manager) override;
    void Start(bool playForward) override;
    int Update(int ms) override;
    void Stop() override;

    int delay = 0;
    bool wasShown = false;
    float color[4] = {1, 1, 1, 1};
    float startAlpha = 1.0f;
    bool toBackground = false;
    bool started = false;
    const DataNode* endAction = nullptr;

private:
    void Apply(Widget* widget, float alpha);
};

class WidgetZoomAnim : public CurveAnim {
public:
    bool Load(const DataNode& node, AnimationManager& manager) override;
    void Start(bool playForward) override;
    int Update(int ms) override;
    void Stop() override;

    bool wasShown = false;
    bool started = false;
    float startBounds[4] = {};
};

class WidgetFontSizeAnim : public CurveAnim {
public:
    ~WidgetFontSizeAnim() override;
    bool Load(const DataNode& node, AnimationManager& manager) override;
    void Start(bool playForward) override;
    int Update(int ms) override;
    void Stop() override;

    std::string fontPrefix = "default";
    Font* savedFont = nullptr;   // one reference; may be null
};

class WidgetGradationAnim : public CurveAnim {
public:
    bool Load(const DataNode& node, AnimationManager& manager) override;
    void Start(bool playForward) override;
    int Update(int ms) override;
    void Stop() override;

    int startSide = 4;
    bool horizontal = true;
    float startBounds[4] = {};
    bool wasShown = false;
    bool started = false;
    bool childrenVisible = false;
    const DataNode* endAction = nullptr;
};

class WidgetEffectAnim : public Animation {
public:
    ~WidgetEffectAnim() override;
    bool Load(const DataNode& node, AnimationManager& manager) override;
    void SetTarget(Animatable* newTarget) override;
    void Start(bool playForward) override;
    int Update(int ms) override;
    bool IsFinished() const override { return elapsed >= duration; }
    void Stop() override;

    const DataNode* effectNode = nullptr;
    EffectSystem* system = nullptr;
    EffectEmitter* emitter = nullptr;   // in system; null when none was free
    EmitterPlacement placement;
    int duration = 0;
    int elapsed = 0;
    std::string centerOn;
};

class WidgetKeyFrameAnim : public Animation {
public:
    struct Key {
        Material* material = nullptr;   // one reference
        int time = 0;                   // ms
    };

    ~WidgetKeyFrameAnim() override;
    bool Load(const DataNode& node, AnimationManager& manager) override;
    void Start(bool playForward) override;
    int Update(int ms) override;
    bool IsFinished() const override { return false; }

    // The key shown at elapsed ms into the period.
    int KeyAt(int ms) const;

    std::vector<Key> keys;
    int elapsed = 0;
    int period = 0;
    int shown = -1;
};
