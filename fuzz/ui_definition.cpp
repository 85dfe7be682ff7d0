// Widget definitions as the data may hold them: any .g text is evaluated as a window's
// attributes and children with every widget class of the toolkit registered (so "inst", "ref",
// styles, drawables, borders, anchors, hinges, links, buttons and tooltips all come into play),
// and its top-level definitions that name window classes are loaded as a scene's windows (opened
// by their "popup", the candidate-window overlay, "ref" windows). Everything is drawn into a
// recording GL table, given mouse and key events, keyboard navigation over its anchor grids
// (moves, tab steps, presses, queries, backing out), tooltips, modal and popup openings and
// closings, and deleted at a scene switch; the bytes are also read as a colour text, shown by an
// image text (with the definition's glyph set, when it names one), read as a time and typed into
// the colour popup's component edits. Every child gets the action "minimize window" three times
// and the updated widgets one frame. Nothing may crash, hang or read out of bounds.
#include "core/DataNode.h"
#include "core/Text.h"
#include "device/InputEvent.h"
#include "device/InputSystem.h"
#include "render/Font.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/AnchorGrid.h"
#include "ui/ClassFactory.h"
#include "ui/ColorPicker.h"
#include "ui/EditWidget.h"
#include "ui/ImageTextWidget.h"
#include "ui/KeyMessage.h"
#include "ui/PopupMenuWindow.h"
#include "ui/PriceWidget.h"
#include "ui/WidgetClasses.h"
#include "ui/WidgetData.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

struct Setup {
    Setup()
    {
        RegisterWidgetClasses(widgets);
        // The game registers these two of the toolkit's classes itself.
        RegisterClass<PopupMenuWindow>(widgets, "popupMenuWindow");
        RegisterClass<PriceWidget>(widgets, "price");
        SetWidgetFactoryMap(&widgets);
    }
    WidgetFactoryMap widgets;
};

InputEvent Mouse(InputEvent::Type type, float x, float y)
{
    InputEvent event;
    event.type = type;
    event.x = x;
    event.y = y;
    event.button = InputEvent::kLeft;
    event.clickCount = type == InputEvent::kMove ? 0 : 1;
    return event;
}

KeyMessage Key(int virtualKey)
{
    KeyMessage key;
    key.message = kWmKeyDown;
    key.wParam = static_cast<std::uintptr_t>(virtualKey);
    return key;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Setup setup;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    {
        ui_test::UiHooks hooks;
        hooks.SetScreen(1024, 768);
        ui_test::GlRecorder recorder;
        DataNode* root = hooks.Load(text);
        hooks.tooltipDefinition = root->FindChild("tooltip");
        WindowManager* windows = hooks.GetWindowManager();
        auto* window = new WindowWidget();
        windows->RegisterWindow("fuzz", window);
        window->Eval(root);
        windows->OpenWindow(window);
        // The top-level definitions as a scene's windows.
        WindowWidget* last = nullptr;
        for (DataNode* child = root->FirstChild(); child; child = child->Next()) {
            Widget* made = CreateWidget(child->Name());
            auto* top = dynamic_cast<WindowWidget*>(made);
            if (!top) {
                delete made;
                continue;
            }
            if (windows->LoadTopLevelWindow(child, top))
                last = top;
            else
                delete top;
        }
        windows->ApplyHinges();
        windows->Draw();
        for (const InputEvent& event :
             {Mouse(InputEvent::kMove, 10, 10), Mouse(InputEvent::kButtonDown, 50, 40), Mouse(InputEvent::kMove, 60, 45),
              Mouse(InputEvent::kButtonUp, 60, 45), Mouse(InputEvent::kWheel, 60, 45), Mouse(InputEvent::kButtonDown, 500, 300),
              Mouse(InputEvent::kButtonUp, 500, 300), Mouse(InputEvent::kMove, 20, 20)})
            windows->OnMouse(event);
        hooks.RunTimedEvents(200);  // tooltips show
        // The menu input's navigation over whatever grids the text made.
        if (windows->RestoreAnchor()) {
            SetControllerNavigation(true);
            for (int command : {1, 3, 3, 0, 2, 4, 5, 1, 1})
                if (AnchorGrid* grid = windows->GetActiveGrid())
                    grid->Navigate(command);
            for (int command = 0; command < 10; ++command)
                AnchorCommand(command);
            if (AnchorGrid* grid = windows->GetActiveGrid())
                grid->Escape();
            SetControllerNavigation(false);
            windows->Draw();
        }
        for (int key : {kVkTab, kVkTab, kVkReturn, kVkEscape})
            windows->HandleKey(Key(key));
        window->SendAction("fuzz %s", "action");
        // The layout switch reaches every child (dynamic windows step through their layouts), and
        // the widgets that asked for updates get a frame.
        DataNode minimize("minimize");
        minimize.ParseText("window\n");
        for (int round = 0; round < 3; ++round) {
            const std::vector<Widget*> children = window->GetChildren();
            for (Widget* child : children)
                child->HandleAction(child, minimize.FirstChild() ? &minimize : nullptr);
        }
        const std::vector<Widget*> updated = hooks.updated;
        for (Widget* widget : updated)
            widget->Update(16);
        windows->Draw();
        if (auto* menu = dynamic_cast<PopupMenuWindow*>(last)) {
            menu->Popup(100, 600);
            windows->Draw();
            windows->OnMouse(Mouse(InputEvent::kMove, 110, 590));
            windows->OnMouse(Mouse(InputEvent::kButtonDown, 110, 590));
            windows->OnMouse(Mouse(InputEvent::kButtonUp, 110, 590));
        }
        if (last) {
            windows->OpenModal(last);
            windows->OnMouse(Mouse(InputEvent::kButtonDown, 30, 30));
            windows->Draw();
            windows->CloseTopModal();
            windows->OpenPopup(last);
            windows->OnMouse(Mouse(InputEvent::kButtonDown, 900, 700));
            windows->CloseWindow(last);
        }
        windows->SetCursorControl(true);
        windows->RefreshMouse();
        windows->SetCursorControl(false);
        windows->Draw();
        windows->Clear();

        // Any text through an image text; any number as a time.
        ImageTimeWidget digits;
        digits.Eval(root->FindChild("imageTime"));
        digits.SetText(Utf8ToUtf16(text));
        digits.Draw();
        int ms = 0;
        for (std::size_t i = 0; i < size && i < sizeof(ms); ++i)
            ms = static_cast<int>(static_cast<unsigned>(ms) << 8 | data[i]);
        digits.SetTime(ms);
        digits.Draw();
    }
    float rgba[4];
    ParseColor(text, rgba);
    {
        // Any text typed into the colour popup's four edits, applied by Enter.
        ColorSwatch swatch;
        swatch.Create(0.0f, 0.0f, 40.0f, 20.0f);
        ColorPickerWindowWidget* popup = swatch.GetPickerWindow();
        const std::u16string typed = Utf8ToUtf16(text);
        for (int i = 0; i < 4; ++i)
            popup->GetEdit(i)->SetText(typed.c_str());
        popup->HandleAction(popup->GetEdit(0), nullptr);
    }
    // Unknown font names register empty fonts; they go with each input.
    ShutdownFonts();
    return 0;
}
