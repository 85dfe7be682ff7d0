/*
 * Plays sound through OpenAL: a fixed pool of voices, each wrapping one source, plays uploaded
 * buffers, music decoded from memory by libsndfile, or PCM blocks the caller queues. PrepareOpen
 * may start opening the default output on a worker thread; Open collects that result or opens the
 * device itself, and OpenLoopback makes a device that mixes into the caller's memory. All three
 * lead to an OpenAlDevice whose context is current, and its calls act on whichever context is
 * current. Streamed music advances only when Update runs, which Render does itself before each
 * slice it mixes.
 */
#include "platform/AudioDevice.h"

#include "core/Log.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>
#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A stream keeps this many buffers queued, each holding this many frames: about 0.75 s at 44.1 kHz.
constexpr int kStreamBuffers = 4;
constexpr int kStreamBufferFrames = 8192;
// Loopback rendering refills streams between slices of this many frames.
constexpr int kRenderSliceFrames = 1024;

// The EFX entry points, loaded by name from the driver.
struct EfxFunctions {
    LPALGENEFFECTS genEffects = nullptr;
    LPALDELETEEFFECTS deleteEffects = nullptr;
    LPALEFFECTI effecti = nullptr;
    LPALEFFECTF effectf = nullptr;
    LPALGENAUXILIARYEFFECTSLOTS genSlots = nullptr;
    LPALDELETEAUXILIARYEFFECTSLOTS deleteSlots = nullptr;
    LPALAUXILIARYEFFECTSLOTI slotI = nullptr;

    // Needs a current context, since alGetProcAddress looks names up through it. One missing entry
    // point makes the whole set count as absent, so later code tests a single flag instead of
    // seven pointers.
    bool Load()
    {
        genEffects = reinterpret_cast<LPALGENEFFECTS>(alGetProcAddress("alGenEffects"));
        deleteEffects = reinterpret_cast<LPALDELETEEFFECTS>(alGetProcAddress("alDeleteEffects"));
        effecti = reinterpret_cast<LPALEFFECTI>(alGetProcAddress("alEffecti"));
        effectf = reinterpret_cast<LPALEFFECTF>(alGetProcAddress("alEffectf"));
        genSlots = reinterpret_cast<LPALGENAUXILIARYEFFECTSLOTS>(alGetProcAddress("alGenAuxiliaryEffectSlots"));
        deleteSlots = reinterpret_cast<LPALDELETEAUXILIARYEFFECTSLOTS>(alGetProcAddress("alDeleteAuxiliaryEffectSlots"));
        slotI = reinterpret_cast<LPALAUXILIARYEFFECTSLOTI>(alGetProcAddress("alAuxiliaryEffectSloti"));
        return genEffects && deleteEffects && effecti && effectf && genSlots && deleteSlots && slotI;
    }
};

// An encoded file in memory, read by libsndfile through its virtual I/O.
struct MemoryFile {
    // Borrowed, not copied: the encoded bytes must stay in place for as long as the stream that
    // reads them.
    const unsigned char* data = nullptr;
    sf_count_t size = 0;
    sf_count_t position = 0;

    static sf_count_t Length(void* user) { return static_cast<MemoryFile*>(user)->size; }

    static sf_count_t Seek(sf_count_t offset, int whence, void* user)
    {
        auto* file = static_cast<MemoryFile*>(user);
        sf_count_t target = offset;
        if (whence == SEEK_CUR)
            target = file->position + offset;
        else if (whence == SEEK_END)
            target = file->size + offset;
        // Keeps position within 0..size. Seeking exactly to the end is allowed, and a refused seek
        // leaves the position where it was.
        if (target < 0 || target > file->size)
            return -1;
        file->position = target;
        return target;
    }

    static sf_count_t Read(void* out, sf_count_t count, void* user)
    {
        auto* file = static_cast<MemoryFile*>(user);
        // Cuts the request to what is left: with size 100 and position 90, a request for 32 bytes
        // copies 10, and the next one returns 0, which the decoder takes as the end of the file.
        sf_count_t n = std::min(count, file->size - file->position);
        if (n <= 0)
            return 0;
        std::memcpy(out, file->data + file->position, static_cast<std::size_t>(n));
        file->position += n;
        return n;
    }

    // The virtual I/O table has a slot for writing, but files are opened with SFM_READ, so this
    // accepts nothing.
    static sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t Tell(void* user) { return static_cast<MemoryFile*>(user)->position; }
};

// The decoder and its ring of OpenAL buffers for one piece of music. It is held by pointer because
// libsndfile keeps the address of memory, which must not move while file is open.
struct Stream {
    MemoryFile memory;
    SNDFILE* file = nullptr;
    SF_INFO info{};
    // Looping is done by Fill rewinding the decoder; the source's own AL_LOOPING stays off for a
    // stream.
    bool looping = false;
    bool ended = false;  // the decoder reached the end and does not loop
    std::array<ALuint, kStreamBuffers> buffers{};
    // One block of decoded interleaved samples, reused for each buffer: 8192 frames of stereo take
    // 16384 shorts.
    std::vector<short> scratch;

    // Closes only the decoder. The OpenAL buffers may still be queued on a source, so
    // ReleaseStream detaches and deletes them before it destroys the stream.
    ~Stream()
    {
        if (file)
            sf_close(file);
    }
};

