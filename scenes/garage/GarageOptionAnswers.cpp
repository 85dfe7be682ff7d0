// The garage hands the server's answers about the chat macros to the options window that sent
// them; without that window the answer is dropped with the finder's line.

#include "scenes/garage/GarageScene.h"

#include "screens/OptionWindow.h"

void NewGarageScene::OnSetChatMacrosOk()
{
    if (auto* options = dynamic_cast<OptionWindow*>(FindWidgetById("newOptionWin", "NewGarageScene::OnSetChatMacrosOk")))
        options->OnSetChatMacrosOk();
}

void NewGarageScene::OnSetChatMacrosFailed(std::uint8_t code)
{
    if (auto* options =
            dynamic_cast<OptionWindow*>(FindWidgetById("newOptionWin", "NewGarageScene::OnSetChatMacrosFailed")))
        options->OnSetChatMacrosFailed(code);
}
