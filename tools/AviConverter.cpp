/*
 * Converts an AVI movie by stepping a table of states over its chunks and running an action as
 * each state is entered. Run builds the table, opens the destination and two scratch files, then
 * calls StepMachine until the end state. The header states fill the reader's records, which the
 * movie list depends on: the stream order decides which chunk ids it accepts. Its chunks are split
 * into the scratch files while frameIndex counts video chunks for the frame range. The end state
 * runs Finish, which checks the formats, measures the frames by decoding and writes the output;
 * Run commits it afterwards.
 */
#include "tools/AviConverter.h"

#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/SafeFile.h"
#include "device/Ac3Decoder.h"

#include <cstring>
#include <filesystem>
#include <random>

namespace {

// A text's position here is its index in AviReader::info. A kAviInfoCount larger than this list
// would leave null pointers at the end, which ReadInfoList hands to memcmp.
constexpr const char* kInfoIds[kAviInfoCount] = {"IARL", "IART", "ICMS", "ICMT", "ICOP", "ICRD", "ICRP", "IDIM",
                                                 "IDPI", "IENG", "IGNR", "IKEY", "ILGT", "IMED", "INAM", "IPLT",
                                                 "IPRD", "ISBJ", "ISFT", "ISHP", "ISRC", "ISRF", "ITCH"};
// Longest INFO text kept; the rest of a longer one is skipped.
constexpr std::uint32_t kInfoTextLimit = 1024;
// The state machine reads the header list in three visits of the main header: two stream lists.
constexpr int kHeaderVisits = 3;
constexpr std::size_t kCopyPiece = 8192;
constexpr std::uint32_t kReadBufferSize = 4 * 1024 * 1024;
// Bytes after the last picture that are taken as its stuffing rather than as a broken frame.
constexpr std::uint32_t kTrailingStuffing = 64;

std::uint32_t Id(const char (&text)[5])
{
    return FourCc(text);
}

// RIFF pads a chunk's data to an even length without counting the pad byte in the size field, so 5
// becomes 6 and 6 stays 6. A step over a chunk needs this value, or the next header would be read
// one byte early.
std::uint32_t Padded(std::uint32_t size)
{
    return size + (size & 1);
}

std::string BaseName(const char* path)
{
    std::string name = std::filesystem::path(path).stem().string();
    return name.empty() ? std::string("movie") : name;
}

// Leaves the position at the first byte, where the reader expects the RIFF header. A failed seek
// gives -1, which Finish refuses for the scratch files.
std::int64_t FileLength(std::FILE* file)
{
    if (std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    const long length = std::ftell(file);
    std::rewind(file);
    return length;
}

}  // namespace

// --- AviReader -----------------------------------------------------------------------------

AviReader::AviReader() = default;

bool AviReader::Open(const char* name)
{
    path = name;
    file = OpenFileStreamForReading(name);
    length = file ? FileLength(file) : 0;
    return file != nullptr;
}

void AviReader::Adopt(std::FILE* opened, const char* name)
{
    path = name;
    file = opened;
    length = FileLength(opened);
}

void AviReader::Close()
{
    if (file)
        std::fclose(file);
    file = nullptr;
}

std::int64_t AviReader::Position() const
{
    return file ? std::ftell(file) : -1;
}

bool AviReader::ReadBytes(void* out, std::uint32_t size)
{
    return file && std::fread(out, 1, size, file) == size;
}

// A seek beyond the end of the file succeeds, so a skipped chunk that is cut short is noticed at
// the next read, not here. A negative count steps back.
bool AviReader::Skip(std::int64_t bytes)
{
    return file && std::fseek(file, static_cast<long>(bytes), SEEK_CUR) == 0;
}

// Leaves the position at the data behind the id. A list type is only four bytes, so chunkSize
// keeps the size of the LIST header before it; ReadInfoList and StartMovieList work out the end of
// their list from that. JUNK is skipped only where a full header is read.
bool AviReader::ReadNextId(std::uint32_t& id)
{
    if (expectListType) {
        if (!ReadBytes(&id, 4))
            return false;
        expectListType = false;
        return true;
    }
    for (;;) {
        std::uint32_t header[2];
        if (!ReadBytes(header, 8))
            return false;
        chunkId = header[0];
        chunkSize = header[1];
        if (chunkId != Id("JUNK")) {
            id = chunkId;
            return true;
        }
        if (!Skip(Padded(chunkSize)))
            return false;
    }
}

void AviReader::AddTransition(int from, std::uint32_t id, int to)
{
    const FsmState::Transition transition{id, from, to};
    states[from].outgoing.push_back(transition);
    states[to].incoming.push_back(transition);
}

// One step goes through entry check, loop A, next id, transition, action and loop B, in this
// order. A loop jump only sets current and does not run the target's action: going back to Avih
// reads no second main header, and going back to Movi does not restart the movie list.
AviReader::Step AviReader::StepMachine()
{
    FsmState& state = states[current];
    if (state.entryCheck && !state.entryCheck()) {
        // The movie list is complete: the end state finishes the movie.
        current = End;
        return states[End].action && !states[End].action() ? Step::Failed : Step::Finished;
    }
    // Loop A counts visits before a chunk is read. Avih starts at 3: the first two visits leave 2
    // and 1 and go on to a stream list each, the third reaches 0, restores the count and moves to
    // More without reading anything.
    if (state.loopA.target >= 0 && --state.loopA.remaining == 0) {
        state.loopA.remaining = state.loopA.count;
        current = state.loopA.target;
        return Step::Continue;
    }
    // End has no chunk of its own: when a loop has led there, no id is read and its action runs
    // directly.
    if (current != End) {
        std::uint32_t id = 0;
        if (!ReadNextId(id)) {
            LogError("AviConverter: %s ends inside its structure", path.c_str());
            return Step::Failed;
        }
        int next = -1;
        for (const FsmState::Transition& t : state.outgoing)
            if (t.id == id)
                next = t.to;
        if (next < 0) {
            char text[5] = {};
            std::memcpy(text, &id, 4);
            // The id comes straight from the file, so bytes outside printable ASCII become '?' in
            // the log line. The fifth byte stays zero and ends the text.
            for (char& c : text)
                if (c && (c < 0x20 || c > 0x7E))
                    c = '?';
            LogError("AviConverter: unexpected chunk '%s' in %s", text, path.c_str());
            return Step::Failed;
        }
        current = next;
    }
    // The action has to consume the chunk's data, pad byte included, since the next step reads an
    // id from wherever it stops.
    FsmState& entered = states[current];
    if (entered.action && !entered.action())
        return Step::Failed;
    if (current == End)
        return Step::Finished;
    // Loop B counts entries after the action has run. A count of 1 jumps each time, as from a
    // video or audio chunk back to Movi.
    if (entered.loopB.target >= 0 && --entered.loopB.remaining == 0) {
        entered.loopB.remaining = entered.loopB.count;
        current = entered.loopB.target;
    }
    return Step::Continue;
}

// --- AviConverter --------------------------------------------------------------------------

AviConverter::AviConverter()
{
    header.ac3FirstFrameLength = 0xFFFFFFFF;
}

AviConverter::~AviConverter()
{
    CloseFiles();
    reader.Close();
}

void AviConverter::CloseFiles()
{
    output.reset();   // an unfinished movie's temporary file goes with it
    // The files are closed before their directory is removed, because Windows does not normally
    // delete an open file. Pointers and directory name are cleared, so a second call, as from the
    // destructor after Convert, finds nothing to do.
    for (std::FILE** file : {&audioTemp, &videoTemp}) {
        if (*file)
            std::fclose(*file);
        *file = nullptr;
    }
    if (!tempDirectory.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(tempDirectory, ignored);
        tempDirectory.clear();
    }
}

bool AviConverter::Convert(const char* source, const char* destination, int firstFrame, int endFrame)
{
    bool refused = false;
    std::FILE* file = OpenFileStreamForReading(source, &refused);
    if (!file) {
        if (!refused)
            LogError("No such file (%s) exists!", source);
        return false;
    }
    return Convert(file, source, destination, firstFrame, endFrame);
}

bool AviConverter::Convert(std::FILE* source, const char* sourceName, const char* destination, int first,
                           int end)
{
    reader.Adopt(source, sourceName);
    firstFrame = first;
    endFrame = end;
    // Cleanup follows on success and failure alike, so the early returns in Run need not release
    // anything.
    const bool ok = Run(destination);
    CloseFiles();
    reader.Close();
    return ok;
}

bool AviConverter::Run(const char* destination)
{
    if (!SetupMachine()) {
        LogError("Fsm Setup failed!");
        return false;
    }

    output = std::make_unique<SafeFileWriter>(destination);
    if (!output->IsOpen()) {
        LogError("Can't create file %s", output->TempName());
        return false;
    }
    // A private directory for the two temporary files: nothing of the current directory is touched.
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    std::random_device random;
    for (int attempt = 0; attempt < 16 && tempDirectory.empty(); ++attempt) {
        const std::filesystem::path candidate = base / ("movie-" + std::to_string(random()) + std::to_string(attempt));
        // create_directory gives true only when it made the directory itself. A name that exists
        // already gives false and the next attempt tries another, so the directory removed later
        // is one that this run created.
        if (std::filesystem::create_directory(candidate, error))
            tempDirectory = candidate.string();
    }
    if (tempDirectory.empty()) {
        LogError("Can't create file %s", (base / "movie-*").string().c_str());
        return false;
    }
    const std::string name = BaseName(reader.path.c_str());
    audioTempName = tempDirectory + "/" + name + ".snd";
    videoTempName = tempDirectory + "/" + name + ".xvid";
    audioTemp = std::fopen(audioTempName.c_str(), "w+b");
    if (!audioTemp) {
        LogError("Can't create file %s", audioTempName.c_str());
        return false;
    }
    videoTemp = std::fopen(videoTempName.c_str(), "w+b");
    if (!videoTemp) {
        LogError("Can't create file %s", videoTempName.c_str());
        return false;
    }

    for (;;) {
        const AviReader::Step step = reader.StepMachine();
        if (step == AviReader::Step::Failed)
            return false;
        if (step == AviReader::Step::Finished)
            break;
    }
    if (!finished)
        return false;

    const bool written = output->Commit();
    output.reset();
    if (!written) {
        LogError("AviConverter: cannot write %s", destination);
        // Finish had already set this, before the commit could fail.
        finished = false;
        return false;
    }
    return true;
}

bool AviConverter::SetupMachine()
{
    AviReader& r = reader;
    // Drops the edges and actions of an earlier run; StartMovieList adds some that depend on the
    // file's stream order.
    for (FsmState& state : r.states)
        state = FsmState{};
    r.current = AviReader::Root;
    r.videoChunk.reset(new (std::nothrow) unsigned char[kAviChunkCapacity]);
    r.audioChunk.reset(new (std::nothrow) unsigned char[kAviChunkCapacity]);
    if (!r.videoChunk || !r.audioChunk)
        return false;

    // Behind a LIST or RIFF header stand four bytes of list type, and behind the type a full chunk
    // header. These two actions tell ReadNextId which of them comes next.
    auto listType = [&r] { r.expectListType = true; return true; };
    auto chunkHeader = [&r] { r.expectListType = false; return true; };
    // Reads a fixed record from the current chunk and skips the rest of the chunk, whatever its size.
    auto readRecord = [&r](void* record, std::uint32_t size) {
        // A chunk shorter than the record leaves the record's tail zero. An 18-byte record in a
        // 21-byte chunk takes 18 bytes and skips 22 - 18 = 4, pad byte included.
        std::memset(record, 0, size);
        const std::uint32_t take = std::min(size, r.chunkSize);
        return r.ReadBytes(record, take) && r.Skip(Padded(r.chunkSize) - take);
    };

    using S = AviReader;
    r.AddTransition(S::Root, Id("RIFF"), S::Riff);
    r.AddTransition(S::Riff, Id("AVI "), S::Avi);
    r.AddTransition(S::Avi, Id("LIST"), S::List1);
    r.AddTransition(S::List1, Id("hdrl"), S::Hdrl);
    r.AddTransition(S::Hdrl, Id("avih"), S::Avih);
    r.AddTransition(S::Avih, Id("LIST"), S::List2);
    r.AddTransition(S::List2, Id("strl"), S::Strl);
    r.AddTransition(S::Strl, Id("strh"), S::Strh);
    r.AddTransition(S::Strh, Id("strf"), S::Strf);
    // No edge leads to More; loops do, from Avih after both stream lists and from Dmlh and Info
    // after an optional list. Optional lists may therefore repeat and come in either order until
    // movi appears.
    r.AddTransition(S::More, Id("LIST"), S::List3);
    r.AddTransition(S::List3, Id("odml"), S::Odml);
    r.AddTransition(S::Odml, Id("dmlh"), S::Dmlh);
    r.AddTransition(S::List3, Id("INFO"), S::Info);
    r.AddTransition(S::List3, Id("movi"), S::Movi);

    // The actions run after this function has returned. They hold readRecord by copy, while r
    // refers to the member reader, which is still there.
    r.states[S::Riff].action = listType;
    r.states[S::Avi].action = chunkHeader;
    r.states[S::List1].action = listType;
    r.states[S::Hdrl].action = chunkHeader;
    r.states[S::Avih].action = [&r, readRecord] { return readRecord(&r.mainHeader, sizeof r.mainHeader); };
    r.states[S::Avih].loopA = {S::More, kHeaderVisits, kHeaderVisits};
    r.states[S::List2].action = listType;
    r.states[S::Strl].action = chunkHeader;
    // The type is kept for the strf chunk that follows, which does not say which stream it
    // describes. Only the first stream header sets streamOrder.
    r.states[S::Strh].action = [&r, readRecord] {
        AviStreamHeader stream;
        if (!readRecord(&stream, sizeof stream))
            return false;
        std::memcpy(&r.lastStreamType, stream.type, 4);
        if (r.lastStreamType == Id("vids")) {
            r.videoStream = stream;
            if (r.streamOrder < 0)
                r.streamOrder = 0;
        } else if (r.lastStreamType == Id("auds")) {
            r.audioStream = stream;
            if (r.streamOrder < 0)
                r.streamOrder = 1;
        } else {
            LogError("AviConverter: stream of an unknown type in %s", r.path.c_str());
            return false;
        }
        return true;
    };
    r.states[S::Strf].action = [&r, readRecord] {
        // The records are read whole and the rest of the chunk (an audio format's extra bytes,
        // anything larger) is skipped, so reading stays on the chunk boundaries.
        if (r.lastStreamType == Id("vids"))
            return readRecord(&r.videoFormat, sizeof r.videoFormat);
        return readRecord(&r.audioFormat, sizeof r.audioFormat);
    };
    r.states[S::Strf].loopB = {S::Avih, 1, 1};
    r.states[S::List3].action = listType;
    // This makes the dmlh id be read as four bare bytes, like a list type. Its size is then still
    // unread and chunkSize is that of the LIST, so the Dmlh action reads the size itself.
    r.states[S::Odml].action = listType;
    r.states[S::Dmlh].action = [&r] {
        std::uint32_t size = 0;
        r.expectListType = false;
        return r.ReadBytes(&size, 4) && r.Skip(Padded(size));
    };
    r.states[S::Dmlh].loopB = {S::More, 1, 1};
    r.states[S::Info].action = [this] { return ReadInfoList(); };
    r.states[S::Info].loopB = {S::More, 1, 1};
    r.states[S::Movi].action = [this] { return StartMovieList(); };
    r.states[S::End].action = [this] { return Finish(); };
    return true;
}

bool AviConverter::ReadInfoList()
{
    AviReader& r = reader;
    r.expectListType = false;
    // chunkSize is the LIST's size, which counts the four type bytes already read. With size 40
    // and the position at 500 behind the type, the list ends at 536.
    const std::int64_t end = r.Position() + static_cast<std::int64_t>(r.chunkSize) - 4;
    while (r.Position() + 8 <= end) {
        std::uint32_t header[2];
        if (!r.ReadBytes(header, 8))
            return false;
        int which = -1;
        for (int i = 0; i < kAviInfoCount; ++i)
            if (std::memcmp(&header[0], kInfoIds[i], 4) == 0)
                which = i;
        if (which < 0) {
            // Not an INFO text: the machine goes on with it as its next chunk.
            return r.Skip(-8);
        }
        // A text of 1500 bytes keeps 1024 and skips 476; one of 5 bytes keeps all 5 and skips the
        // pad byte.
        const std::uint32_t keep = std::min(header[1], kInfoTextLimit);
        std::string text(keep, '\0');
        if (!r.ReadBytes(text.data(), keep) || !r.Skip(Padded(header[1]) - keep))
            return false;
        // Cuts the text at its first zero byte, as the chunk's size may count a terminator and
        // what follows it.
        text.resize(std::strlen(text.c_str()));
        r.info[which] = text;
    }
    return true;
}

// Runs once, on entry to the movie list, and completes the table with edges that need the stream
// headers to have been read.
bool AviConverter::StartMovieList()
{
    AviReader& r = reader;
    r.expectListType = false;
    moviEnd = r.Position() + static_cast<std::int64_t>(r.chunkSize) - 4;
    const bool pcm = r.audioFormat.formatTag == kWaveFormatPcm;
    // A PCM length is counted in blocks and becomes bytes here: 250 blocks of 4 bytes give 1000.
    // For other formats the number is taken as it stands.
    audioRemaining = static_cast<std::int32_t>(r.audioStream.length * (pcm ? r.audioFormat.blockAlign : 1u));
    videoRemaining = static_cast<std::int32_t>(r.videoStream.length);
    frameIndex = 0;

    using S = AviReader;
    if ((r.mainHeader.flags & kAviHasIndex) && (r.mainHeader.flags & kAviMustUseIndex)) {
        // The chunks must be found through the index: the movie list is skipped.
        if (!r.Skip(moviEnd - r.Position()))
            return false;
        r.AddTransition(S::Movi, Id("idx1"), S::Idx1);
        r.states[S::Idx1].action = [&r] { return r.Skip(Padded(r.chunkSize)); };
        r.states[S::Idx1].loopB = {S::End, 1, 1};
        return true;
    }
    char video[5] = "##dc", audio[5] = "##wb";
    // Chunk ids begin with the stream's number in header order: video first gives 00dc and 01wb,
    // audio first 01dc and 00wb. Another id in the list, JUNK aside, makes StepMachine fail.
    const bool videoFirst = r.streamOrder != 1;
    std::memcpy(video, videoFirst ? "00" : "01", 2);
    std::memcpy(audio, videoFirst ? "01" : "00", 2);
    r.AddTransition(S::Movi, FourCc(video), S::Video);
    r.AddTransition(S::Movi, FourCc(audio), S::Audio);
    r.states[S::Video].action = [this] { return ReadVideoChunk(); };
    r.states[S::Video].loopB = {S::Movi, 1, 1};
    r.states[S::Audio].action = [this] { return ReadAudioChunk(); };
    r.states[S::Audio].loopB = {S::Movi, 1, 1};
    // The movie list is read to its end: writers count an audio stream's length in bytes, blocks
    // or frames, so the lengths cannot tell where the last audio chunk is.
    r.states[S::Movi].entryCheck = [this] {
        // A list that claims more than the file holds ends with the file.
        if (reader.Position() + 8 > std::min(moviEnd, reader.length))
            return false;
        // An end frame of 20 leaves the list once video chunks 0 to 19 are read, before audio that
        // follows chunk 19.
        return !(endFrame >= 0 && frameIndex == endFrame);
    };
    return true;
}

// A negative bound is open. For a video chunk frameIndex is its own number, counted from 0; for an
// audio chunk it is the number of video chunks before it. With firstFrame 10, audio is kept from
// behind the tenth video chunk on.
bool AviConverter::InRange() const
{
    if (firstFrame < 0 && endFrame < 0)
        return true;
    if (firstFrame < 0)
        return frameIndex < endFrame;
    if (endFrame < 0)
        return frameIndex >= firstFrame;
    return frameIndex >= firstFrame && frameIndex < endFrame;
}

bool AviConverter::ReadVideoChunk()
{
    AviReader& r = reader;
    if (Padded(r.chunkSize) > kAviChunkCapacity) {
        LogError("AviConverter: video chunk of %u bytes is larger than %u", r.chunkSize, kAviChunkCapacity);
        return false;
    }
    // The pad byte is read along to stay on the chunk boundary, but only chunkSize bytes are
    // written, so the pictures lie back to back in the scratch file.
    if (!r.ReadBytes(r.videoChunk.get(), Padded(r.chunkSize)))
        return false;
    r.videoChunkSize = r.chunkSize;
    if (InRange() && r.chunkSize > 0 && std::fwrite(r.videoChunk.get(), 1, r.chunkSize, videoTemp) != r.chunkSize)
        return false;
    --videoRemaining;
    // Chunks outside the range and empty ones count too, because the range is given in the
    // source's numbering.
    ++frameIndex;
    return true;
}

bool AviConverter::ReadAudioChunk()
{
    AviReader& r = reader;
    if (Padded(r.chunkSize) > kAviChunkCapacity) {
        LogError("AviConverter: audio chunk of %u bytes is larger than %u", r.chunkSize, kAviChunkCapacity);
        return false;
    }
    if (!r.ReadBytes(r.audioChunk.get(), Padded(r.chunkSize)))
        return false;
    r.audioChunkSize = r.chunkSize;
    // Audio is kept or dropped by whole chunks, so the cut follows the interleaving of the file
    // and not an exact sample time.
    if (InRange() && r.chunkSize > 0 && std::fwrite(r.audioChunk.get(), 1, r.chunkSize, audioTemp) != r.chunkSize)
        return false;
    audioRemaining -= static_cast<std::int32_t>(r.chunkSize);
    return true;
}

// Runs the whole video through the decoder and adds up the bytes each call takes; the pictures
// themselves are not used. The table starts with 0, gets the end of each picture, and one more
// entry from the last pass, which finds no picture. Pictures of 100 and 80 bytes give 0, 100, 180,
// 180: N pictures make N + 2 entries.
bool AviConverter::MeasureFrames(std::vector<std::uint32_t>& table)
{
    const AviReader& r = reader;
    const VideoOutputParams params{3, static_cast<std::uint16_t>(r.videoFormat.width),
                                   static_cast<std::uint16_t>(r.videoFormat.height)};
    if (!decoder.Init(params, kColorSpaceBgr))
        return false;
    std::vector<unsigned char> picture(decoder.PictureBytes());
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[kReadBufferSize + kVideoInputPadding]);
    std::rewind(videoTemp);
    std::uint32_t read = 0, end = 0;
    bool endOfFile = false;
    std::uint32_t total = 0;
    table.assign(1, 0);
    for (;;) {
        // Refills when less than 2 MiB is unread: the rest moves to the front and new data goes
        // behind it. A picture from a chunk of up to kAviChunkCapacity, 1 MiB, then lies in the
        // buffer whole.
        if (!endOfFile && end - read < kReadBufferSize / 2) {
            std::memmove(buffer.get(), buffer.get() + read, end - read);
            end -= read;
            read = 0;
            const std::size_t got = std::fread(buffer.get() + end, 1, kReadBufferSize - end, videoTemp);
            end += static_cast<std::uint32_t>(got);
            // A file that ends exactly where the buffer is full has not set feof yet; the next
            // refill gets 0 bytes and ends it.
            endOfFile = std::feof(videoTemp) || got == 0;
            std::memset(buffer.get() + end, 0, kVideoInputPadding);
        }
        // One frame: decode calls until a picture comes out.
        bool gotPicture = false;
        while (read < end) {
            VideoDecodeStats stats;
            const int result =
                decoder.DecodeBuffer(buffer.get() + read, static_cast<int>(end - read), picture.data(), &stats);
            // Either the data is used up or the decoder takes no more of it; the checks behind the
            // outer loop tell the two apart.
            if (result <= 0)
                break;
            if (read + static_cast<std::uint32_t>(result) > end) {
                LogError("Fatal Error: xvid buffer overrun!");
                return false;
            }
            read += static_cast<std::uint32_t>(result);
            total += static_cast<std::uint32_t>(result);
            // A call may take bytes without giving a picture. They are already in total and so
            // belong to the picture that comes next.
            if (stats.type >= 1) {
                gotPicture = true;
                break;
            }
        }
        table.push_back(total);
        if (!gotPicture)
            break;
    }
    // The encoder may leave a byte or two of stuffing after the last picture, which no decode
    // call takes: it belongs to the last frame.
    const std::uint32_t leftover = end - read;
    // The last two entries move together: 0, 100, 180, 180 with one byte left becomes 0, 100, 181,
    // 181. Three entries mean that at least one picture was found.
    if (endOfFile && leftover > 0 && leftover <= kTrailingStuffing && table.size() >= 3) {
        table[table.size() - 2] = table[table.size() - 1] = total + leftover;
        read = end;
    }
    if (read < end || !endOfFile) {
        LogError("input video frame size is mismatched!");
        return false;
    }
    return true;
}