// One source, used in one of three ways at a time: a single buffer, a decoded stream, or a queue
// of PCM blocks. Switching from one to another goes through ReleaseStream and ReleaseQueue, so
// nothing of the old use stays attached.
struct Voice {
    ALuint source = 0;
    // The CreateBuffer id attached to the source; 0 while the voice streams or plays queued
    // blocks.
    AudioBufferId buffer = 0;
    std::unique_ptr<Stream> stream;
    // Kept apart from the source's own flag so that VoiceSetBuffer can apply it again with each
    // new buffer.
    bool looping = false;
    bool queued = false;              // playing queued PCM blocks
    std::vector<ALuint> queueBuffers; // every buffer made for the queue
    std::vector<ALuint> queueFree;    // of those, the ones not in the source's queue
};

// Treats every width but 8 as 16 bits and every channel count but 2 as mono, so callers check both
// first.
ALenum PcmFormat(int bits, int channels)
{
    if (bits == 8)
        return channels == 2 ? AL_FORMAT_STEREO8 : AL_FORMAT_MONO8;
    return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
}

class OpenAlDevice final : public AudioDevice {
public:
    OpenAlDevice(ALCdevice* device, ALCcontext* context, int rate, bool loopback, int voiceCount)
        : device(device), context(context), rate(rate), loopback(loopback), voices(std::size_t(voiceCount))
    {
    }

    ~OpenAlDevice() override
    {
        // A device opened while this one still ran (the game's sound moving to a new output)
        // keeps its mixer current once this one is gone.
        ALCcontext* previous = alcGetCurrentContext();
        // The al calls below act on the current context, so this device's own context has to be
        // current, or they would hit the sources and buffers of another mixer.
        alcMakeContextCurrent(context);
        for (Voice& voice : voices) {
            alSourceStop(voice.source);
            alSourcei(voice.source, AL_BUFFER, 0);
            // Streams, queues and sources go before the shared buffers are deleted, because OpenAL
            // refuses to delete a buffer that a source still uses.
            ReleaseStream(voice);
            ReleaseQueue(voice);
            alDeleteSources(1, &voice.source);
        }
        alDeleteBuffers(static_cast<ALsizei>(buffers.size()), buffers.data());
        // The entry points may be null when effects did not load, so they are called only behind
        // this flag.
        if (hasEfx) {
            efx.deleteSlots(static_cast<ALsizei>(slots.size()), slots.data());
            efx.deleteEffects(static_cast<ALsizei>(effects.size()), effects.data());
        }
        // The context must stop being current before it is destroyed, and the device can be closed
        // only once it has no contexts left. If this context was the current one, none is current
        // afterwards.
        alcMakeContextCurrent(previous != context ? previous : nullptr);
        alcDestroyContext(context);
        alcCloseDevice(device);
    }

    // Makes the context current and leaves it so. On failure it cleans up nothing itself: Finish
    // drops the object, and the destructor frees the sources made so far, the context and the
    // device.
    bool Init()
    {
        alcMakeContextCurrent(context);
        // Beyond the reference distance the gain falls as reference over distance at the default
        // rolloff: reference 2 and distance 8 give 2 / 8 = 0.25. The clamping keeps it from rising
        // above 1 closer in, or falling further past the maximum distance.
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        // OpenAL holds an error until it is read, so an older one is cleared here; otherwise the
        // first voice would be blamed for it.
        alGetError();
        for (Voice& voice : voices) {
            alGenSources(1, &voice.source);
            if (alGetError() != AL_NO_ERROR) {
                LogError("AudioDevice: failed to create voices; voices=%zu made=%zu", voices.size(),
                         static_cast<std::size_t>(&voice - voices.data()));
                voice.source = 0;
                return false;
            }
        }
        // Effects and the two format extensions are optional: a driver without them still gives a
        // working device, and HasEffect and SupportsPcm report what is there.
        InitEffects();
        hasFloat = alIsExtensionPresent("AL_EXT_FLOAT32") == AL_TRUE;
        hasMultiChannel = alIsExtensionPresent("AL_EXT_MCFORMATS") == AL_TRUE;
        return true;
    }

    int Rate() const override { return rate; }
    int VoiceCount() const override { return static_cast<int>(voices.size()); }

