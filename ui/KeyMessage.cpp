#include "ui/KeyMessage.h"

namespace {

bool gKeyDown[kVirtualKeyCount] = {};
std::u16string gCompositionText;
int gCompositionCursor = 0;

bool InRange(int virtualKey)
{
    return virtualKey >= 0 && virtualKey < kVirtualKeyCount;
}

}  // namespace

bool IsVirtualKeyDown(int virtualKey)
{
    return InRange(virtualKey) && gKeyDown[virtualKey];
}

void SetVirtualKeyDown(int virtualKey, bool down)
{
    if (InRange(virtualKey))
        gKeyDown[virtualKey] = down;
}

void ClearVirtualKeys()
{
    for (bool& down : gKeyDown)
        down = false;
}

void SetImeComposition(const std::u16string& text, int cursor)
{
    gCompositionText = text;
    gCompositionCursor = cursor;
}

const std::u16string& GetImeCompositionText()
{
    return gCompositionText;
}

int GetImeCompositionCursor()
{
    return gCompositionCursor;
}

namespace {

InputFlushHook gInputFlushHook = nullptr;

}  // namespace

void SetInputFlushHook(InputFlushHook hook)
{
    gInputFlushHook = hook;
}

void FlushInputDevices(const std::uint32_t* packedCombo)
{
    if (gInputFlushHook)
        gInputFlushHook(packedCombo);
}
