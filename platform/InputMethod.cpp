#include "platform/InputMethod.h"

#include <SDL.h>

namespace {

// SDL's text input: compositions come as text-editing events, committed text as text input.
class SdlInputMethod : public InputMethod {
public:
    void SetEnabled(bool on) override
    {
        enabled = on;
        if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
            return;
        if (on)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }
    bool IsEnabled() const override { return enabled; }
    bool GetConversionStatus(std::uint32_t&, std::uint32_t&) override { return false; }
    // SDL hands committed text over as text-input events (WM_CHAR): nothing waits here.
    std::u16string TakeResultString() override { return {}; }
    std::vector<std::uint8_t> GetCompositionAttributes() override { return {}; }
    bool GetCandidateList(ImeCandidateList&) override { return false; }
    void Notify(int action, int index) override
    {
        // Stopping and restarting text input makes the system drop or commit its composition.
        if (action == kImeNotifyCompositionStr && enabled && SDL_WasInit(SDL_INIT_VIDEO) != 0 &&
            (index == kImeCompositionComplete || index == kImeCompositionCancel)) {
            SDL_StopTextInput();
            SDL_StartTextInput();
        }
    }
    void SetCaretRect(int x, int y, int width, int height) override
    {
        if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
            return;
        SDL_Rect rect{x, y, width, height};
        SDL_SetTextInputRect(&rect);
    }

private:
    bool enabled = false;
};

SdlInputMethod gSdlInputMethod;
InputMethod* gInstalledInputMethod = nullptr;

}  // namespace

InputMethod* GetInputMethod()
{
    return gInstalledInputMethod ? gInstalledInputMethod : &gSdlInputMethod;
}

void SetInputMethod(InputMethod* method)
{
    gInstalledInputMethod = method;
}