    // Returns the OpenAL buffer name as the id, or 0 on failure. OpenAL copies the samples during
    // the upload, so the caller may free data afterwards.
    AudioBufferId CreateBuffer(const void* data, std::size_t bytes, int rate, int bits, int channels) override
    {
        if (!data || bytes == 0 || rate <= 0 || (bits != 8 && bits != 16) || (channels != 1 && channels != 2)) {
            LogError("AudioDevice: unsupported sample data; rate=%d bits=%d channels=%d bytes=%zu", rate, bits,
                     channels, bytes);
            return 0;
        }
        const std::size_t frameBytes = static_cast<std::size_t>(bits / 8 * channels);
        // For example, 10 bytes of 16-bit stereo have frames of 4 bytes, so 10 % 4 = 2 bytes are
        // dropped and 8 are uploaded. Data shorter than one frame ends up as 0 bytes and gives no
        // buffer.
        bytes -= bytes % frameBytes;  // OpenAL refuses partial frames
        if (bytes == 0)
            return 0;
        ALuint buffer = 0;
        alGetError();
        alGenBuffers(1, &buffer);
        alBufferData(buffer, PcmFormat(bits, channels), data, static_cast<ALsizei>(bytes), rate);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &buffer);
            LogError("AudioDevice: failed to upload sample data; bytes=%zu", bytes);
            return 0;
        }
        buffers.push_back(buffer);
        return buffer;
    }

    // Ids that CreateBuffer did not hand out, 0 among them, are ignored.
    void DestroyBuffer(AudioBufferId buffer) override
    {
        auto it = std::find(buffers.begin(), buffers.end(), buffer);
        if (it == buffers.end())
            return;
        // Each voice holding the buffer is stopped and emptied first, since OpenAL will not delete
        // a buffer attached to a source.
        for (int i = 0; i < VoiceCount(); ++i) {
            if (voices[std::size_t(i)].buffer == buffer)
                VoiceSetBuffer(i, 0);
        }
        ALuint name = buffer;
        alDeleteBuffers(1, &name);
        buffers.erase(it);
    }

    // Stops the voice and leaves it ready to play buffer, or empty for 0. VoicePlayStream and
    // DestroyBuffer also use it to clear a voice.
    void VoiceSetBuffer(int voice, AudioBufferId buffer) override
    {
        Voice* v = Find(voice);
        if (!v)
            return;
        alSourceStop(v->source);
        // Both releases can reset the source's AL_BUFFER to 0, so they have to come before the new
        // buffer is attached. The queue's blocks are kept for reuse.
        ReleaseStream(*v);
        ReleaseQueue(*v, true);
        alSourcei(v->source, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcei(v->source, AL_LOOPING, v->looping ? AL_TRUE : AL_FALSE);
        v->buffer = buffer;
    }

    void VoicePlay(int voice) override
    {
        // OpenAL resumes a paused source and restarts any other from its start.
        if (Voice* v = Find(voice))
            alSourcePlay(v->source);
    }

    void VoicePause(int voice) override
    {
        if (Voice* v = Find(voice))
            alSourcePause(v->source);
    }

    void VoiceStop(int voice) override
    {
        if (Voice* v = Find(voice)) {
            alSourceStop(v->source);
            if (v->queued) {
                // Stopped blocks go back to the free list, so a new queue starts with new data only.
                std::lock_guard<std::mutex> lock(queueMutex);
                // After the stop every queued block counts as processed, so all of them can be
                // unqueued. The voice stays in queued mode, and the next VoiceQueuePcm takes its
                // blocks from the free list.
                ALint count = 0;
                alGetSourcei(v->source, AL_BUFFERS_QUEUED, &count);
                while (count-- > 0) {
                    ALuint buffer = 0;
                    alSourceUnqueueBuffers(v->source, 1, &buffer);
                    v->queueFree.push_back(buffer);
                }
            }
            // A stopped stream is dropped altogether: Refill restarts a stopped source that still
            // has data, so keeping the stream would set the music going again at the next Update.
            if (v->stream) {
                ReleaseStream(*v);
                v->buffer = 0;
            }
        }
    }

    // A voice that has never played is in AL_INITIAL and reports Done, as does an index outside
    // the pool.
    VoiceStatus VoiceGetStatus(int voice) const override
    {
        const Voice* v = Find(voice);
        if (!v)
            return VoiceStatus::Done;
        ALint state = AL_INITIAL;
        alGetSourcei(v->source, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING)
            return VoiceStatus::Playing;
        if (state == AL_PAUSED)
            return VoiceStatus::Paused;
        // A stream that ran dry between two refills is still playing as far as the game knows.
        if (state == AL_STOPPED && v->stream && !v->stream->ended)
            return VoiceStatus::Playing;
        return VoiceStatus::Done;
    }

    void VoiceSetLooping(int voice, bool looping) override
    {
        if (Voice* v = Find(voice)) {
            v->looping = looping;
            // AL_LOOPING on a queue would repeat the queued blocks and keep them from being marked
            // as processed, so a stream only changes what Fill does at the end of the file.
            if (v->stream)
                v->stream->looping = looping;
            else
                alSourcei(v->source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
        }
    }

    void VoiceSetGain(int voice, float gain) override
    {
        if (Voice* v = Find(voice))
            alSourcef(v->source, AL_GAIN, std::clamp(gain, 0.0f, 1.0f));
    }

    void VoiceSetPitch(int voice, float ratio) override
    {
        // OpenAL Soft accepts any positive pitch; guard against zero and negatives from bad data.
        if (Voice* v = Find(voice))
            alSourcef(v->source, AL_PITCH, ratio > 0.001f ? ratio : 0.001f);
    }

    void VoiceSetSpatial(int voice, bool spatial) override
    {
        if (Voice* v = Find(voice)) {
            // A voice that is not spatial is placed relative to the listener, at zero offset, so
            // it keeps full gain and does not move when the listener does. The position set
            // earlier is lost, so it must be set again after turning spatial back on.
            alSourcei(v->source, AL_SOURCE_RELATIVE, spatial ? AL_FALSE : AL_TRUE);
            if (!spatial) {
                alSource3f(v->source, AL_POSITION, 0, 0, 0);
                alSource3f(v->source, AL_VELOCITY, 0, 0, 0);
            }
        }
    }

    void VoiceSetPosition(int voice, AudioVector p) override
    {
        if (Voice* v = Find(voice))
            alSource3f(v->source, AL_POSITION, p.x, p.y, p.z);
    }

    void VoiceSetVelocity(int voice, AudioVector velocity) override
    {
        if (Voice* v = Find(voice))
            alSource3f(v->source, AL_VELOCITY, velocity.x, velocity.y, velocity.z);
    }

    void VoiceSetDistances(int voice, float minimum, float maximum) override
    {
        if (Voice* v = Find(voice)) {
            // The reference stays above zero and the maximum never drops below it: minimum 5 with
            // maximum 2 gives 5 for both, and 0 with 0 gives 0.001 for both.
            const float reference = std::max(minimum, 0.001f);
            alSourcef(v->source, AL_REFERENCE_DISTANCE, reference);
            alSourcef(v->source, AL_MAX_DISTANCE, std::max(maximum, reference));
        }
    }

    void VoiceSetEffect(int voice, AudioEffect effect) override
    {
        Voice* v = Find(voice);
        if (!v || !hasEfx)
            return;
        // None, or an effect the driver could not make, leaves the null slot here, which
        // disconnects the send and lets the voice play dry.
        ALuint slot = AL_EFFECTSLOT_NULL;
        if (effect != AudioEffect::None && HasEffect(effect))
            slot = slots[static_cast<int>(effect)];
        // Uses send 0, the only one needed, as the context asks for a single auxiliary send per
        // source. The direct sound is not changed by this call.
        alSource3i(v->source, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(slot), 0, AL_FILTER_NULL);
    }

    // Index 0 is None and has no slot; a slot of 0 at another index means InitEffects could not
    // build that effect.
    bool HasEffect(AudioEffect effect) const override
    {
        int index = static_cast<int>(effect);
        return hasEfx && index > 0 && index < static_cast<int>(AudioEffect::Count) && slots[index] != 0;
    }

    // Starts music from an encoded file held in memory. The bytes are read bit by bit as Update
    // refills the queue, so data must outlive the stream, unlike the data given to CreateBuffer.
    bool VoicePlayStream(int voice, const void* data, std::size_t bytes, bool looping) override
    {
        Voice* v = Find(voice);
        if (!v)
            return false;
        // Whatever the voice was playing ends here, even if the new data then turns out not to
        // decode.
        VoiceSetBuffer(voice, 0);

        auto stream = std::make_unique<Stream>();
        stream->memory.data = static_cast<const unsigned char*>(data);
        stream->memory.size = static_cast<sf_count_t>(bytes);
        SF_VIRTUAL_IO io{MemoryFile::Length, MemoryFile::Seek, MemoryFile::Read, MemoryFile::Write, MemoryFile::Tell};
        stream->file = sf_open_virtual(&io, SFM_READ, &stream->info, &stream->memory);
        if (!stream->file || stream->info.channels < 1 || stream->info.channels > 2 || stream->info.samplerate <= 0) {
            LogError("AudioDevice: cannot decode music data; %s", sf_strerror(stream->file));
            return false;
        }
        stream->looping = looping;
        stream->scratch.resize(static_cast<std::size_t>(kStreamBufferFrames * stream->info.channels));
        // Made only after the checks above, because an early return destroys the Stream, and its
        // destructor does not delete OpenAL buffers.
        alGenBuffers(kStreamBuffers, stream->buffers.data());

        alSourcei(v->source, AL_LOOPING, AL_FALSE);
        int queued = 0;
        for (ALuint buffer : stream->buffers) {
            // Short music may fill fewer than four buffers. At 44.1 kHz a clip of 10000 frames
            // that does not loop fills one with 8192 frames and a second with 1808; the others
            // stay unqueued, and ReleaseStream still deletes all four.
            if (!Fill(*stream, buffer))
                break;
            alSourceQueueBuffers(v->source, 1, &buffer);
            ++queued;
        }
        // Moving the pointer leaves the Stream at the same address, so the memory pointer given to
        // libsndfile stays valid.
        v->stream = std::move(stream);
        v->looping = looping;
        if (queued == 0) {
            LogError("AudioDevice: music data holds no samples");
            ReleaseStream(*v);
            return false;
        }
        alSourcePlay(v->source);
        return true;
    }

    // Ends queued playback and deletes the blocks, where VoiceSetBuffer would keep them for the
    // next queue.
    void VoiceReleaseQueue(int voice) override
    {
        Voice* v = Find(voice);
        if (!v)
            return;
        alSourceStop(v->source);
        ReleaseQueue(*v);
        v->buffer = 0;
    }

    // Counts all blocks made for the voice, whether waiting in the source or lying in the free
    // list.
    int VoiceQueueBlocks(int voice) const override
    {
        const Voice* v = Find(voice);
        if (!v)
            return 0;
        std::lock_guard<std::mutex> lock(queueMutex);
        return static_cast<int>(v->queueBuffers.size());
    }

    bool SupportsPcm(int channels, PcmSampleType type) const override { return QueueFormat(channels, type) != 0; }

    // Appends one block of PCM to the voice's queue, which the first call sets up. It does not
    // start the source: VoicePlay has to do that.
    bool VoiceQueuePcm(int voice, const void* data, std::size_t bytes, int rate, int channels,
                       PcmSampleType type) override
    {
        Voice* v = Find(voice);
        const ALenum format = QueueFormat(channels, type);
        if (!v || !data || rate <= 0 || format == 0) {
            LogError("AudioDevice: unsupported queued PCM; voice=%d channels=%d type=%d rate=%d", voice, channels,
                     static_cast<int>(type), rate);
            return false;
        }
        const std::size_t sampleBytes = type == PcmSampleType::UInt8 ? 1 : type == PcmSampleType::Int16 ? 2 : 4;
        // The format check above has ruled out zero channels, so this cannot divide by zero. Six
        // channels of Float32 make frames of 24 bytes, so 100 bytes are cut to 96.
        bytes -= bytes % (sampleBytes * static_cast<std::size_t>(channels));
        if (bytes == 0)
            return false;

        std::lock_guard<std::mutex> lock(queueMutex);
        // The first block takes the voice over from a buffer or stream. The cleanup is written out
        // here instead of calling VoiceSetBuffer, which would lock queueMutex a second time
        // through ReleaseQueue and deadlock.
        if (!v->queued) {
            alSourceStop(v->source);
            ReleaseStream(*v);
            alSourcei(v->source, AL_BUFFER, 0);
            alSourcei(v->source, AL_LOOPING, AL_FALSE);
            v->buffer = 0;
            v->queued = true;
        }
        alGetError();
        ALuint buffer = 0;
        ALint processed = 0;
        alGetSourcei(v->source, AL_BUFFERS_PROCESSED, &processed);
        // Takes a free block first, then one the source has finished with, and makes a new one
        // only when both run out. A steady feed therefore settles at a fixed number of blocks:
        // with three made and one played out, the fourth call reuses that one.
        if (!v->queueFree.empty()) {
            buffer = v->queueFree.back();
            v->queueFree.pop_back();
        } else if (processed > 0) {
            alSourceUnqueueBuffers(v->source, 1, &buffer);
        } else {
            alGenBuffers(1, &buffer);
            if (alGetError() != AL_NO_ERROR) {
                LogError("AudioDevice: failed to create a queued block");
                return false;
            }
            v->queueBuffers.push_back(buffer);
        }
        alBufferData(buffer, format, data, static_cast<ALsizei>(bytes), rate);
        if (alGetError() == AL_NO_ERROR)
            alSourceQueueBuffers(v->source, 1, &buffer);
        if (alGetError() != AL_NO_ERROR) {
            v->queueFree.push_back(buffer);
            LogError("AudioDevice: failed to queue PCM; bytes=%zu", bytes);
            return false;
        }
        return true;
    }

    // Blocks played to the end but still attached to the source. Voices not in queued mode report
    // 0, so a stream's own buffers do not show up here.
    int VoiceProcessedBuffers(int voice) const override
    {
        const Voice* v = Find(voice);
        ALint processed = 0;
        if (v && v->queued)
            alGetSourcei(v->source, AL_BUFFERS_PROCESSED, &processed);
        return processed;
    }

    // Includes the processed blocks: 5 queued with 2 processed leaves 3 still playing or waiting.
    int VoiceQueuedBuffers(int voice) const override
    {
        const Voice* v = Find(voice);
        ALint queued = 0;
        if (v && v->queued)
            alGetSourcei(v->source, AL_BUFFERS_QUEUED, &queued);
        return queued;
    }

    // Has to run more often than a stream's queue takes to play out, or the music breaks off until
    // the next call.
    void Update() override
    {
        for (Voice& voice : voices) {
            if (voice.stream)
                Refill(voice);
        }
    }

    void SetListener(AudioVector position, AudioVector forward, AudioVector up, AudioVector velocity) override
    {
        alListener3f(AL_POSITION, position.x, position.y, position.z);
        alListener3f(AL_VELOCITY, velocity.x, velocity.y, velocity.z);
        const ALfloat orientation[6] = {forward.x, forward.y, forward.z, up.x, up.y, up.z};
        alListenerfv(AL_ORIENTATION, orientation);
    }

    void SetMasterGain(float gain) override { alListenerf(AL_GAIN, std::clamp(gain, 0.0f, 1.0f)); }

    // Writes interleaved stereo floats, so out needs room for frames * 2 values. Returns false on
    // a device that plays to a real output.
    bool Render(float* out, int frames) override
    {
        if (!loopback || !renderSamples)
            return false;
        while (frames > 0) {
            // A request for 2500 frames is mixed as 1024, 1024 and 452. A slice is much shorter
            // than a stream buffer of 8192 frames, so at equal rates streams are refilled long
            // before their queue runs out, however large the request.
            int slice = std::min(frames, kRenderSliceFrames);
            Update();
            renderSamples(device, out, slice);
            out += slice * 2;
            frames -= slice;
        }
        return true;
    }

    // Set by OpenLoopback once the device is finished; it stays null on an output device.
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;

private:
    Voice* Find(int voice) { return voice >= 0 && voice < VoiceCount() ? &voices[std::size_t(voice)] : nullptr; }
    const Voice* Find(int voice) const
    {
        return voice >= 0 && voice < VoiceCount() ? &voices[std::size_t(voice)] : nullptr;
    }

    void InitEffects()
    {
        if (!alcIsExtensionPresent(device, "ALC_EXT_EFX") || !efx.Load())
            return;
        hasEfx = true;
        // Indexed by AudioEffect, with the first entry unused. The assertion below checks only the
        // number of entries, so reordering the enum means reordering this list too. The phaser is
        // a flanger with its own settings.
        const ALenum types[] = {AL_EFFECT_NULL, AL_EFFECT_CHORUS, AL_EFFECT_ECHO, AL_EFFECT_FLANGER, AL_EFFECT_FLANGER};
        static_assert(sizeof types / sizeof types[0] == static_cast<std::size_t>(AudioEffect::Count));
        for (int i = 1; i < static_cast<int>(AudioEffect::Count); ++i) {
            alGetError();
            efx.genEffects(1, &effects[i]);
            efx.effecti(effects[i], AL_EFFECT_TYPE, types[i]);
            if (i == static_cast<int>(AudioEffect::Phaser)) {
                // Notches high up the spectrum, swept slowly both ways, without the flanger's ring.
                efx.effecti(effects[i], AL_FLANGER_WAVEFORM, AL_FLANGER_WAVEFORM_SINUSOID);
                // The delay is in seconds, so this is half a millisecond. The rate is in sweeps
                // per second: 0.4 gives one full sweep every 2.5 seconds.
                efx.effectf(effects[i], AL_FLANGER_DELAY, 0.0005f);
                efx.effectf(effects[i], AL_FLANGER_DEPTH, 0.9f);
                efx.effectf(effects[i], AL_FLANGER_RATE, 0.4f);
                efx.effectf(effects[i], AL_FLANGER_FEEDBACK, -0.4f);
            }
            efx.genSlots(1, &slots[i]);
            efx.slotI(slots[i], AL_EFFECTSLOT_EFFECT, static_cast<ALint>(effects[i]));
            // One check covers the whole chain of effect, settings and slot. If any step failed,
            // both names are zeroed, so HasEffect reports just this effect as missing and the
            // others still work.
            if (alGetError() != AL_NO_ERROR) {
                efx.deleteSlots(1, &slots[i]);
                efx.deleteEffects(1, &effects[i]);
                slots[i] = 0;
                effects[i] = 0;
            }
        }
    }

    // Decodes the next block of the stream into buffer; false when nothing is left.
    bool Fill(Stream& stream, ALuint buffer)
    {
        if (stream.ended)
            return false;
        sf_count_t frames = 0;
        // Keeps reading until the block is full, so a loop has no gap at the seam: looping music
        // of 5000 frames gives 5000, rewinds, and fills the other 3192 from its start.
        while (frames < kStreamBufferFrames) {
            sf_count_t got = sf_readf_short(stream.file, stream.scratch.data() + frames * stream.info.channels,
                                            kStreamBufferFrames - frames);
            if (got > 0) {
                frames += got;
                continue;
            }
            // Music that loops but holds no frames would rewind for ever without gaining any, so
            // it ends here as well.
            if (!stream.looping || (frames == 0 && stream.info.frames == 0)) {
                stream.ended = true;
                break;
            }
            if (sf_seek(stream.file, 0, SEEK_SET) < 0) {
                stream.ended = true;
                break;
            }
        }
        // A last block that is only partly filled is still uploaded at its real length; false
        // comes only when there is nothing to play.
        if (frames == 0)
            return false;
        alBufferData(buffer, PcmFormat(16, stream.info.channels), stream.scratch.data(),
                     static_cast<ALsizei>(frames * stream.info.channels * sizeof(short)), stream.info.samplerate);
        return true;
    }

    // Swaps each played buffer for newly decoded data. Once the decoder has ended, buffers are
    // unqueued and not put back, so the queue drains to empty.
    void Refill(Voice& voice)
    {
        ALint processed = 0;
        alGetSourcei(voice.source, AL_BUFFERS_PROCESSED, &processed);
        while (processed-- > 0) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(voice.source, 1, &buffer);
            if (Fill(*voice.stream, buffer))
                alSourceQueueBuffers(voice.source, 1, &buffer);
        }
        // A source that starved between refills stops by itself: start it again while data remain.
        ALint state = AL_STOPPED, queued = 0;
        alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
        alGetSourcei(voice.source, AL_BUFFERS_QUEUED, &queued);
        if (state == AL_STOPPED && queued > 0 && !voice.stream->ended)
            alSourcePlay(voice.source);
        // Nothing is queued and nothing more was decoded: marking the end lets VoiceGetStatus
        // report Done instead of treating the silence as a gap between refills.
        if (state == AL_STOPPED && queued == 0)
            voice.stream->ended = true;
    }

    // Returns 0 for a layout that cannot be played. Mono and stereo in 8 or 16 bits are core
    // OpenAL; four and six channels need the multichannel extension, Float32 needs its own, and
    // Float32 with six channels needs both. Other counts, such as 3, are refused.
    ALenum QueueFormat(int channels, PcmSampleType type) const
    {
        switch (type) {
        case PcmSampleType::UInt8:
            return channels == 1   ? AL_FORMAT_MONO8
                   : channels == 2 ? AL_FORMAT_STEREO8
                   : !hasMultiChannel ? 0
                   : channels == 4 ? AL_FORMAT_QUAD8
                   : channels == 6 ? AL_FORMAT_51CHN8
                                   : 0;
        case PcmSampleType::Int16:
            return channels == 1   ? AL_FORMAT_MONO16
                   : channels == 2 ? AL_FORMAT_STEREO16
                   : !hasMultiChannel ? 0
                   : channels == 4 ? AL_FORMAT_QUAD16
                   : channels == 6 ? AL_FORMAT_51CHN16
                                   : 0;
        case PcmSampleType::Float32:
            if (!hasFloat)
                return 0;
            return channels == 1   ? AL_FORMAT_MONO_FLOAT32
                   : channels == 2 ? AL_FORMAT_STEREO_FLOAT32
                   : !hasMultiChannel ? 0
                   : channels == 4 ? AL_FORMAT_QUAD32
                   : channels == 6 ? AL_FORMAT_51CHN32
                                   : 0;
        }
        return 0;
    }

    // Leaves queued mode; keep: the blocks stay made for the voice's next queue (a movie opened
    // after another reuses them), else they are deleted.
    void ReleaseQueue(Voice& voice, bool keep = false)
    {
        // The mutex is not recursive, so callers must not hold it already.
        std::lock_guard<std::mutex> lock(queueMutex);
        // A voice that has never queued anything is left untouched.
        if (!voice.queued && voice.queueBuffers.empty())
            return;
        alSourceStop(voice.source);
        alSourcei(voice.source, AL_BUFFER, 0);  // unqueues everything
        voice.queued = false;
        if (keep) {
            // Every block has just left the source, so the free list becomes the full list.
            voice.queueFree = voice.queueBuffers;
            return;
        }
        alDeleteBuffers(static_cast<ALsizei>(voice.queueBuffers.size()), voice.queueBuffers.data());
        voice.queueBuffers.clear();
        voice.queueFree.clear();
    }

    // The source must let go of the buffers before they can be deleted. Does not lock queueMutex,
    // so VoiceQueuePcm may call it while holding the lock.
    void ReleaseStream(Voice& voice)
    {
        if (!voice.stream)
            return;
        alSourceStop(voice.source);
        alSourcei(voice.source, AL_BUFFER, 0);  // unqueues everything
        alDeleteBuffers(kStreamBuffers, voice.stream->buffers.data());
        voice.stream.reset();
    }

    // The device and context belong to this object from construction on, and its destructor
    // releases both.
    ALCdevice* device;
    ALCcontext* context;
    int rate;
    bool loopback;
    std::vector<Voice> voices;
    // The buffers made by CreateBuffer; stream and queue buffers are kept with their voices.
    std::vector<ALuint> buffers;
    bool hasEfx = false;
    bool hasFloat = false;          // AL_EXT_FLOAT32
    bool hasMultiChannel = false;   // AL_EXT_MCFORMATS
    mutable std::mutex queueMutex;  // the voices' queue lists
    EfxFunctions efx;
    std::array<ALuint, static_cast<int>(AudioEffect::Count)> effects{};
    std::array<ALuint, static_cast<int>(AudioEffect::Count)> slots{};
};

