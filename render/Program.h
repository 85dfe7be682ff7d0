#pragma once
// ProgramCache: the ARB vertex and fragment programs of the renderer, compiled once per file.
//
// Every programmable draw goes through ARB programs read as text from files under "Shader/".
// The cache loads and compiles a file once per target (one map per target, keyed by the exact
// file name), keeps the program objects for the whole run and binds program pairs, skipping the
// binds that would change nothing. One file may hold both programs of a pair: the vertex program
// is the text from "!!ARBvp1.0" to the next "END", the fragment program the text from
// "!!ARBfp1.0" to the next "END", so a material's ".vfp" file serves both targets.
//
//     ProgramCache cache(&device);
//     ShaderProgram* vp = cache.Load(ProgramCache::kVertexTarget, "Shader/UI_DT.vfp");
//     ShaderProgram* fp = cache.Load(ProgramCache::kFragmentTarget, "Shader/UI_DT.vfp");
//     if (vp && fp) cache.Bind(ProgramPair{vp, fp});
//
// A pair that cannot be loaded whole stands on "Shader/Flat.vfp" (LoadPair); that file is loaded
// the first time a pair is asked for, at start-up, and its absence is fatal then. A pair bound
// for a fogged drawable (render/Fog.h) is bound in its fogged form, compiled from the same file
// the first time it is asked for. Main thread only, with the GL context current; destroy the
// cache while the context still exists.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

class GlDevice;

// One compiled program, owned by the cache.
struct ShaderProgram {
    std::string fileName;  // the name it was loaded under
    std::uint32_t id = 0;  // GL program object
    ShaderProgram* fogged = nullptr;  // its fogged form once made (itself when that failed)
};

// The two programs a draw uses. A small record owned by whoever asked for it; the programs
// belong to the cache. LoadPair never hands out a pair with a null program.
struct ProgramPair {
    ShaderProgram* vertex = nullptr;
    ShaderProgram* fragment = nullptr;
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

    // The program of fileName for target (kVertexTarget, anything else counts as fragment):
    // the cached one, or the file read and compiled now. Null when the file is missing or does
    // not compile (logged); a failed name is not remembered, so a later request tries again.
    ShaderProgram* Load(unsigned target, const char* fileName);
    // Makes the pair current; a program already bound through the cache is not bound again.
    // The first bind switches both program targets on. A pair with a null program is refused.
    // With fog, each program's fogged form is bound (the plain one when it does not compile).
    void Bind(const ProgramPair& pair, bool fog = false);
    // The fogged form of a program of this cache, compiled on first use; program itself when the
    // fogged text is refused (logged once).
    ShaderProgram* GetFoggedProgram(unsigned target, ShaderProgram& program);
    // A new pair of vertexFile and fragmentFile; when either fails, both programs of
    // "Shader/Flat.vfp". Throws Error when the flat program itself cannot be loaded.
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

    std::uint32_t GetBoundVertexId() const { return boundVertexId; }
    std::uint32_t GetBoundFragmentId() const { return boundFragmentId; }
    std::size_t GetProgramCount(unsigned target) const { return MapFor(target).size(); }

private:
    using ProgramMap = std::map<std::string, std::unique_ptr<ShaderProgram>, std::less<>>;

    ProgramMap& MapFor(unsigned target) { return target == kVertexTarget ? vertexPrograms : fragmentPrograms; }
    const ProgramMap& MapFor(unsigned target) const { return target == kVertexTarget ? vertexPrograms : fragmentPrograms; }
    // Compiles program text for target and keeps it under key; null (logged with fileName) when
    // the driver refuses it.
    ShaderProgram* Compile(unsigned target, const std::string& key, const char* fileName, std::string_view program);

    GlDevice* device;
    std::uint32_t boundVertexId = 0;    // last bound through the cache, 0 = unknown
    std::uint32_t boundFragmentId = 0;
    bool targetsEnabled = false;        // GL_VERTEX_PROGRAM_ARB and GL_FRAGMENT_PROGRAM_ARB are on
    ProgramMap vertexPrograms;
    ProgramMap fragmentPrograms;
    ProgramPair flatPair;               // both null until loaded
};
