#pragma once
// QvmPlayer: plays a .qvm movie (device/MovieFormat.h) read in place from its memory map.
//
// It decodes the picture of any frame index into 24-bit BGR and starts the movie's sound on
// its streaming thread. It keeps no clock: the caller picks the frame to show from its own
// wall-clock time, decodes every frame after the last one it decoded in order (each frame
// depends on its predecessors) and uploads the picture. Sound and picture stay together because
// both follow the same start time, set by Rewind.
//
//     QvmPlayer player;
//     if (!player.Open("Media/qvg.qvm")) LogError("QvmPlayer::Open(%s) failed!", name);
//     player.Rewind();                                  // the sound starts
//     for (int f = next; f <= shown; ++f) player.DecodeFrame(f);
//     Upload(player.Picture());                         // width x height x 3 bytes, BGR
//     if (player.IsFrameCount(shown + 1)) ... the movie is over ...
//     player.Close();
//
// A file is checked whole when it is opened (CheckMovie); one that is damaged is refused with
// a log line and never read past.

#include "device/VideoDecoder.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class AudioPlayer;
struct MovieHeader;
struct MappedView;
class ResourceManager;

class QvmPlayer {
public:
    QvmPlayer();
    ~QvmPlayer();
    QvmPlayer(const QvmPlayer&) = delete;
    QvmPlayer& operator=(const QvmPlayer&) = delete;

    // Maps the file through the global resource manager; false after a log line when it cannot be
    // mapped or is not a playable movie.
    bool Open(const char* path);
    // Plays a movie already in memory; the bytes must stay valid until Close.
    bool Open(const void* data, std::size_t size);
    // Restarts the picture decoder and the sound from the start; true.
    bool Rewind();
    // Decodes frame index into the picture; false for an index outside the movie or a frame that
    // yields no picture (the caller keeps the previous one).
    bool DecodeFrame(int index);
    // False when no movie is open.
    bool GetFrameSize(std::uint32_t& width, std::uint32_t& height) const;
    // True for the index one past the last frame.
    bool IsFrameCount(int index) const;
    void Close();

    const unsigned char* Picture() const { return decoder.Picture(); }
    const MovieHeader* Header() const { return header; }
    AudioPlayer* Audio() const { return audio.get(); }
    // Microseconds per frame; 0 when no movie is open.
    std::uint32_t FrameDuration() const;
    std::uint32_t FrameCount() const;

    int currentFrame = -1;  // the caller's: the last frame it showed

private:
    bool OpenStreams();

    VideoDecoder decoder;
    std::unique_ptr<AudioPlayer> audio;   // null when no movie is open, or without a sound output
    const MovieHeader* header = nullptr; // the start of the mapped file
    const unsigned char* data = nullptr; // the mapped file
    std::size_t size = 0;
    MappedView* mapping = nullptr;        // the resource manager's map; null for a movie in memory
    ResourceManager* mappedBy = nullptr; // who gets the map back
    const unsigned char* table = nullptr;   // the frame-offset table, header + 250
};
