/*
 * Builds a stack of drawables from a data node and forwards drawing and colouring to them. Eval
 * creates each child by its type name, follows a "ref" to a shared definition and evaluates it,
 * which recurses when the child is itself a composite. The nodes under evaluation are kept on one
 * stack shared by all composites, which stops cycles and excessive depth. The children are
 * reference counted: each entry in the vector holds one reference, given back by the destructor.
 */
#include "ui/CompositeDrawable.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "ui/UiContext.h"

#include <algorithm>
#include <cstring>

namespace {

// The composites being evaluated, outermost first: a definition that holds itself through "ref"
// would evaluate until the stack runs out.
std::vector<const DataNode*> gEvalStack;

// Ties the push and pop to a scope, so that each early return in Eval also takes its node off the
// stack.
struct EvalScope {
    explicit EvalScope(const DataNode* node) { gEvalStack.push_back(node); }
    ~EvalScope() { gEvalStack.pop_back(); }
};

}  // namespace

CompositeDrawable::CompositeDrawable() : WidgetDrawable(kComposite)
{
}

CompositeDrawable::~CompositeDrawable()
{
    for (WidgetDrawable* child : children)
        child->Release();
}

// The copy shares the children with the source by taking further references; it does not clone
// them. A colour set through one is therefore seen through the other.
WidgetDrawable* CompositeDrawable::Clone() const
{
    auto* copy = new CompositeDrawable();
    for (WidgetDrawable* child : children)
        copy->AddChild(child);
    std::memcpy(copy->region, region, sizeof(region));
    copy->firstChildColorOnly = firstChildColorOnly;
    return copy;
}

void CompositeDrawable::AddChild(WidgetDrawable* child)
{
    if (!child)
        return;
    child->AddRef();
    children.push_back(child);
}

bool CompositeDrawable::Eval(DataNode* node)
{
    if (!node)
        return true;
    // Compares node addresses, before this node is pushed; afterwards it would find itself.
    if (std::find(gEvalStack.begin(), gEvalStack.end(), node) != gEvalStack.end()) {
        LogError("CompositeDrawable: composite holds itself; path=%s", node->PathName().c_str());
        return false;
    }
    EvalScope scope(node);
    // The stack already counts this composite, so sixteen levels pass and the seventeenth is
    // refused.
    if (static_cast<int>(gEvalStack.size()) > kMaxNesting) {
        LogError("CompositeDrawable: composites nested too deeply; path=%s", node->PathName().c_str());
        return false;
    }
    for (DataNode* child = node->FirstChild(); child; child = child->Next()) {
        const char* name = child->Name();
        if (std::strcmp(name, "region") == 0) {
            // An edge left out of "region" becomes 0, not the member's default, so "right" and
            // "top" have to be given for the area to have a size.
            region[0] = child->GetFloat("left", 0.0f);
            region[1] = child->GetFloat("bottom", 0.0f);
            region[2] = child->GetFloat("right", 0.0f);
            region[3] = child->GetFloat("top", 0.0f);
            continue;
        }
        WidgetDrawable* drawable = NewWidgetDrawable(name);
        if (!drawable) {
            LogError("can't create %s for composite", name);
            return false;
        }
        DataNode* data = child;
        if (DataNode* ref = child->FindChild("ref"))
            data = FindDefinitionById(name, ref->Value(""));
        if (!data) {
            LogError("no data for drawable %s", name);
            drawable->Release();
            return false;
        }
        if (!drawable->Eval(data)) {
            LogError("can't eval drawable %s", name);
            drawable->Release();
            return false;
        }
        // No AddRef here: the reference that came with creation passes to the vector. The failure
        // paths above still own it and so release it.
        children.push_back(drawable);
    }
    return true;
}

void CompositeDrawable::Draw(const Rect& rect)
{
    const float w = rect.Width();
    const float h = rect.Height();
    // For a rectangle starting at x 10 and 200 wide, left 0.1 and right 0.9 give an inner span
    // from 30 to 190.
    const Rect inner(rect.min.x + region[0] * w, rect.min.y + region[1] * h, rect.min.x + region[2] * w,
                     rect.min.y + region[3] * h);
    for (WidgetDrawable* child : children)
        child->Draw(inner);
}

bool CompositeDrawable::DrawDimmed(const Rect&)
{
    return false;
}

void CompositeDrawable::SetColor(const float rgba[4])
{
    if (firstChildColorOnly) {
        if (!children.empty())
            children.front()->SetColor(rgba);
        return;
    }
    for (WidgetDrawable* child : children)
        child->SetColor(rgba);
}

void CompositeDrawable::SetImageColor(const float rgba[4])
{
    for (WidgetDrawable* child : children) {
        if (child->GetKind() == kImage)
            child->SetColor(rgba);
    }
}
