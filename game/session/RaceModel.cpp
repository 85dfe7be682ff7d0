#include "game/session/RaceModel.h"

#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/SafeFile.h"
#include "net/Network.h"
#include "game/session/GarageModel.h"
#include "game/session/OfflineModel.h"
#include "game/session/RoomModel.h"
#include "game/session/SessionLinks.h"
#include "game/session/SessionListeners.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Sizes and values of a file answer without a file.
constexpr std::uint32_t kNoFileError = 1;
constexpr std::uint32_t kNoFileSize = 0xFFFFFFFFu;

}  // namespace

RaceModel::RaceModel(const GarageModel& playerModel, const RoomModel& roomModel, const OfflineModel& offlineModel,
                     SessionListeners& sessionListeners)
    : player(playerModel), room(roomModel), offline(offlineModel), listeners(sessionListeners)
{
}

// Loading ------------------------------------------------------------------------------------------

bool RaceModel::IsSlotLoaded(int seat) const
{
    return room.IsSeat(seat, "IsSlotLoaded") && slotLoaded[seat] != 0;
}

void RaceModel::ClearLoadedSeats()
{
    std::fill(std::begin(slotLoaded), std::end(slotLoaded), std::uint8_t{0});
}

// Car states ---------------------------------------------------------------------------------------

bool RaceModel::AcceptCarState(int seat, std::uint32_t stamp)
{
    // Datagrams arrive late, twice or out of order; the server's relay may overtake them. Only a
    // newer state moves the car (the stamps are compared across their wrap).
    if (hasCarStamp[seat] && static_cast<std::int32_t>(stamp - lastCarStamp[seat]) <= 0) {
        ++droppedCarStates;
        return false;
    }
    // A stamp far ahead of the series is passed on for the race to judge against its clock, but
    // does not become the series' last: one bad stamp must not hold back every good one after it.
    if (hasCarStamp[seat] && static_cast<std::int32_t>(stamp - lastCarStamp[seat]) > kMaxCarStampLeapMs)
        return true;
    hasCarStamp[seat] = true;
    lastCarStamp[seat] = stamp;
    return true;
}

void RaceModel::ClearSeat(int seat)
{
    hasCarStamp[seat] = false;
    slotLoaded[seat] = 0;
}

void RaceModel::ResetCarStamps()
{
    std::fill(std::begin(hasCarStamp), std::end(hasCarStamp), false);
    std::fill(std::begin(badCarSeats), std::end(badCarSeats), std::uint8_t(0));
}

bool RaceModel::FirstBadCarSeat(int seat)
{
    std::uint8_t& said = badCarSeats[static_cast<unsigned>(seat) & 0xFFu];
    const bool first = said == 0;
    said = 1;
    return first;
}

// Files --------------------------------------------------------------------------------------------

void RaceModel::OnFileRequest(const FileRequest& request)
{
    FileRequestEx answer;
    answer.request = request;
    answer.error = kNoFileError;
    answer.fileSize = 0;
    if (request.kind > 1) {
        SendFileOffer(answer);
        return;
    }
    char path[kMaxPath];
    player.MakeTimeAttackLastPath(path, sizeof path);
    LogInfo("Server requested file: path=%s", path);
    // The race scene may still write the file now.
    listeners.Race().OnFileRequested(request);

    const std::int32_t size = GetFileSize32(path);
    std::FILE* file = nullptr;
    if (size < 0) {
        answer.fileSize = kNoFileSize;
    } else {
        file = std::fopen(ResolvePath(path).c_str(), "rb");
        if (!file) {
            LogError("Failed to open file: path=%s", path);
        } else {
            answer.error = 0;
            answer.fileSize = static_cast<std::uint32_t>(size);
        }
    }
    if (!SendFileOffer(answer)) {
        if (file)
            std::fclose(file);
        return;
    }
    if (file)
        SendFileToServer(file, static_cast<std::uint32_t>(size));
}

void RaceModel::UploadFiles()
{
    LogInfo("UploadFiles");
    Link().UploadFiles(*this);
}

void RaceModel::OnUploadFilesDone()
{
    LogInfo("OnUploadFilesDone");
    listeners.Race().OnUploadFilesDone();
}

void RaceModel::StartBestDownloads()
{
    Link().StartBestDownloads(*this);
}

void RaceModel::DownloadBestRuns()
{
    const bool timeAttack = room.GetGameMode() == kGameModeTimeAttack;
    pendingBestDownloads[0] = timeAttack;
    pendingBestDownloads[1] = timeAttack;
    downloadAsked = false;
    RequestNextBestDownload();
}

void RaceModel::AbandonBestDownloads()
{
    if (downloadAsked || downloadRunning || pendingBestDownloads[0] || pendingBestDownloads[1])
        ReleaseBestDownloads();
}