// The context (the mixer) on an opened device, made current and given its voices; null after
// one log line when it cannot be made. A context made ahead (made) is taken as it is.
std::unique_ptr<AudioDevice> Finish(ALCdevice* device, const ALCint* attributes, int rate, bool loopback, int voices,
                                    ALCcontext* made = nullptr)
{
    // Takes over device and made whatever the outcome: a failed context closes the device here,
    // and a failed Init leaves both to the destructor of result.
    ALCcontext* context = made ? made : alcCreateContext(device, attributes);
    if (!context) {
        LogError("AudioDevice: failed to create a context; error=0x%x", alcGetError(device));
        alcCloseDevice(device);
        return nullptr;
    }
    auto result = std::make_unique<OpenAlDevice>(device, context, rate, loopback, voices);
    if (!result->Init())
        return nullptr;
    return result;
}

// The voices a context is asked for: the mixer is told how many sources the game will make
// (mono sound effects, and the stereo music and movie streams), not left to its own default.
int ClampVoices(int voices)
{
    return std::clamp(voices, AudioDevice::kMinVoiceCount, AudioDevice::kMaxVoiceCount);
}

// The attributes of a context on the default output at rate with voices sources.
struct OutputAttributes {
    // Pairs of key and value closed by a 0. With 64 voices it asks for 62 mono and 2 stereo
    // sources, so voices must be larger than kStereoVoices.
    OutputAttributes(int rate, int voices)
        : list{ALC_FREQUENCY,    rate, ALC_MAX_AUXILIARY_SENDS, 1, ALC_MONO_SOURCES, voices - kStereoVoices,
               ALC_STEREO_SOURCES, kStereoVoices, 0}
    {
    }
    static constexpr int kStereoVoices = 2;  // the music and a movie's sound
    ALCint list[9];
};

