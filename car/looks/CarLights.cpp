/*
 * Turns pop-up head light housings and shows or hides the lit parts of head and tail lights. SetOn
 * either switches the beam directly or starts the node's animation, whose Update moves an angle
 * that Apply turns into the node's local matrix; when the housing is open, OnAnimationEnd shows
 * the beam. The nodes keep counted references to their lit parts besides having them as children.
 * Head light nodes share one animation manager, and a node needs its locators before
 * CreateFadeAnimation is called.
 */
#include "car/looks/CarLights.h"

#include "core/Log.h"
#include "render/AnimationManager.h"

#include <algorithm>

namespace {

AnimationManager* gHeadLightAnimations = nullptr;

bool IsChildOf(const Node& parent, const Node* child)
{
    for (int i = 0; i < parent.GetChildCount(); ++i) {
        if (parent.GetChild(i) == child)
            return true;
    }
    return false;
}

// The child of self at the index child has among other's children, or null.
Node* Counterpart(const Node& other, const Node* child, const Node& self)
{
    // The index carries over because both child lists are taken to be in the same order: a beam
    // that is child 2 of other is looked for as child 2 of self.
    if (!child)
        return nullptr;
    for (int i = 0; i < other.GetChildCount() && i < self.GetChildCount(); ++i) {
        if (other.GetChild(i) == child)
            return self.GetChild(i);
    }
    return nullptr;
}

// Points a counted slot at another node; null just empties it. The new reference is taken before
// the old one is dropped, so putting the same node in again cannot free it in between.
void Hold(Node*& slot, Node* node)
{
    if (node)
        node->AddRef();
    if (slot)
        slot->Release();
    slot = node;
}

}  // namespace

// ---- HeadLightAnimation ----

HeadLightAnimation::HeadLightAnimation(int fadeTimeMs, float open) : fadeTime(fadeTimeMs), openAngle(open) {}

void HeadLightAnimation::SetTarget(Animatable* newTarget)
{
    // The matrix saved here is the shut pose that Apply starts from, so a later change to the
    // node's own matrix is overwritten by the next Apply.
    Animation::SetTarget(newTarget);
    if (const auto* node = dynamic_cast<const Node*>(newTarget))
        saved = node->GetLocalTransform();
}

void HeadLightAnimation::Start(bool open)
{
    Animation::Start(open);
    opening = open;
    angle = opening ? 0.0f : openAngle;
    Apply();
}

int HeadLightAnimation::Update(int ms)
{
    // A fade time of 0 opens or shuts at once.
    const float step = fadeTime > 0 ? float(ms) * 0.001f * openAngle / (float(fadeTime) * 0.001f) : openAngle;
    // With a fade of 400 ms and an open angle of 0.5, a 16 ms frame moves 0.02 rad. The clamps
    // return the end value itself, which is what lets IsFinished compare floats with ==.
    angle = opening ? std::min(angle + step, openAngle) : std::max(angle - step, 0.0f);
    Apply();
    return 0;
}

bool HeadLightAnimation::IsFinished() const
{
    // A newly made animation already counts as finished: it is closing and stands at 0.
    return opening ? angle == openAngle : angle == 0.0f;
}

void HeadLightAnimation::Apply()
{
    auto* node = dynamic_cast<Node*>(target);
    if (!node)
        return;
    // Shut puts the saved matrix back untouched instead of multiplying by a turn of zero. Without
    // a locator there is no pivot, so the housing stays where it is.
    if (angle == 0.0f || node->GetLocatorCount() == 0) {
        node->SetLocalTransform(saved);
        return;
    }
    // Moves the pivot to the origin, turns about x and moves it back. Each call starts from the
    // saved matrix, so rounding does not build up over the frames.
    const Vector3 pivot = node->GetLocator(0).transform.GetTranslation();
    const Matrix4 turn = Matrix4::Translation(pivot) * Matrix4::FromAxisAngle(Vector3{1.0f, 0.0f, 0.0f}, angle) *
                         Matrix4::Translation(-pivot);
    node->SetLocalTransform(Matrix4::MultiplyAffine(saved, turn));
}

// ---- HeadLightNode ----