void RaceModel::ReleaseBestDownloads()
{
    pendingBestDownloads[0] = false;
    pendingBestDownloads[1] = false;
    downloadAsked = false;
    downloadRunning = false;
    listeners.Race().OnRestartRace();
}

void RaceModel::RequestNextBestDownload()
{
    // Each pass clears one flag or waits for an answer, so this ends after at most two asks.
    for (;;) {
        int kind = 0;
        while (kind < kBestRunKinds && !pendingBestDownloads[kind])
            ++kind;
        if (kind == kBestRunKinds) {
            downloadAsked = false;
            listeners.Race().OnRestartRace();
            return;
        }
        if (!HasChannelConnection()) {
            LogWarning("GameSession: no channel connection for the best runs");
            ReleaseBestDownloads();
            return;
        }
        const int mySlot = room.GetMySlot();
        const RoomSlot* seat = mySlot >= 0 && mySlot < kRoomSlotCount ? &room.GetRoomSlots()[mySlot] : nullptr;
        const int carId = seat ? static_cast<int>(seat->carId) : 0;
        const std::uint32_t courseId = room.GetCourseId();
        char path[kMaxPath];
        if (kind == 0)
            player.MakeMyBestReplayPath(path, sizeof path, static_cast<int>(courseId), carId);
        else
            player.MakeCarBestReplayPath(path, sizeof path, static_cast<int>(courseId), carId);
        bestRunPaths[kind] = path;

        FileRequest request;
        request.kind = static_cast<std::uint32_t>(kind);
        request.courseId = courseId;
        request.carId = static_cast<std::uint32_t>(carId);
        request.value = static_cast<std::uint32_t>(GetFileSize32(path));
        downloadAsked = true;
        downloadAskedKind = kind;
        if (SendFileRequest(request))
            return;
        // The request could not leave: that run is skipped.
        downloadAsked = false;
        pendingBestDownloads[kind] = false;
    }
}

void RaceModel::OnBestDownloadAnswer(const FileRequestEx& answer)
{
    const std::uint32_t kind = answer.request.kind;
    if (downloadRunning) {
        // The running download keeps its file; this one is not started.
        LogError("GameSession: file offer during a download refused; kind=%u size=%u", kind, answer.fileSize);
        return;
    }
    if (!downloadAsked || kind != static_cast<std::uint32_t>(downloadAskedKind)) {
        LogError("GameSession: unasked file offer refused; kind=%u size=%u", kind, answer.fileSize);
        if (answer.error == 0)
            AbortFileFromServer();
        return;
    }
    downloadAsked = false;
    if (answer.error != 0) {
        pendingBestDownloads[kind] = false;
        RequestNextBestDownload();
        return;
    }
    if (answer.fileSize > kMaxDownloadSize) {
        LogError("GameSession: file offer too large; kind=%u size=%u max=%u", kind, answer.fileSize, kMaxDownloadSize);
        AbortFileFromServer();
        pendingBestDownloads[kind] = false;
        RequestNextBestDownload();
        return;
    }
    // The bytes go through the safe writer to the run's own name: its temporary file, made fresh
    // and never through a link, takes them, and only a complete download is renamed over the
    // run (nothing a link points to is ever written, nor a folder a link leads out to).
    const std::string& path = bestRunPaths[kind];
    player.MakeSaveFolder();
    auto file = std::make_unique<SafeFileWriter>(path.c_str());
    if (!file->IsOpen()) {
        if (!file->Refused())
            LogError("Failed to open file: path=%s", file->TempName());
        AbortFileFromServer();
        pendingBestDownloads[kind] = false;
        RequestNextBestDownload();
        return;
    }
    transferName = file->TempName();
    // Set before the reception starts: an empty file completes inside ReceiveFileFromServer.
    downloadRunning = true;
    downloadRunningKind = static_cast<int>(kind);
    if (!ReceiveFileFromServer(std::move(file), answer.fileSize))
        OnBestFileFailed();
}

void RaceModel::OnBestFileReceived()
{
    if (!downloadRunning)
        return;
    downloadRunning = false;
    const int kind = downloadRunningKind;
    pendingBestDownloads[kind] = false;
    // The reception's end renamed the complete file over the run.
    LogInfo("Renaming file: %s -> %s", transferName.c_str(), bestRunPaths[kind].c_str());
    RequestNextBestDownload();
}

void RaceModel::OnBestFileFailed()
{
    if (!downloadRunning)
        return;
    downloadRunning = false;
    const int kind = downloadRunningKind;
    pendingBestDownloads[kind] = false;
    // The temporary file is gone with the reception; the run's file stays as it was.
    LogError("GameSession: best run download failed; kind=%d", kind);
    RequestNextBestDownload();
}

bool RaceModel::IsBestDownloadPending(int kind) const
{
    return kind >= 0 && kind < kBestRunKinds && pendingBestDownloads[kind];
}

const RaceLink& RaceModel::Link() const
{
    return offline.Race();
}