// The default output opened ahead on a second thread (PrepareOpen), with its context: making the
// context starts the sound system's stream and clears the mixer's voice store, the longest part
// of opening. The worker writes only its result, which the join hands over; it logs nothing and
// makes nothing current, so Open reports and finishes as it would have alone.
struct PreparedOutput {
    std::mutex mutex;
    std::thread worker;
    int rate = 0;
    int voices = 0;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;  // null when it could not be made (Open makes it again and reports)
    bool opened = false;  // the worker ran: device is its answer, null when there is no output

    // Whether an open was prepared; device and context then hold its answer at its rate.
    bool Take(ALCdevice*& resultDevice, ALCcontext*& resultContext, int& resultRate, int& resultVoices)
    {
        // The worker never takes this mutex, so joining it while holding the lock cannot deadlock.
        // After the join its writes are visible here.
        std::lock_guard<std::mutex> lock(mutex);
        if (worker.joinable())
            worker.join();
        const bool had = opened;
        resultDevice = device;
        resultContext = context;
        resultRate = rate;
        resultVoices = voices;
        // The caller now owns the device and context; clearing them keeps them from being handed
        // out twice and lets PrepareOpen start again.
        device = nullptr;
        context = nullptr;
        opened = false;
        return had;
    }

    // The context goes first, as a device cannot be closed while it still has one.
    static void Close(ALCdevice* device, ALCcontext* context)
    {
        if (context)
            alcDestroyContext(context);
        if (device)
            alcCloseDevice(device);
    }

