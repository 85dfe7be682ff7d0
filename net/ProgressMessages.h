#pragma once
// The channel messages of the player's progress and of the replay files exchanged with the
// server: state groups (quest and licence progress digits), quest steps and their rewards,
// reward lists, licence results and records, objective conditions met, and the file requests,
// offers and upload rounds whose bytes travel as the connection's file packets.
//
// File exchange: the server asks for a file (P_FILE_REQUEST) and the client answers with an
// offer (P_FILE_OFFER) and, when it has the file, its bytes; the client asks for a best run
// (P_FILE_REQUEST) and the server offers it (P_FILE_OFFER) and streams it. P_UPLOAD_FILES asks
// the server to take what was uploaded; P_UPLOAD_FILES_DONE says it has.
//
// Calling convention as in net/PlayerMessages.h: encoders return Connection::EndSend's result,
// decoders Connection::EndRecv's. P_QUEST_UPDATE and P_REWARDS carry at most kMaxRewards
// records; more fail the message (logged) and the connection closes. State groups and licence
// records decode into growable lists, bounded only by the packet.
//
//     QuestKey key; int count; RewardRecord rewards[kMaxRewards];
//     if (!DecodeQuestUpdate(connection, key, count, rewards)) return false;

#include "net/ProtocolRecords.h"

#include <cstdint>
#include <vector>

class Connection;

enum ProgressPacketType : std::uint16_t {
    P_CONDITION_DONE = 1058,           // client: condition id u8
    P_STATE_GROUPS = 1134,             // server: count u8, StateGroupEntry x count
    P_QUEST_INFO = 1135,               // server: group u8, item u8, state u8
    P_VALUE_1138 = 1138,               // server: value u32, value u8
    P_LICENSE_RESULT = 1145,           // client: mission u8, state u8, time u32
    P_QUEST_STEP = 1147,               // client: group u8, item u8, reward option u8
    P_QUEST_UPDATE = 1148,             // server: group u8, item u8, count u8, RewardRecord x count
    P_REWARDS = 1149,                  // server: count u8, RewardRecord x count
    P_LICENSE_RECORDS_REQUEST = 1152,  // client: category u16
    P_LICENSE_RECORDS = 1153,          // server: category u16, count u16, IdValue x count
    P_FILE_REQUEST = 1154,             // both: FileRequest
    P_FILE_OFFER = 1155,               // both: FileRequestEx
    P_UPLOAD_FILES = 1156,             // client: empty
    P_UPLOAD_FILES_DONE = 1157,        // server: empty
};

// Records of P_QUEST_UPDATE and P_REWARDS.
constexpr int kMaxRewards = 10;

bool EncodeConditionDone(Connection& connection, std::uint8_t conditionId);
bool DecodeStateGroups(Connection& connection, std::vector<StateGroupEntry>& groups);
bool DecodeQuestInfo(Connection& connection, std::uint32_t& group, std::uint32_t& item, std::uint32_t& state);
bool DecodeValue1138(Connection& connection, std::uint32_t& value, std::uint32_t& small);
bool EncodeLicenseResult(Connection& connection, std::uint8_t mission, std::uint8_t state, std::uint32_t time);
bool EncodeQuestStep(Connection& connection, const QuestKey& key, std::uint8_t rewardOption);
bool DecodeQuestUpdate(Connection& connection, QuestKey& key, int& count, RewardRecord (&rewards)[kMaxRewards]);
bool DecodeRewards(Connection& connection, int& count, RewardRecord (&rewards)[kMaxRewards]);
bool EncodeLicenseRecordsRequest(Connection& connection, std::uint16_t category);
bool DecodeLicenseRecords(Connection& connection, std::uint32_t& category, std::vector<LicenseRecord>& records);
bool EncodeFileRequest(Connection& connection, const FileRequest& request);
bool DecodeFileRequest(Connection& connection, FileRequest& request);
bool EncodeFileOffer(Connection& connection, const FileRequestEx& offer);
bool DecodeFileOffer(Connection& connection, FileRequestEx& offer);
bool EncodeUploadFiles(Connection& connection);
bool DecodeUploadFilesDone(Connection& connection);
