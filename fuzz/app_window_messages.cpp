// The window's events as the system may deliver them: any field values go through the
// translation into window messages. Nothing may crash; every message is one the window
// procedure knows, and text never gives more characters than it has bytes.
#include "app/WindowMessages.h"
#include "platform/Window.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static WindowMessageTranslator translator;
    std::vector<WindowMessage> messages;
    constexpr std::size_t kRecord = 1 + 8 * 4 + WindowEvent::kTextSize;
    for (std::size_t at = 0; at + kRecord <= size; at += kRecord) {
        const std::uint8_t* p = data + at;
        WindowEvent event;
        event.type = static_cast<WindowEventType>(p[0] % (static_cast<int>(WindowEventType::Quit) + 1));
        std::int32_t fields[8];
        std::memcpy(fields, p + 1, sizeof fields);
        event.x = fields[0];
        event.y = fields[1];
        event.dx = fields[2];
        event.dy = fields[3];
        event.button = fields[4];
        event.clicks = fields[5];
        event.scancode = fields[6];
        event.modifiers = static_cast<unsigned>(fields[7]);
        std::memcpy(event.text, p + 33, WindowEvent::kTextSize);
        event.text[WindowEvent::kTextSize - 1] = 0;
        messages.clear();
        translator.Translate(event, messages);
        if (messages.size() > std::strlen(event.text) + 2 && messages.size() > 2)
            std::abort();
        for (const WindowMessage& message : messages) {
            if (message.message == 0)
                std::abort();
        }
    }
    return 0;
}