void HeadLightNode::SetAnimationManager(AnimationManager* manager)
{
    gHeadLightAnimations = manager;
}

HeadLightNode::~HeadLightNode()
{
    delete animation;  // leaves its manager by itself
    Hold(beam, nullptr);
}

Node* HeadLightNode::CreateInstance() const
{
    return new HeadLightNode;
}

void HeadLightNode::CopyFrom(const Node& other)
{
    // The base copy comes first because the beam is then looked up among this node's own children.
    Node::CopyFrom(other);
    const auto* source = dynamic_cast<const HeadLightNode*>(&other);
    if (!source)
        return;
    Hold(beam, Counterpart(other, source->beam, *this));
    on = source->on;
    delete animation;
    animation = nullptr;
    // The copy gets an animation of its own, since an animation drives a single target.
    if (source->animation) {
        animation = new HeadLightAnimation(source->animation->GetFadeTime(), source->animation->GetOpenAngle());
        animation->SetTarget(this);
    }
}

void HeadLightNode::OnAnimationEnd(Animation* ended)
{
    // With a nonzero open angle, a finished closing stands at 0 and leaves the beam hidden.
    if (ended == animation && animation && animation->GetAngle() == animation->GetOpenAngle() && beam)
        beam->SetVisible(true);
}

void HeadLightNode::CreateFadeAnimation(int fadeTimeMs, float openAngle)
{
    delete animation;
    animation = nullptr;
    if (GetLocatorCount() == 0) {
        LogError("HeadLightNode is missing connection points.");
        return;
    }
    animation = new HeadLightAnimation(fadeTimeMs, openAngle);
    animation->SetTarget(this);  // shut: angle 0, closing
}

void HeadLightNode::SetBeamNode(Node* node)
{
    // The old beam leaves the child list while its reference is still held; Hold may free it
    // afterwards.
    if (beam && IsChildOf(*this, beam))
        RemoveChild(beam);
    Hold(beam, node);
    if (beam) {
        beam->SetVisible(false);
        AddChild(beam);
    }
}

void HeadLightNode::SetOn(bool value)
{
    on = value;
    if (!animation) {
        if (beam)
            beam->SetVisible(value);
        return;
    }
    // The beam goes dark before the housing starts to shut.
    if (!value && beam)
        beam->SetVisible(false);
    if (animation->IsOpening() == value && animation->IsFinished())
        return;
    if (gHeadLightAnimations) {
        gHeadLightAnimations->Remove(animation);
        gHeadLightAnimations->Play(animation, value);
        return;
    }
    // Without a manager the whole fade time is passed in one Update, and the end is reported by
    // hand because nothing else would call OnAnimationEnd.
    animation->Start(value);
    animation->Update(animation->GetFadeTime());
    OnAnimationEnd(animation);
}

// ---- TailLightNode ----

TailLightNode::~TailLightNode()
{
    Hold(tail, nullptr);
    Hold(brake, nullptr);
}

Node* TailLightNode::CreateInstance() const
{
    return new TailLightNode;
}

void TailLightNode::CopyFrom(const Node& other)
{
    Node::CopyFrom(other);
    const auto* source = dynamic_cast<const TailLightNode*>(&other);
    if (!source)
        return;
    // Needs the children copied above. A part the source lacks leaves its slot here null.
    Hold(tail, Counterpart(other, source->tail, *this));
    Hold(brake, Counterpart(other, source->brake, *this));
}

// Shared by both lamps: detaches the old part while it is still referenced, then takes the new
// one, hidden, as a child.
void TailLightNode::Replace(Node*& slot, Node* node)
{
    if (slot && IsChildOf(*this, slot))
        RemoveChild(slot);
    Hold(slot, node);
    if (slot) {
        slot->SetVisible(false);
        AddChild(slot);
    }
}

void TailLightNode::SetTailNode(Node* node)
{
    Replace(tail, node);
}

void TailLightNode::SetBrakeNode(Node* node)
{
    Replace(brake, node);
}

void TailLightNode::SetTailLit(bool value)
{
    // A car may have no such part, in which case the switch does nothing.
    if (tail)
        tail->SetVisible(value);
}

void TailLightNode::SetBrakeLit(bool value)
{
    if (brake)
        brake->SetVisible(value);
}
