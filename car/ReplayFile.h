#pragma once
// ReplayFile: one replay file (".qvr") open for reading or writing, and the records it carries.
//
// A replay is a header ("RAViru replay file", a version), then, from version 5 on, the layouts of
// its five chunk kinds (which fields, in which order, make up each chunk), one info chunk, one
// user chunk per driver, and frames until the end of the file: a frame chunk with the mask of
// the slots recorded in it, then per set bit, in slot order, one car chunk and four wheel
// chunks. Versions 3 to 6 are read (3 and 4 with built-in layouts); version 5 is written.
// Fields are encoded by the field table in ReplayFields.cpp: raw values, bytes, 16-bit words, or
// numbers quantised over a range into 8 or 15 bits.
//
// The race writes a replay while it runs:
//
//   std::unique_ptr<ReplayFile> file = ReplayFile::OpenWrite("save/last.qvr");
//   file->WriteHeader();                        // the version-5 layouts
//   file->WriteInfo(info);
//   for (const ReplayUser& user : users) file->WriteUser(user);
//   every info.interval ms:  file->WriteFrame(mask); then per set bit file->WriteCarState(record);
//   ReplayFile::Close(file);                    // only now does the file replace an older one
//
// Reading a whole replay is ReadReplay (car/Replay.h). The writer streams through the safe
// writer of core into "<path>.tmp", renamed over the target at Close: a replay that fails to be
// written, or is dropped without Close, leaves the previous file as it was.

#include "car/CarPhysicsData.h"
#include "car/CarStateRecord.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SafeFileWriter;
struct MappedView;

// The chunk kinds, in the order of the file's layouts.
enum ReplayChunkKind : int {
    kChunkInfo = 0,
    kChunkUser = 1,
    kChunkFrame = 2,
    kChunkCar = 3,
    kChunkWheel = 4,
    kChunkKindCount = 5,
    kChunkAny = 6,  // fields valid in any chunk: padding
};

constexpr char kReplayHeaderText[] = "RAViru replay file";
constexpr int kReplayHeaderSize = 24;        // 20 bytes of text, the version at 20
constexpr int kReplayWriteVersion = 5;
constexpr int kReplayFieldCount = 106;       // field ids 0..105
// The info field of the time of day: written only by races at night (a day race's file has the
// layout it always had), read as 0 from a file without it.
constexpr int kReplayTimeOfDayField = 105;
constexpr int kMaxLayoutFields = 255;        // fields of one chunk layout
constexpr int kMaxFieldRepeat = 1024;
constexpr int kReplaySlotCount = 32;         // slots 0..31 of the frame mask
constexpr int kMaxReplayUsers = 31;
constexpr int kReplayNameLength = 17;        // UTF-16 units of a driver's name, the last forced 0
constexpr int kMinReplayInterval = 5;        // ms; the interval is a multiple of this
constexpr int kMaxReplayInterval = 10000;    // ms
constexpr std::size_t kWriteBlockSize = std::size_t(1) << 20;

struct ReplayInfo {
    std::int32_t interval;        // ms between recorded frames
    std::int32_t field67Value;    // a duration in ms the race writes (5000)
    std::int32_t courseId;        // catalogue type "course"
    std::int32_t userCount;       // user chunks that follow, 1..31
    std::int32_t teamCount;
    std::int32_t recorderSlot;    // slot of the player who recorded
    std::int32_t lapCount;
    bool roomFlagA;               // true when the file does not carry it
    std::int32_t clampMethod;     // ClampMethodFromName
    std::int32_t collisionShape;  // CollisionShapeFromName
    bool dualMode;
    bool reverseRoute;
    bool singleCar;               // one car per frame (time attacks, ghosts)
    // The room's time of day the race ran at: 1 at night, 0 by day (and in every file written
    // before it was kept here).
    std::int32_t timeOfDay;
    std::int32_t carCount;        // cars of the race
};

struct ReplayUser {
    char16_t name[kReplayNameLength];        // UTF-16, terminated by the reader
    std::int32_t slot;                       // 0..31
    std::int32_t carId;                      // catalogue type "car", at least 0
    std::int32_t parts[kPartTypeCount];      // installed part id per part type
    DecalEntry decals[kDecalSlotCount];      // as the car's decal list holds them
    std::int32_t extra;                      // 0 from races
};

// One chunk kind's layout: field descriptors (low 16 bits the field id, high 16 bits the repeat
// count, 0 meaning 1) and the chunk's size in bytes.
struct ChunkLayout {
    std::vector<std::uint32_t> fields;
    std::uint32_t byteSize = 0;
};
using ReplayLayouts = std::array<ChunkLayout, kChunkKindCount>;

// A descriptor of the layout tables.
constexpr std::uint32_t ReplayFieldDescriptor(int fieldId, int repeat = 1)
{
    return std::uint32_t(fieldId) | (std::uint32_t(repeat == 1 ? 0 : repeat) << 16);
}
// The built-in layouts of versions 3, 4 and 5 (5 as written); null for any other version.
const ReplayLayouts* BuiltInReplayLayouts(int version);
// The chunk size of each layout from its fields.
void ComputeChunkSizes(ReplayLayouts& layouts);

// One field of a layout compiled for reading and writing: the field's bytes in the chunk and
// the elements of its target (ReplayFields.cpp).
struct ReplayFieldOp {
    std::uint8_t codec;      // how the bytes become the target's value
    std::uint8_t size;       // bytes of one element in the chunk
    std::uint16_t fieldId;
    std::uint16_t repeat;    // elements in the chunk
    std::uint16_t capacity;  // elements of the target; the rest are skipped or written 0
    std::uint16_t stride;    // bytes between target elements
    std::uint16_t offset;    // of the first element in the target
    float low, high;         // range of a quantised number
};

