// The garage hands the server's answers about the chat macros to the options window that sent
// them, found once at load; without that window the answer is dropped with one line.

#include "scenes/garage/GarageScene.h"

#include "core/Log.h"
#include "screens/OptionWindow.h"

namespace {

OptionWindow* Answering(OptionWindow* options, const char* owner)
{
    if (!options)
        LogError("%s with wrong widget Id(newOptionWin)", owner);
    return options;
}

}  // namespace

void NewGarageScene::OnSetChatMacrosOk()
{
    if (OptionWindow* options = Answering(newOptionWin, "NewGarageScene::OnSetChatMacrosOk"))
        options->OnSetChatMacrosOk();
}

void NewGarageScene::OnSetChatMacrosFailed(std::uint8_t code)
{
    if (OptionWindow* options = Answering(newOptionWin, "NewGarageScene::OnSetChatMacrosFailed"))
        options->OnSetChatMacrosFailed(code);
}
