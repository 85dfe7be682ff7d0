// Every decoder of the protocols' fields and records over bytes a server or a peer could send:
// the first byte picks the decoder, the rest is its input, held in a buffer of exactly its size so
// that any read beyond it is the buffer's to refuse. The decoder runs until the input is used up
// or refused; what it decoded is written back with the matching encoder where there is one. The
// name checks and the guide state take the rest as text.

#include "car/CarControls.h"
#include "car/CarInputCodec.h"
#include "car/CarSnapshot.h"
#include "core/PacketBuffer.h"
#include "net/ProtocolFields.h"
#include "net/ProtocolRecords.h"
#include "game/session/SessionHelpers.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Decodes one record from in and, where the record has an encoder, writes it to out.
using Decoder = void (*)(PacketBuffer& in, PacketBuffer& out);

template <class Record, void (*Read)(Record&, PacketBuffer&)>
void DecodeOnly(PacketBuffer& in, PacketBuffer&)
{
    Record record;
    Read(record, in);
}

template <class Record, void (*Read)(Record&, PacketBuffer&), void (*Write)(const Record&, PacketBuffer&)>
void DecodeAndWrite(PacketBuffer& in, PacketBuffer& out)
{
    Record record;
    Read(record, in);
    Write(record, out);
}

void Q254(PacketBuffer& in, PacketBuffer& out)
{
    WriteQ254(out, -0.2f, 0.3f, ReadQ254(in, -0.2f, 0.3f));
}

void Q65500(PacketBuffer& in, PacketBuffer& out)
{
    WriteQ65500(out, -1000.0f, 2000.0f, ReadQ65500(in, -1000.0f, 2000.0f));
}

void Fix1000(PacketBuffer& in, PacketBuffer& out)
{
    WriteFix1000(out, ReadFix1000(in));
}

void PriceField(PacketBuffer& in, PacketBuffer& out)
{
    Price price;
    ReadPriceRecord(price, in);
    WritePriceRecord(price, out);
}

void CarState(PacketBuffer& in, PacketBuffer& out)
{
    CarSnapshot snapshot{};
    ReadCarState(snapshot, in);
    WriteCarState(snapshot, out);
}

void CarInput(PacketBuffer& in, PacketBuffer& out)
{
    CarControls controls;
    ReadCarInput(controls, in);
    WriteCarInput(controls, out);
}

void ChatMacro(PacketBuffer& in, PacketBuffer& out)
{
    ChatMacroRecord macro;
    ReadChatMacro(macro, in);
    WriteChatMacro(macro.index, macro.text, out);
}

const Decoder kDecoders[] = {
    &Q254,
    &Q65500,
    &Fix1000,
    &PriceField,
    &CarState,
    &CarInput,
    &DecodeAndWrite<DrivingAids, ReadDrivingAids, WriteDrivingAids>,
    &DecodeOnly<ChannelInfo, ReadChannelInfo>,
    &DecodeOnly<ChannelRef, ReadChannelRef>,
    &DecodeOnly<PlayerInfo, ReadPlayerInfo>,
    &DecodeOnly<PlayerInfoStat, ReadPlayerInfoStat>,
    &DecodeOnly<PlayerProfile, ReadPlayerProfile>,
    &DecodeOnly<CommunityMember, ReadCommunityMember>,
    &DecodeOnly<LobbyUser, ReadLobbyUser>,
    &DecodeOnly<OwnedCar, ReadOwnedCar>,
    &DecodeAndWrite<OwnedPart, ReadOwnedPart, WriteOwnedPart>,
    &DecodeOnly<ItemInfo, ReadItemInfo>,
    &DecodeAndWrite<StaffItem, ReadStaffItem, WriteStaffItem>,
    &DecodeOnly<DriverInfo, ReadDriverInfo>,
    &ChatMacro,
    &DecodeOnly<StateGroupEntry, ReadStateGroupEntry>,
    &DecodeOnly<MailItem, ReadMailItem>,
    &DecodeOnly<ClubEntry, ReadClubEntry>,
    &DecodeOnly<CarSetup, ReadCarSetup>,
    &DecodeOnly<SlotCar, ReadSlotCar>,
    &DecodeAndWrite<RoomSlot, ReadRoomSlot, WriteRoomSlot>,
    &DecodeOnly<RewardRecord, ReadRewardRecord>,
    &DecodeOnly<ByteList, ReadByteList>,
    &DecodeAndWrite<IdPair, ReadIdPair, WriteIdPair>,
    &DecodeOnly<IdValue, ReadIdValue>,
    &DecodeAndWrite<ValuePair, ReadValuePair, WriteValuePair>,
    &DecodeAndWrite<FileRequest, ReadFileRequest, WriteFileRequest>,
    &DecodeAndWrite<FileRequestEx, ReadFileRequestEx, WriteFileRequestEx>,
    &DecodeOnly<RaceRecord, ReadRaceRecord>,
    &DecodeAndWrite<JumpResult, ReadJumpResult, WriteJumpResult>,
};
constexpr std::size_t kDecoderCount = sizeof kDecoders / sizeof kDecoders[0];

// The rest as UTF-16 text (two bytes a unit) for the name checks, and as narrow text for the
// guide state.
void CheckTexts(const std::uint8_t* data, std::size_t size)
{
    std::u16string wide(size / 2, u'\0');
    std::memcpy(wide.data(), data, wide.size() * 2);
    ValidatePlayerName(wide.c_str());
    ValidateRoomTitle(wide.c_str());
    const std::string narrow(reinterpret_cast<const char*>(data), size);
    GuideState guide;
    guide.SetFromText(narrow.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t pick = data[0] % (kDecoderCount + 1);
    ++data;
    --size;
    if (pick == kDecoderCount) {
        CheckTexts(data, size);
        return 0;
    }
    PacketBuffer in(static_cast<std::uint32_t>(size));
    in.WriteBytes(data, static_cast<std::uint32_t>(size));
    PacketBuffer out(4096);
    // Records one after another, as a message's list holds them.
    while (in.UnreadSize() > 0 && !in.HasError()) {
        kDecoders[pick](in, out);
        out.Clear();
        out.ClearError();
    }
    return 0;
}