    // Joins the worker through Take, since destroying a std::thread that is still joinable ends
    // the program, and closes an output that nobody collected.
    ~PreparedOutput()
    {
        ALCdevice* leftDevice = nullptr;
        ALCcontext* leftContext = nullptr;
        int leftRate = 0;
        int leftVoices = 0;
        if (Take(leftDevice, leftContext, leftRate, leftVoices))
            Close(leftDevice, leftContext);
    }
};

PreparedOutput& Prepared()
{
    // Made on first use and kept until the program exits, so the worker's reference to it stays
    // valid.
    static PreparedOutput prepared;
    return prepared;
}

}  // namespace

void AudioDevice::PrepareOpen(int rate, int voices)
{
    voices = ClampVoices(voices);
    PreparedOutput& prepared = Prepared();
    std::lock_guard<std::mutex> lock(prepared.mutex);
    // Only one open is prepared at a time, and a second request is ignored even with another rate.
    // A worker stays joinable until Take joins it, so opened is not read while the worker may be
    // writing it.
    if (prepared.worker.joinable() || prepared.opened)
        return;
    prepared.rate = rate;
    prepared.voices = voices;
    prepared.worker = std::thread([&prepared, rate, voices] {
        prepared.device = alcOpenDevice(nullptr);
        if (prepared.device) {
            const OutputAttributes attributes(rate, voices);
            prepared.context = alcCreateContext(prepared.device, attributes.list);
        }
        prepared.opened = true;
    });
}