// The field ops of a layout of a chunk kind. A field of another kind, or one outside the
// table, is never moved: its bytes stay 0 and are passed over.
void CompileChunkLayout(int kind, const ChunkLayout& layout, std::vector<ReplayFieldOp>& ops);
// The chunk kind of a field id (kChunkAny for padding); -1 for an id outside the table.
int ReplayFieldKind(int fieldId);

// The configuration strings stored in ReplayInfo: "A".."F" are 1..6, "box", "mesh", "capsule"
// 1..3 (exact bytes); anything else 0, and 0 or any other number "unknown".
int ClampMethodFromName(const char* name);
const char* ClampMethodName(int method);
int CollisionShapeFromName(const char* name);
const char* CollisionShapeName(int shape);

class ReplayFile {
public:
    // A file on disk, or else the file of that name under the resource manager's prefix (the
    // AI's reference replays live in the course data). Null when neither can be opened; quiet
    // unless the file exists and cannot be mapped.
    static std::unique_ptr<ReplayFile> OpenRead(const char* path);
    // The bytes in memory (not copied; they must outlive the file).
    static std::unique_ptr<ReplayFile> OpenMemory(const void* data, std::size_t size);
    // A replay written to "<path>.tmp" and put in place at Close. Null (logged) when the file
    // cannot be created.
    static std::unique_ptr<ReplayFile> OpenWrite(const char* path);
    // A replay written to memory (WrittenBytes): fixtures, tools.
    static std::unique_ptr<ReplayFile> OpenMemoryWrite();
    // Ends the file and nulls the pointer. A written file replaces path only now, and only when
    // every byte could be written; false (logged) otherwise, the old file kept. A written file
    // dropped without Close is not written.
    static bool Close(std::unique_ptr<ReplayFile>& file);

    ~ReplayFile();
    ReplayFile(const ReplayFile&) = delete;
    ReplayFile& operator=(const ReplayFile&) = delete;

    // --- Reading ---------------------------------------------------------------------------
    // Checks the header text, takes the version's layouts (read and checked for 5 and 6) and
    // copies them into layoutsOut when given. False, with the format's log line, on a bad header
    // text, an unsupported version or a bad layout.
    bool ReadHeader(ReplayLayouts* layoutsOut = nullptr);
    // Each reads one chunk into its target, zeroed first. False when the file ended before the
    // chunk did (the missing bytes read as 0).
    bool ReadInfo(ReplayInfo& info);
    bool ReadUser(ReplayUser& user);
    bool ReadFrame(std::uint32_t& mask);
    // The car chunk and the four wheel chunks, validated unless it is a finish record: the
    // orientations made unit, gear outside 0..9 set to 1, engine speed outside its range set to
    // 0 (the file stays good); a position or velocity that is not finite or out of range set to
    // 0 and the file's error flag set. Each correction logs one line.
    bool ReadCarRecord(CarStateRecord& record);
    // Passes over one car chunk and its wheel chunks (a car the reader does not keep).
    bool SkipCarRecord();
    bool AtEnd() const { return position >= size; }
    // The read position, to come back to after a look ahead.
    std::size_t Tell() const { return position; }
    void Seek(std::size_t offset) { position = offset < size ? offset : size; }
    std::size_t RemainingBytes() const { return position < size ? size - position : 0; }

    // --- Writing ---------------------------------------------------------------------------
    // The header and the layouts (the built-in version-5 layouts when none are given). A test
    // may write version 3 or 4 with their built-in layouts, which are not stored in the file.
    void WriteHeader(const ReplayLayouts* layouts = nullptr, int version = kReplayWriteVersion);
    void WriteInfo(const ReplayInfo& info);
    void WriteUser(const ReplayUser& user);
    void WriteFrame(std::uint32_t mask);
    // The car chunk, then the four wheel chunks.
    void WriteCarState(const CarStateRecord& record);
    // The bytes a memory replay holds so far (empty for a file).
    std::vector<std::uint8_t> WrittenBytes() const;

    int GetVersion() const { return version; }
    const ReplayLayouts& GetLayouts() const { return layouts; }
    bool HasError() const { return error; }
    void SetError() { error = true; }

private:
    ReplayFile();

    void SetLayouts(const ReplayLayouts& source);
    // Reads the next chunk of a kind into target; false when the file ended inside it.
    bool ReadChunk(int kind, void* target);
    void WriteChunk(int kind, const void* source);
    bool ReadLayout(int kind, ChunkLayout& layout);
    // Copies up to count bytes from the file; the rest of out is zeroed. False when short.
    bool ReadBytes(void* out, std::size_t count);
    void AppendBytes(const std::uint8_t* bytes, std::size_t count);

    // Reading.
    MappedView* map = nullptr;         // the mapped file, when opened from disk
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
    bool nonFiniteLogged = false;      // one line per file for raw floats read as 0
    // Writing.
    bool writing = false;
    std::string path;                  // the target of a written file
    std::unique_ptr<SafeFileWriter> out;  // null for a memory replay
    // A memory replay's bytes in blocks of kWriteBlockSize, never copied while they grow.
    std::vector<std::unique_ptr<std::uint8_t[]>> blocks;
    std::size_t writtenSize = 0;
    std::vector<std::uint8_t> chunk;   // one chunk being encoded
    // Both.
    int version = 0;
    bool error = false;
    ReplayLayouts layouts;
    std::array<std::vector<ReplayFieldOp>, kChunkKindCount> ops;
};
