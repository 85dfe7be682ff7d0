#pragma once
// ProgramCache: the ARB vertex and fragment programs of the renderer, compiled at their first draw.
//
// Every programmable draw goes through ARB programs read as text from files under "Shader/".
// The cache keeps one program per file and target (one map per target, keyed by the exact file
// name) and binds program pairs, skipping the binds that would change nothing. One file may hold
// both programs of a pair: the vertex program is the text from "!!ARBvp1.0" to the next "END",
// the fragment program the text from "!!ARBfp1.0" to the next "END", so a material's ".vfp" file
// serves both targets.
//
//     ProgramCache cache(&device);
//     std::unique_ptr<ProgramPair> pair(cache.LoadPair("Shader/UI_DT.vfp", "Shader/UI_DT.vfp"));
//     cache.Bind(*pair);                       // compiled here, the first time it is drawn with
//     ...
//     pair.reset();                            // a scene switch sweeps the materials, then
//     cache.ReleaseUnusedPrograms();           // frees what no pair holds any more
//
// A material names its programs when it loads, but many are never drawn (a garage loads every
// part's material, a course its far-away props): the driver's copy of a program costs memory
// and start-up time, so a pair's programs are compiled when the pair is first bound, and the
// programs no pair holds are freed at each scene switch (compiled again should they be drawn
// once more). Load compiles at once, for whoever wants the driver's answer now.
//
// Files often repeat one another's programs (a material's variants share their vertex program, the
// interface's and the flat fragment programs are the same text under several names): programs of
// one target with the same text, comments and spacing aside, share one GL program, compiled once
// and deleted with its last user. The driver keeps a program's translation and its rasteriser
// code for every pipeline state it is drawn with, so each copy would cost that again. Only
// environment parameters are set, never a program's local ones, so sharing changes nothing that
// is drawn.
//
// A pair that cannot be loaded whole, or whose program the driver refuses at its first draw,
// stands on "Shader/Flat.vfp"; that file is loaded the first time a pair is asked for, at
// start-up, and its absence is fatal then. A pair bound for a fogged drawable (render/Fog.h) is
// bound in its fogged form, compiled from the same file the first time it is asked for. Main
// thread only, with the GL context current; destroy the cache while the context still exists.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

class GlDevice;

// One program of a file, owned by the cache.
struct ShaderProgram {
    std::string fileName;  // the name it was loaded under
    std::uint32_t id = 0;  // GL program object, maybe shared with programs of the same text; 0 while
                           // not compiled (before its first draw, or freed)
    ShaderProgram* fogged = nullptr;  // its fogged form once made (itself when that failed)
    bool foggedForm = false;  // this is the fogged form of fileName's program
    bool refused = false;     // the driver refused its text: it is not compiled again
    int pairUses = 0;         // pairs of LoadPair (and their copies) that hold it
};

// The two programs a draw uses. A small record owned by whoever asked for it; the programs
// belong to the cache. LoadPair never hands out a pair with a null program. A pair made by
// LoadPair, and every copy of it, counts as a use of its programs while the cache lives; a pair
// put together by hand counts nothing (its programs may be freed by ReleaseUnusedPrograms and
// are then compiled again when it is bound).
struct ProgramPair {
    ProgramPair() = default;
    ProgramPair(ShaderProgram* vertex, ShaderProgram* fragment) : vertex(vertex), fragment(fragment) {}
    ProgramPair(const ProgramPair& other);
    ProgramPair& operator=(const ProgramPair& other);
    ~ProgramPair();

    ShaderProgram* vertex = nullptr;
    ShaderProgram* fragment = nullptr;

private:
    friend class ProgramCache;
    void Hold(std::weak_ptr<void> life);
    void Drop();
    std::weak_ptr<void> cacheLife;  // set on a counted pair: the programs it counts in still exist
};

class ProgramCache {
public:
    // The GL targets, as GL_VERTEX_PROGRAM_ARB and GL_FRAGMENT_PROGRAM_ARB.
    static constexpr unsigned kVertexTarget = 0x8620;
    static constexpr unsigned kFragmentTarget = 0x8804;
    // The program every failed pair falls back to.
    static constexpr const char* kFlatProgramFile = "Shader/Flat.vfp";
    // Characters of program text quoted after a compile error.
    static constexpr std::size_t kErrorExcerptLength = 127;

    // device (may be null) receives the count of program changes in its frame statistics.
    explicit ProgramCache(GlDevice* device = nullptr);
    ~ProgramCache();
    ProgramCache(const ProgramCache&) = delete;
    ProgramCache& operator=(const ProgramCache&) = delete;

