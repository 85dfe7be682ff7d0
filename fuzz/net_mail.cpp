// Mail and gift mail from a channel server without end: the mailbox, the garage's cars and its
// parts never grow past what they hold, whatever the mails carry and however many come.
//
// Input: records of a kind byte (bit 0: a gift mail, P_MAIL_GIFT, else P_MAIL; the rest: the
// gift's car id), a repeat byte, a u16 body length (cut to what is left) and the body, the mail
// as the server writes it. Each record's packet is sent 4 x (repeat + 1) times, so that a few
// bytes of input make a flood of mail; every copy's mail id is fresh, and a gift's car and part
// (which the harness appends to the body) carry fresh item ids, so that each copy is a new car
// and a new part for the garage.

#include "fuzz/ChannelFuzz.h"
#include "net/CommunityMessages.h"
#include "game/session/GameSession.h"
#include "net/GarageMessages.h"
#include "net/Network.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

class Quiet final : public SessionListener {};
Quiet gScene;

// The mail id that opens a mail's body.
constexpr std::size_t kMailIdBytes = 4;

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int k = 0; k < 4; ++k)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
}

// A gift's car (car id, item id, state, flag) and its part (item id, car id, type, part id u16,
// parent, flag, state), as P_MAIL_GIFT carries them after the mail.
void AppendGift(std::vector<std::uint8_t>& body, std::uint8_t carId, std::uint32_t serial)
{
    body.push_back(carId);
    PutU32(body, 0x10000000u + serial);
    body.push_back(0);
    PutU32(body, 0);
    PutU32(body, 0x20000000u + serial);
    body.push_back(carId);
    body.push_back(static_cast<std::uint8_t>(serial % 45));
    body.push_back(static_cast<std::uint8_t>(serial));
    body.push_back(0);
    PutU32(body, 0x10000000u + serial);
    PutU32(body, 0);
    body.push_back(0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartNetwork();
    CreateGameSession(nullptr, 0);
    GetGameSession()->SetNullScene(&gScene);
    SetNetEvents(GetGameSession());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    GameSession& session = *GetGameSession();
    ChannelServer server;
    static std::uint32_t serial = 1;   // item ids stay fresh across inputs: the garage is the session's
    bool open = server.Open();
    std::vector<std::uint8_t> body;
    while (open && size >= 4) {
        const std::uint8_t kind = data[0];
        const bool gift = (kind & 1) != 0;
        const int copies = 4 * (data[1] + 1);
        std::size_t length = data[2] | (data[3] << 8);
        data += 4;
        size -= 4;
        if (length > size)
            length = size;
        for (int n = 0; n < copies && open; ++n) {
            body.assign(data, data + length);
            for (std::size_t k = 0; k < kMailIdBytes && k < body.size(); ++k)
                body[k] = static_cast<std::uint8_t>(serial >> (8 * k));
            if (gift)
                AppendGift(body, static_cast<std::uint8_t>(kind >> 1), serial);
            ++serial;
            open = server.Send(gift ? P_MAIL_GIFT : P_MAIL, body.data(), body.size());
        }
        data += length;
        size -= length;
        if (session.Community().GetMail().size() > static_cast<std::size_t>(CommunityModel::kMaxMail) ||
            session.GetOwnedCars().size() > static_cast<std::size_t>(kMaxOwnedCars) ||
            session.GetOwnedParts().size() > static_cast<std::size_t>(kMaxOwnedParts))
            std::abort();
    }
    server.Close();
    return 0;
}