// Rewinds first, so the position left by earlier reading does not matter. A read of 0 bytes is the
// end or an error, which only ferror tells apart.
bool AviConverter::AppendFile(std::FILE* from)
{
    std::rewind(from);
    unsigned char piece[kCopyPiece];
    for (;;) {
        const std::size_t got = std::fread(piece, 1, sizeof piece, from);
        if (got == 0)
            return !std::ferror(from);
        if (!output->Write(piece, got))
            return false;
    }
}

bool AviConverter::Finish()
{
    const AviReader& r = reader;
    if (r.videoFormat.compression != kFourCcXvid) {
        LogError("Video Type %d not supported", static_cast<int>(r.videoFormat.compression));
        return false;
    }
    if (r.audioFormat.formatTag != kWaveFormatPcm && r.audioFormat.formatTag != kWaveFormatAc3) {
        LogError("Audio Type %d not supported", r.audioFormat.formatTag);
        return false;
    }
    if (r.videoFormat.width <= 0 || r.videoFormat.height <= 0 ||
        static_cast<std::uint32_t>(r.videoFormat.width) > kMovieMaxDimension ||
        static_cast<std::uint32_t>(r.videoFormat.height) > kMovieMaxDimension) {
        LogError("AviConverter: picture size %dx%d out of range", r.videoFormat.width, r.videoFormat.height);
        return false;
    }
    // C allows a stream to turn from writing to reading only after a flush or a seek. The flush
    // also brings out a write error that buffering had held back.
    if (std::fflush(audioTemp) != 0 || std::fflush(videoTemp) != 0)
        return false;
    // The length comes from the first bytes of the kept audio, so an AC3 movie whose range keeps
    // no audio fails here.
    if (r.audioFormat.formatTag == kWaveFormatAc3) {
        unsigned char sync[kAc3HeaderBytes];
        std::rewind(audioTemp);
        if (std::fread(sync, 1, sizeof sync, audioTemp) != sizeof sync) {
            LogError("data is insufficient!");
            return false;
        }
        const int length = GetAc3FrameLength(sync);
        if (length == 0) {
            LogError("data not seems to be AC3 format!");
            return false;
        }
        header.ac3FirstFrameLength = static_cast<std::uint32_t>(length);
    } else {
        header.ac3FirstFrameLength = 0;
    }

    header.main = r.mainHeader;
    header.main.initialFrames = 0;
    const std::int64_t total = r.mainHeader.totalFrames;
    // With 100 frames in the source, the range 10 to 20 gives 10, first 10 alone gives 90 and end
    // 20 alone gives 20. A first frame of 120 gives -20, which the signed type keeps visible for
    // the check below.
    std::int64_t frames = total;
    if (firstFrame >= 0 && endFrame >= 0)
        frames = endFrame - firstFrame;
    else if (firstFrame >= 0)
        frames = total - firstFrame;
    else if (endFrame >= 0)
        frames = endFrame;
    header.main.totalFrames = static_cast<std::uint32_t>(std::max<std::int64_t>(frames, 0));
    if (frames <= 0 || frames > 0x7FFFFFFF) {
        LogError("AviConverter: the frame range leaves no frame; first=%d end=%d", firstFrame, endFrame);
        return false;
    }
    header.audioStream = r.audioStream;
    header.audioFormat = r.audioFormat;
    header.videoStream = r.videoStream;
    header.videoFormat = r.videoFormat;

    std::vector<std::uint32_t> table;
    if (!MeasureFrames(table))
        return false;
    const std::int64_t audioSize = FileLength(audioTemp);
    const std::int64_t videoSize = FileLength(videoTemp);
    // Header, table, audio and video follow each other, so a table of four entries puts the audio
    // at kMovieHeaderSize + 16. The writes at the end have to keep this order.
    const std::uint64_t audioOffset = kMovieHeaderSize + 4 * std::uint64_t{table.size()};
    // The table has at least two entries, so the subtraction cannot wrap. More pictures than
    // announced are accepted, fewer are not.
    if (header.main.totalFrames > table.size() - 2) {
        LogError("AviConverter: %u frames announced, %zu decoded", header.main.totalFrames, table.size() - 2);
        return false;
    }
    // Negative sizes are tested first because the sum is unsigned. The last table entry has to
    // equal the video's size, or the offsets would not cover the data that is appended.
    if (audioSize < 0 || videoSize < 0 || audioOffset + audioSize + videoSize > 0x7FFFFFFF ||
        static_cast<std::uint32_t>(videoSize) != table.back()) {
        LogError("AviConverter: the movie's streams do not add up; audio=%lld video=%lld",
                 static_cast<long long>(audioSize), static_cast<long long>(videoSize));
        return false;
    }
    header.audioDataOffset = static_cast<std::uint32_t>(audioOffset);
    header.audioDataSize = static_cast<std::uint32_t>(audioSize);
    header.videoDataOffset = header.audioDataOffset + header.audioDataSize;
    header.videoDataSize = static_cast<std::uint32_t>(videoSize);
    header.entryCount = static_cast<std::uint32_t>(table.size());

    if (!output->Write(&header, sizeof header) || !output->Write(table.data(), 4 * table.size()) ||
        !AppendFile(audioTemp) || !AppendFile(videoTemp)) {
        LogError("AviConverter: cannot write %s", output->TempName());
        return false;
    }
    finished = true;
    return true;
}
