/*
 * Encodes and decodes the progress and replay-file messages, each in one Begin/End pair on the
 * connection's packet. Two kinds of list are read: reward lists go through ReadRewardList into the
 * caller's fixed array, while state groups and licence records grow a vector until the count is
 * reached or the buffer reports an error. Outputs may be partly filled when a decoder returns
 * false, so they count only after a true return.
 */
#include "net/ProgressMessages.h"

#include "core/Log.h"
#include "core/PacketBuffer.h"
#include "net/Connection.h"

namespace {

// Reads count u8 and that many reward records; more than kMaxRewards fails the buffer.
void ReadRewardList(PacketBuffer& in, const char* message, int& count, RewardRecord (&rewards)[kMaxRewards])
{
    count = in.ReadUint8();
    // The array holds exactly kMaxRewards records, so the count must be checked before the first
    // write: 10 passes, 11 is refused.
    if (count > kMaxRewards) {
        LogError("too many rewards for %s; num=%d", message, count);
        // Leaves the caller an empty list rather than a count beyond its array; the error set on
        // the buffer then reaches it through EndRecv.
        count = 0;
        in.SetError();
        return;
    }
    for (int n = 0; n < count; ++n)
        ReadRewardRecord(rewards[n], in);
}

}  // namespace

bool EncodeConditionDone(Connection& connection, std::uint8_t conditionId)
{
    connection.BeginSend(P_CONDITION_DONE).WriteUint8(conditionId);
    return connection.EndSend();
}

bool DecodeStateGroups(Connection& connection, std::vector<StateGroupEntry>& groups)
{
    PacketBuffer& in = connection.BeginRecv(P_STATE_GROUPS);
    const int count = in.ReadUint8();
    // The caller may reuse its vector, so entries of an earlier message are dropped first.
    groups.clear();
    for (int n = 0; n < count && !in.HasError(); ++n) {
        // The entry is appended before it is read, so a short packet leaves an incomplete last
        // one: with a count of 5 and bytes for 2, the list ends with 3 entries and the decoder
        // returns false.
        groups.emplace_back();
        ReadStateGroupEntry(groups.back(), in);
    }
    return connection.EndRecv();
}

bool DecodeQuestInfo(Connection& connection, std::uint32_t& group, std::uint32_t& item, std::uint32_t& state)
{
    PacketBuffer& in = connection.BeginRecv(P_QUEST_INFO);
    // Each field is one byte on the wire, widened to the 32-bit output, so the values stay within
    // 0..255.
    group = in.ReadUint8();
    item = in.ReadUint8();
    state = in.ReadUint8();
    return connection.EndRecv();
}

bool DecodeValue1138(Connection& connection, std::uint32_t& value, std::uint32_t& small)
{
    PacketBuffer& in = connection.BeginRecv(P_VALUE_1138);
    value = in.ReadUint32();
    small = in.ReadUint8();
    return connection.EndRecv();
}

bool EncodeLicenseResult(Connection& connection, std::uint8_t mission, std::uint8_t state, std::uint32_t time)
{
    PacketBuffer& out = connection.BeginSend(P_LICENSE_RESULT);
    out.WriteUint8(mission);
    out.WriteUint8(state);
    out.WriteUint32(time);
    return connection.EndSend();
}

bool EncodeQuestStep(Connection& connection, const QuestKey& key, std::uint8_t rewardOption)
{
    PacketBuffer& out = connection.BeginSend(P_QUEST_STEP);
    // Only the low byte of group and item is sent, so both must lie within 0..255: 300 would go
    // out as 44.
    out.WriteUint8(static_cast<std::uint8_t>(key.group));
    out.WriteUint8(static_cast<std::uint8_t>(key.item));
    out.WriteUint8(rewardOption);
    return connection.EndSend();
}

bool DecodeQuestUpdate(Connection& connection, QuestKey& key, int& count, RewardRecord (&rewards)[kMaxRewards])
{
    PacketBuffer& in = connection.BeginRecv(P_QUEST_UPDATE);
    key.group = in.ReadUint8();
    key.item = in.ReadUint8();
    // The key is already filled when the list is refused, so a valid key with count 0 does not by
    // itself mean a quest without rewards; the return value tells the two apart.
    ReadRewardList(in, "P_QUEST_UPDATE", count, rewards);
    return connection.EndRecv();
}

bool DecodeRewards(Connection& connection, int& count, RewardRecord (&rewards)[kMaxRewards])
{
    ReadRewardList(connection.BeginRecv(P_REWARDS), "P_REWARDS", count, rewards);
    return connection.EndRecv();
}

bool EncodeLicenseRecordsRequest(Connection& connection, std::uint16_t category)
{
    connection.BeginSend(P_LICENSE_RECORDS_REQUEST).WriteUint16(category);
    return connection.EndSend();
}

bool DecodeLicenseRecords(Connection& connection, std::uint32_t& category, std::vector<LicenseRecord>& records)
{
    PacketBuffer& in = connection.BeginRecv(P_LICENSE_RECORDS);
    category = in.ReadUint16();
    const int count = in.ReadUint16();
    records.clear();
    // Bounded by the packet: a count beyond its bytes stops at the first short read.
    for (int n = 0; n < count && !in.HasError(); ++n) {
        IdValue entry;
        ReadIdValue(entry, in);
        // The value is stored as signed: 0xFFFFFFFF becomes -1.
        records.push_back(LicenseRecord{entry.id, static_cast<std::int32_t>(entry.value)});
    }
    return connection.EndRecv();
}

bool EncodeFileRequest(Connection& connection, const FileRequest& request)
{
    WriteFileRequest(request, connection.BeginSend(P_FILE_REQUEST));
    return connection.EndSend();
}

// Requests travel both ways under one packet type, so WriteFileRequest and ReadFileRequest must
// keep the same field order; the same holds for the offer's pair below.
bool DecodeFileRequest(Connection& connection, FileRequest& request)
{
    ReadFileRequest(request, connection.BeginRecv(P_FILE_REQUEST));
    return connection.EndRecv();
}

bool EncodeFileOffer(Connection& connection, const FileRequestEx& offer)
{
    WriteFileRequestEx(offer, connection.BeginSend(P_FILE_OFFER));
    return connection.EndSend();
}

bool DecodeFileOffer(Connection& connection, FileRequestEx& offer)
{
    ReadFileRequestEx(offer, connection.BeginRecv(P_FILE_OFFER));
    return connection.EndRecv();
}

bool EncodeUploadFiles(Connection& connection)
{
    connection.BeginSend(P_UPLOAD_FILES);
    return connection.EndSend();
}

bool DecodeUploadFilesDone(Connection& connection)
{
    // There are no fields to read, but EndRecv must still close the packet and give the result.
    connection.BeginRecv(P_UPLOAD_FILES_DONE);
    return connection.EndRecv();
}