    // The compiled program of fileName for target (kVertexTarget, anything else counts as
    // fragment): the cached one (compiled now if it was not yet), or the file read and compiled
    // now. Null when the file is missing or does not compile (logged); a failed name is not
    // remembered, so a later request tries again.
    ShaderProgram* Load(unsigned target, const char* fileName);
    // Makes the pair current, compiling a program not yet compiled; a program already bound
    // through the cache is not bound again. The first bind switches both program targets on. A
    // pair with a null program is refused; one with a program the driver refuses binds the flat
    // pair. With fog, each program's fogged form is bound (the plain one when it does not compile).
    void Bind(const ProgramPair& pair, bool fog = false);
    // The fogged form of a program of this cache, compiled on first use; program itself when the
    // fogged text is refused (logged once).
    ShaderProgram* GetFoggedProgram(unsigned target, ShaderProgram& program);
    // A new pair of vertexFile and fragmentFile, compiled when first bound; when either file is
    // missing, both programs of "Shader/Flat.vfp". Throws Error when the flat program itself
    // cannot be loaded.
    ProgramPair* LoadPair(const char* vertexFile, const char* fragmentFile);
    // Loads the flat fallback pair now; throws Error when it cannot be loaded.
    void LoadFlatPair();

    // The program text of target inside a file's text: from its header through the next "END",
    // or an empty view at the start of text when either is missing.
    static std::string_view FindProgramText(unsigned target, const char* text);

    // Forgets what is bound and switches both program targets off (shader programs turned off).
    void Unbind();
    // Deletes every program from GL and empties the maps (also done by the destructor).
    void Clear();
    // Deletes from GL the compiled programs no pair of LoadPair holds (with their fogged forms),
    // but the flat pair; they stay known and compile again when bound. Returns how many went.
    std::size_t ReleaseUnusedPrograms();
    // Programs of target compiled now (programs sharing one GL program count once each).
    std::size_t GetCompiledCount(unsigned target) const;
    // GL programs of target the driver holds now.
    std::size_t GetDriverProgramCount(unsigned target) const { return CompiledFor(target).size(); }

    std::uint32_t GetBoundVertexId() const { return boundVertexId; }
    std::uint32_t GetBoundFragmentId() const { return boundFragmentId; }
    std::size_t GetProgramCount(unsigned target) const { return MapFor(target).size(); }

private:
    using ProgramMap = std::map<std::string, std::unique_ptr<ShaderProgram>, std::less<>>;
    // A GL program and the programs of the cache that use it.
    struct CompiledText {
        std::uint32_t id = 0;
        int users = 0;
    };
    using CompiledMap = std::map<std::string, CompiledText, std::less<>>;  // by text without comments

    ProgramMap& MapFor(unsigned target) { return target == kVertexTarget ? vertexPrograms : fragmentPrograms; }
    const ProgramMap& MapFor(unsigned target) const { return target == kVertexTarget ? vertexPrograms : fragmentPrograms; }
    CompiledMap& CompiledFor(unsigned target) { return target == kVertexTarget ? vertexTexts : fragmentTexts; }
    const CompiledMap& CompiledFor(unsigned target) const { return target == kVertexTarget ? vertexTexts : fragmentTexts; }
    // The program known under fileName (or made now, not compiled, when its file can be read);
    // null when the file cannot be read (logged).
    ShaderProgram* Declare(unsigned target, const char* fileName);
    // Compiles program when it is not compiled yet, from its file's text; false (logged once)
    // when the file or the driver refuses it.
    bool Ready(unsigned target, ShaderProgram& program);
    // Compiles text into program.id, or gives it the GL program already made from the same text;
    // false (logged with the program's file) when the driver refuses it.
    bool Compile(unsigned target, ShaderProgram& program, std::string_view text);
    // Drops the program's use of its GL program, deleting that with its last user.
    void DeleteProgram(unsigned target, ShaderProgram& program);

    GlDevice* device;
    std::uint32_t boundVertexId = 0;    // last bound through the cache, 0 = unknown
    std::uint32_t boundFragmentId = 0;
    bool targetsEnabled = false;        // GL_VERTEX_PROGRAM_ARB and GL_FRAGMENT_PROGRAM_ARB are on
    ProgramMap vertexPrograms;
    ProgramMap fragmentPrograms;
    CompiledMap vertexTexts;            // the GL programs of each target by their text
    CompiledMap fragmentTexts;
    ProgramPair flatPair;               // both null until loaded
    // Lives as long as the programs in the maps: counted pairs touch them only while it does.
    std::shared_ptr<void> life;
};
