// Widget animations as the data may define them: any .g text is read as the keys of an "anim"
// of each of the eight classes, which is then played forward and backward on a label, a window
// and an effect host with frames of many lengths, and stopped. Nothing may crash or hang, and no
// animated bounds, colour or position may become NaN.
#include "core/DataNode.h"
#include "render/AnimationManager.h"
#include "render/EffectSystem.h"
#include "render/Font.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ClassFactory.h"
#include "ui/LabelWidget.h"
#include "ui/WidgetAnimations.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowWidget.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

class EffectLabel : public LabelWidget, public EffectHost {
public:
    EffectLabel() : system(EffectSystem::Create()) {}
    ~EffectLabel() override { EffectSystem::Destroy(system); }
    EffectSystem* GetEffectSystem() override { return system; }
    EffectSystem* system;
};

struct Setup {
    Setup()
    {
        RegisterWidgetClasses(widgets);
        SetWidgetFactoryMap(&widgets);
    }
    WidgetFactoryMap widgets;
};

void CheckFinite(const Widget& widget)
{
    const Rect& b = widget.GetBounds();
    const float values[] = {b.min.x, b.min.y, b.max.x, b.max.y, widget.GetColor()[3]};
    for (float v : values) {
        if (std::isnan(v))
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Setup setup;
    DataNode keys("anim");
    keys.ParseBuffer(reinterpret_cast<const char*>(data), size);
    {
        ui_test::UiHooks hooks;
        ui_test::GlRecorder recorder(ui_test::GlRecorder::Mode::Count);
        AnimationManager& manager = *hooks.GetAnimationManager();
        RegisterWidgetAnimations(manager);
        WindowWidget window;
        window.Create(0, 0, 400, 300);
        window.SetVisible(true);
        auto* label = new LabelWidget();
        window.AddChild(label, false);
        label->Create(10, 10, 110, 40);
        auto* host = new EffectLabel();
        window.AddChild(host, false);
        host->Create(120, 10, 220, 40);
        Widget* targets[] = {label, &window, host};
        for (const std::string& name : GetWidgetAnimationNames()) {
            auto found = manager.GetRegistry().find(name);
            if (found == manager.GetRegistry().end())
                continue;
            for (Widget* target : targets) {
                std::unique_ptr<Animation> anim(found->second());
                if (!anim->Load(keys, manager))
                    continue;
                anim->SetTarget(target);
                std::uint32_t now = 1;
                manager.Update(now);
                for (bool forward : {true, false}) {
                    manager.Play(anim.get(), forward);
                    for (int ms : {0, 1, 16, 499, 1000, 100000, 16}) {
                        now += static_cast<std::uint32_t>(ms);
                        manager.Update(now);
                        CheckFinite(*target);
                    }
                    manager.Stop(anim.get());
                    CheckFinite(*target);
                }
            }
        }
    }
    ShutdownFonts();
    return 0;
}