// Waits for the worker if it is still running, then closes what it opened. Does nothing when no
// open was prepared.
void AudioDevice::DiscardPreparedOpen()
{
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    int rate = 0;
    int voices = 0;
    if (Prepared().Take(device, context, rate, voices))
        PreparedOutput::Close(device, context);
}

std::unique_ptr<AudioDevice> AudioDevice::Open(int rate, int voices)
{
    voices = ClampVoices(voices);
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    int preparedRate = 0;
    int preparedVoices = 0;
    // When an open was prepared, its answer is final: a null device means there is no output, and
    // opening is not tried again. Both voice counts have been clamped, so a request outside the
    // range still matches.
    if (Prepared().Take(device, context, preparedRate, preparedVoices)) {
        // A mixer made for another rate or voice count is not this one: only the device is kept.
        if (context && (preparedRate != rate || preparedVoices != voices)) {
            // For example, a context prepared at 44100 is dropped when 48000 is asked for, and
            // Finish makes a new one on the same device.
            alcDestroyContext(context);
            context = nullptr;
        }
    } else {
        device = alcOpenDevice(nullptr);
    }
    if (!device) {
        LogError("AudioDevice: no audio output device");
        return nullptr;
    }
    const OutputAttributes attributes(rate, voices);
    return Finish(device, attributes.list, rate, false, voices, context);
}

std::unique_ptr<AudioDevice> AudioDevice::OpenLoopback(int rate, int voices)
{
    voices = ClampVoices(voices);
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        LogError("AudioDevice: loopback rendering is not available");
        return nullptr;
    }
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    ALCdevice* device = openLoopback ? openLoopback(nullptr) : nullptr;
    if (!device || !renderSamples) {
        LogError("AudioDevice: failed to open a loopback device");
        return nullptr;
    }
    const OutputAttributes output(rate, voices);
    // Two extra pairs fix the mix format to stereo floats, the layout Render steps through. The
    // array holds 4 + 9 = 13 entries, and the copied list brings the closing 0.
    ALCint attributes[4 + sizeof output.list / sizeof output.list[0]] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                                                                         ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT};
    std::copy(std::begin(output.list), std::end(output.list), attributes + 4);
    std::unique_ptr<AudioDevice> result = Finish(device, attributes, rate, true, voices);
    // Finish builds nothing but OpenAlDevice objects, so the cast holds. Until this is set, Render
    // returns false.
    if (result)
        static_cast<OpenAlDevice*>(result.get())->renderSamples = renderSamples;
    return result;
}
