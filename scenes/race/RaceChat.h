#pragma once
// RaceChat: the race's chat in its least form: the lines the session hears ("chatList", each in
// the colour of its kind, white for a kind without one, as the session formats it: the sender
// is already in the text) and the input the player types into ("chatInput"), sent as chat when
// entered. Both widgets are optional: a race without them has no
// chat. Main thread only.
//
//     chat.Init(*windowManager);
//     chat.AddLine(kind, sender, text);                 // the session's OnChatMessage
//     if (source == chat.GetInput()) chat.Send();       // the input's action

#include <cstdint>

class EditWidget;
class ListWidget;
class WindowManager;

class RaceChat {
public:
    static constexpr int kInputLength = 80;   // characters the input takes
    static constexpr std::uint32_t kMacroQuotaMs = 2001;   // a macro sooner after the last is refused

    // Finds the list and the input; false when the race's data has no chat.
    bool Init(WindowManager& windows);
    void AddLine(int kind, const char16_t* sender, const char16_t* text);
    // Sends the typed text (not an empty one) through the session, empties the input and gives
    // up the keyboard.
    void Send();
    // Empties the input and gives up the keyboard without sending.
    void Cancel();
    EditWidget* GetInput() const { return input; }
    ListWidget* GetList() const { return list; }
    // Whether a chat macro may go out at now (device ms): the first always, later ones at least
    // kMacroQuotaMs after the last one sent (across the clock's wrap); a refused one changes nothing.
    bool TakeMacroTurn(std::uint32_t now);
    // The text colour of a chat kind: the session's, white for a kind it has none for.
    static void KindColour(int kind, float rgba[4]);

private:
    WindowManager* windows = nullptr;
    ListWidget* list = nullptr;
    EditWidget* input = nullptr;
    bool macroSent = false;
    std::uint32_t lastMacroTime = 0;   // device ms of the last macro sent
};
