#include "scenes/race/RaceChat.h"

#include "net/GameSession.h"
#include "ui/EditWidget.h"
#include "ui/ListWidget.h"
#include "ui/WindowManager.h"

#include <string>

bool RaceChat::Init(WindowManager& manager)
{
    windows = &manager;
    list = dynamic_cast<ListWidget*>(manager.FindWidget("chatList"));
    input = dynamic_cast<EditWidget*>(manager.FindWidget("chatInput"));
    if (input)
        input->SetMaxLength(kInputLength + 1);
    return list && input;
}

bool RaceChat::TakeMacroTurn(std::uint32_t now)
{
    if (macroSent && now - lastMacroTime < kMacroQuotaMs)
        return false;
    macroSent = true;
    lastMacroTime = now;
    return true;
}

void RaceChat::KindColour(int kind, float rgba[4])
{
    rgba[0] = rgba[1] = rgba[2] = rgba[3] = 1.0f;
    const GameSession* session = GetGameSession();
    if (!session || kind < 0 || kind >= CommunityModel::kMessageColourCount)
        return;
    if (const MessageColour* colour = session->GetMessageColour(kind)) {
        rgba[0] = colour->r;
        rgba[1] = colour->g;
        rgba[2] = colour->b;
        rgba[3] = colour->a;
    }
}

void RaceChat::AddLine(int kind, const char16_t* sender, const char16_t* text)
{
    if (!list)
        return;
    std::u16string line;
    if (sender && *sender) {
        line = sender;
        line += u": ";
    }
    line += text ? text : u"";
    float rgba[4];
    KindColour(kind, rgba);
    list->AddColoredItem(line.c_str(), rgba);
}

void RaceChat::Send()
{
    if (!input)
        return;
    const std::u16string text = input->GetText();
    GameSession* session = GetGameSession();
    if (!text.empty() && session)
        session->SendChat(text.c_str());
    Cancel();
}

void RaceChat::Cancel()
{
    if (!input)
        return;
    input->SetText(u"");
    input->SetState(0);
    if (windows)
        windows->SetActiveAnchor(nullptr, nullptr);
}
