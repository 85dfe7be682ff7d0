// Chat text as other players send it: any bytes, read as UTF-8 lines, go into lists of each wrap
// mode at a width and row limit taken from the first bytes, with the emotion table loaded (keys
// that overlap, nest and repeat). Each list is drawn into a recording GL table, scrolled, walked by
// the keyboard, clicked, sorted and cleared. Nothing may crash, hang or read out of bounds.
#include "core/DataNode.h"
#include "core/Text.h"
#include "device/InputEvent.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ClassFactory.h"
#include "ui/ListWidget.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowWidget.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

struct Setup {
    Setup() : fonts("fuzz_list")
    {
        RegisterWidgetClasses(widgets);
        SetWidgetFactoryMap(&widgets);
        icons.ParseText("smile ( emotionImage ( color \"#FFFF00FF\" ), emotions ( \":)\", \":-)\" ) )\n"
                        "frown ( emotionImage ( color \"#0000FFFF\" ), emotions ( \":(\" ) )\n"
                        "heart ( emotionImage ( color \"#FF0000FF\" ), emotions ( \"<3\", \"<33\", \"\xED\x95\x98\" ) )\n");
        LoadEmotionIcons(&icons);
    }
    ~Setup() { FreeEmotionIcons(); }
    ui_test::FontResources fonts;
    WidgetFactoryMap widgets;
    DataNode icons{"emotionIcons"};
};

InputEvent Mouse(InputEvent::Type type, float x, float y, int clickCount)
{
    InputEvent event;
    event.type = type;
    event.x = x;
    event.y = y;
    event.button = InputEvent::kLeft;
    event.clickCount = clickCount;
    event.leftDown = type == InputEvent::kButtonDown;
    return event;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Setup setup;
    if (size < 3)
        return 0;
    const int width = 8 + data[0] * 2;           // 8 .. 518 units
    const int maxSize = data[1] % 16 == 0 ? 0 : data[1] % 64;  // mostly a small row limit
    const int flags = data[2];
    const std::string_view text(reinterpret_cast<const char*>(data + 3), size - 3);

    ui_test::UiHooks hooks;
    hooks.SetScreen(1024, 768);
    ui_test::GlRecorder recorder;
    WindowWidget window;
    window.SetBounds(0.0f, 0.0f, 1024.0f, 768.0f);
    for (const char* wrap : {"none", "auto", "manual"}) {
        char definition[512];
        std::snprintf(definition, sizeof definition,
                      "list ( font default, bounds ( x 10, y 10, width %d, height 120 ), rowHeight %s, wrap %s, "
                      "showEmotionIcon, maxSize %d, %s column ( width 60 ), column ( width 40 ), "
                      "scrollBar ( width \"6\" ), grid ( color1 \"#FFFFFF20\", color2 \"#00000040\" ) )\n",
                      width, flags & 1 ? "0" : "14", wrap, maxSize, flags & 2 ? "select multi," : "");
        DataNode node("root");
        node.ParseText(definition);
        auto* list = new ListWidget();
        window.AddChild(list, false);
        list->Eval(node.FirstChild());
        // One row (or more, wrapped) per line; a tab puts the rest into the second column.
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos)
                end = text.size();
            const std::string_view line = text.substr(start, end - start);
            const std::size_t tab = line.find('\t');
            const std::u16string first = Utf8ToUtf16(line.substr(0, tab));
            const int row = list->AddItem(first.c_str());
            if (tab != std::string_view::npos && row >= 0)
                list->SetCellText(row, 1, Utf8ToUtf16(line.substr(tab + 1)).c_str());
            start = end + 1;
        }
        list->DrawContent();
        list->ScrollToEnd();
        list->DrawContent();
        list->ScrollBy(-37.5f);
        list->SelectNext();
        list->SelectNext();
        list->HandleAnchorMove(0, -1);
        for (const InputEvent& event : {Mouse(InputEvent::kButtonDown, 30, 60, 1), Mouse(InputEvent::kButtonUp, 30, 60, 1),
                                        Mouse(InputEvent::kButtonDown, 30, 60, 2), Mouse(InputEvent::kWheel, 30, 60, 0)})
            list->HandleMouse(event);
        list->SortByColumn(flags & 4 ? 1 : 0);
        list->DrawContent();
        list->Clear();
        list->DrawContent();
    }
    return 0;
}
