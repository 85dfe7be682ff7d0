/*
 * Opens a movie in memory or through a mapping, decodes its frames in place and owns the sound
 * player that goes with it. Both Open overloads end in the same check and stream set-up, after
 * which data, header and table point into the movie's bytes, so those bytes must outlive them. A
 * failed Open leaves the player closed. A null header marks that state, and DecodeFrame and the
 * queries test it first.
 */
#include "device/QvmPlayer.h"

#include "core/Log.h"
#include "core/MappedFile.h"
#include "core/ResourceManager.h"
#include "device/AudioPlayer.h"
#include "device/MovieFormat.h"

QvmPlayer::QvmPlayer() = default;

QvmPlayer::~QvmPlayer()
{
    Close();
}

bool QvmPlayer::Open(const char* path)
{
    Close();
    ResourceManager* resources = GetResourceManager();
    MappedView* view = resources ? resources->OpenMapped(path) : nullptr;
    if (!view) {
        LogError("Can't open file(%s)!", path);
        return false;
    }
    if (!Open(view->data, view->size)) {
        // The inner Open cannot release this view, because mapping is still null while it runs, so
        // the view is given back here, once.
        resources->ReleaseMapped(view);
        return false;
    }
    // Recorded only after the inner Open, whose own Close would otherwise release the view it is
    // about to read.
    mapping = view;
    mappedBy = resources;
    return true;
}

bool QvmPlayer::Open(const void* bytes, std::size_t length)
{
    Close();
    const char* reason = "";
    if (!CheckMovie(bytes, length, &reason)) {
        LogError("QvmPlayer: not a playable movie; %s", reason);
        return false;
    }
    // OpenStreams and DecodeFrame read these members, so they are set before the trial decode.
    data = static_cast<const unsigned char*>(bytes);
    size = length;
    header = static_cast<const MovieHeader*>(bytes);
    table = data + kMovieHeaderSize;
    if (!OpenStreams()) {
        Close();
        return false;
    }
    return true;
}

bool QvmPlayer::OpenStreams()
{
    const VideoOutputParams params{3, static_cast<std::uint16_t>(header->videoFormat.width & 0xFFFF),
                                   static_cast<std::uint16_t>(header->videoFormat.height & 0xFFFF)};
    if (!decoder.Init(params, kColorSpaceBgr))
        return false;
    // The first frame carries the stream header: decoding it now refuses a stream whose pictures
    // would not fit the picture buffer before anyone plays it.
    if (!DecodeFrame(0)) {
        LogError("QvmPlayer: the first frame does not decode");
        return false;
    }
    decoder.Flush();

    // Without a sound output the pictures play on their own.
    if (!GetMovieAudioDevice()) {
        LogInfo("QvmPlayer: no sound output; the movie plays silently");
        return true;
    }
    // A player that cannot be created or started refuses the whole movie, unlike a missing sound
    // output.
    audio.reset(CreateAudioPlayer(&header->audioFormat));
    if (!audio)
        return false;
    if (!audio->Start(data + header->audioDataOffset, header->audioDataSize)) {
        audio.reset();
        return false;
    }
    audio->StartThread();
    audio->StopBuffer();   // silent until Rewind
    return true;
}

bool QvmPlayer::Rewind()
{
    decoder.Flush();
    if (audio)
        audio->Rewind();
    return true;
}

bool QvmPlayer::DecodeFrame(int index)
{
    if (!header || index < 0 || static_cast<std::uint32_t>(index) >= header->main.totalFrames)
        return false;
    // CheckMovie has made sure that the two entries exist, lie in the video data and fit the input.
    const std::uint32_t offset = MovieTableEntry(table, static_cast<std::uint32_t>(index));
    // A frame ends where the next begins: with entries 0, 400 and 700, frame 1 starts at 400 and
    // is 300 bytes long.
    const std::uint32_t size = MovieTableEntry(table, static_cast<std::uint32_t>(index) + 1) - offset;
    // Input left from an earlier frame is dropped first, so that only this frame's bytes are
    // appended.
    decoder.ResetInput();
    if (!decoder.Append(data + header->videoDataOffset + offset, size))
        return false;
    int consumed = 0;
    if (!decoder.DecodePicture(consumed))
        return false;
    return decoder.Stats().type >= 1;
}

bool QvmPlayer::GetFrameSize(std::uint32_t& width, std::uint32_t& height) const
{
    if (!header)
        return false;
    width = static_cast<std::uint32_t>(header->videoFormat.width);
    height = static_cast<std::uint32_t>(header->videoFormat.height);
    return true;
}

bool QvmPlayer::IsFrameCount(int index) const
{
    // In a movie of 100 frames only index 100 gives true.
    return header && index >= 0 && static_cast<std::uint32_t>(index) == header->main.totalFrames;
}

std::uint32_t QvmPlayer::FrameDuration() const
{
    return header ? header->main.microSecPerFrame : 0;
}

std::uint32_t QvmPlayer::FrameCount() const
{
    return header ? header->main.totalFrames : 0;
}

void QvmPlayer::Close()
{
    // The sound was started on bytes inside the movie, so it stops before the mapping goes.
    if (audio) {
        audio->Stop();
        audio.reset();
    }
    if (mapping) {
        mappedBy->ReleaseMapped(mapping);
        mapping = nullptr;
        mappedBy = nullptr;
    }
    decoder.Release();   // the decoder and its buffers serve the next movie
    header = nullptr;
    data = nullptr;
    size = 0;
    table = nullptr;
}
