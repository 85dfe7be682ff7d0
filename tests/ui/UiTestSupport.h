#pragma once
// What the widget toolkit's tests, fuzz target and benchmarks share: a GL table that records the
// calls the widgets make (or only swallows them) where there is no context, and a small stand-in
// for the scene manager's side of the widget hooks (definitions by id, the window and animation
// managers, the virtual screen, the actions that reach "the scene").
//
//     GlRecorder gl;                       // records until it goes out of scope
//     widget.Draw();
//     EXPECT_EQ(gl.Count("Begin"), 3);
//
//     UiHooks hooks;                       // installed while it lives
//     hooks.Load("style\n    id label\n    font big\n");
//     EXPECT_NE(hooks.GetById("style", "label"), nullptr);

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/ResourceManager.h"
#include "device/InputEvent.h"
#include "platform/Gl.h"
#include "render/AnimationManager.h"
#include "render/Font.h"
#include "ui/UiContext.h"
#include "ui/Widget.h"
#include "ui/WindowManager.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace ui_test {

// One recorded GL call: its name (the table's member name) and its numeric arguments.
struct GlCall {
    const char* name;
    std::vector<float> args;
};

// Fills the GL table with functions that record the calls of the widgets, the fonts and the
// textures (Record), or only count them (Count: nothing reaches GL), or count them on their way
// to the real driver (Forward); the table is restored when it goes. Without a driver
// GenTextures hands out names from 1, GetFloatv gives identity matrices, GetError GL_NO_ERROR.
// A recorded glDrawArrays of quads from client arrays (the interface's quad batch) is followed
// by the calls that draw the same quads one by one (Color4f, Begin, TexCoord2f and Vertex2f,
// End), so Primitives() sees every quad whichever way it was drawn.
class GlRecorder {
public:
    enum class Mode { Record, Count, Forward };

    explicit GlRecorder(Mode mode = Mode::Record) : saved(gl), mode(mode)
    {
        Current() = this;
        Install<&GlEntryPoints::Begin>("Begin");
        Install<&GlEntryPoints::End>("End");
        Install<&GlEntryPoints::Vertex2f>("Vertex2f");
        Install<&GlEntryPoints::Vertex3f>("Vertex3f");
        Install<&GlEntryPoints::TexCoord2f>("TexCoord2f");
        Install<&GlEntryPoints::Color4f>("Color4f");
        Install<&GlEntryPoints::PushMatrix>("PushMatrix");
        Install<&GlEntryPoints::PopMatrix>("PopMatrix");
        Install<&GlEntryPoints::Translatef>("Translatef");
        Install<&GlEntryPoints::Rotatef>("Rotatef");
        Install<&GlEntryPoints::BindTexture>("BindTexture");
        Install<&GlEntryPoints::Enable>("Enable");
        Install<&GlEntryPoints::Disable>("Disable");
        Install<&GlEntryPoints::TexEnvi>("TexEnvi");
        Install<&GlEntryPoints::MatrixMode>("MatrixMode");
        Install<&GlEntryPoints::LoadMatrixf>("LoadMatrixf");
        Install<&GlEntryPoints::LoadIdentity>("LoadIdentity");
        Install<&GlEntryPoints::Scissor>("Scissor");
        Install<&GlEntryPoints::BlendFunc>("BlendFunc");
        Install<&GlEntryPoints::PushAttrib>("PushAttrib");
        Install<&GlEntryPoints::PopAttrib>("PopAttrib");
        Install<&GlEntryPoints::LineWidth>("LineWidth");
        Install<&GlEntryPoints::TexParameteri>("TexParameteri");
        Install<&GlEntryPoints::TexParameterf>("TexParameterf");
        Install<&GlEntryPoints::TexImage2D>("TexImage2D");
        Install<&GlEntryPoints::TexSubImage2D>("TexSubImage2D");
        Install<&GlEntryPoints::PixelStorei>("PixelStorei");
        Install<&GlEntryPoints::DeleteTextures>("DeleteTextures");
        Install<&GlEntryPoints::ActiveTextureARB>("ActiveTextureARB");
        Install<&GlEntryPoints::ProgramEnvParameter4fARB>("ProgramEnvParameter4fARB");
        Install<&GlEntryPoints::BindProgramARB>("BindProgramARB");
        Install<&GlEntryPoints::GetFloatv>("GetFloatv");
        Install<&GlEntryPoints::EnableClientState>("EnableClientState", &OnClientState<true>);
        Install<&GlEntryPoints::DisableClientState>("DisableClientState", &OnClientState<false>);
        Install<&GlEntryPoints::VertexPointer>("VertexPointer", &OnVertexPointer);
        Install<&GlEntryPoints::ColorPointer>("ColorPointer", &OnColorPointer);
        Install<&GlEntryPoints::TexCoordPointer>("TexCoordPointer", &OnTexCoordPointer);
        Install<&GlEntryPoints::ClientActiveTextureARB>("ClientActiveTextureARB");
        if (mode != Mode::Forward || gl.BindBufferARB)
            Install<&GlEntryPoints::BindBufferARB>("BindBufferARB");
        Install<&GlEntryPoints::DrawArrays>("DrawArrays", &OnDrawArrays);
        if (mode != Mode::Forward) {
            gl.GenTextures = &GenTextures;
            gl.GetFloatv = &GetFloatv;
            gl.GetIntegerv = &GetIntegerv;
            gl.GetError = &GetError;
        }
    }
    ~GlRecorder()
    {
        gl = saved;
        Current() = nullptr;
    }
    GlRecorder(const GlRecorder&) = delete;
    GlRecorder& operator=(const GlRecorder&) = delete;

    // Calls made through the watched entries since construction (or ResetCount), in any mode.
    std::uint64_t CallCount() const { return callCount; }
    // The same for one entry by its name ("BindTexture"), in any mode.
    std::uint64_t CallCountOf(const char* name) const
    {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (std::strcmp(names[i], name) == 0)
                return entryCounts[i];
        }
        return 0;
    }
    void ResetCount()
    {
        callCount = 0;
        entryCounts.assign(entryCounts.size(), 0);
    }
    const std::vector<GlCall>& Calls() const { return calls; }
    void Clear() { calls.clear(); }
    int Count(const char* name) const
    {
        int count = 0;
        for (const GlCall& call : calls)
            count += std::strcmp(call.name, name) == 0;
        return count;
    }
    // The calls of one name, in order.
    std::vector<GlCall> Of(const char* name) const
    {
        std::vector<GlCall> found;
        for (const GlCall& call : calls) {
            if (std::strcmp(call.name, name) == 0)
                found.push_back(call);
        }
        return found;
    }
    // The primitives drawn: for each Begin, its mode and the vertices up to its End.
    struct Primitive {
        int mode = 0;
        std::vector<float> xy;       // x, y of each vertex
        std::vector<float> color;    // the colour current at the first vertex
        std::vector<float> uv;       // the texture coordinates current at each vertex
    };
    std::vector<Primitive> Primitives() const
    {
        std::vector<Primitive> primitives;
        std::vector<float> color{1, 1, 1, 1};
        std::vector<float> uv{0, 0};
        Primitive* open = nullptr;
        for (const GlCall& call : calls) {
            if (std::strcmp(call.name, "Color4f") == 0) {
                color = call.args;
            } else if (std::strcmp(call.name, "TexCoord2f") == 0) {
                uv = call.args;
            } else if (std::strcmp(call.name, "Begin") == 0) {
                primitives.push_back(Primitive{static_cast<int>(call.args[0]), {}, color, {}});
                open = &primitives.back();
            } else if (std::strcmp(call.name, "End") == 0) {
                open = nullptr;
            } else if (open && (std::strcmp(call.name, "Vertex2f") == 0 || std::strcmp(call.name, "Vertex3f") == 0)) {
                if (open->xy.empty())
                    open->color = color;
                open->xy.push_back(call.args[0]);
                open->xy.push_back(call.args[1]);
                open->uv.insert(open->uv.end(), uv.begin(), uv.end());
            }
        }
        return primitives;
    }

private:
    template <auto Member>
    struct Hook;

    template <class R, class... Args, R (*GlEntryPoints::*Member)(Args...)>
    struct Hook<Member> {
        static inline const char* name = nullptr;
        static inline std::size_t index = 0;
        static inline R (*original)(Args...) = nullptr;
        static inline void (*observe)(GlRecorder&, Args...) = nullptr;  // after recording
        static R Call(Args... args)
        {
            GlRecorder* recorder = Current();
            if (recorder) {
                ++recorder->callCount;
                ++recorder->entryCounts[index];
                if (recorder->mode == Mode::Record) {
                    GlCall call{name, {}};
                    (AddArgument(call.args, args), ...);
                    recorder->calls.push_back(std::move(call));
                    if (observe)
                        observe(*recorder, args...);
                }
            }
            if (recorder && recorder->mode == Mode::Forward)
                return original(args...);
            if constexpr (!std::is_void_v<R>)
                return R{};
        }
    };

    template <class T>
    static void AddArgument(std::vector<float>& args, T value)
    {
        if constexpr (std::is_arithmetic_v<T>)
            args.push_back(static_cast<float>(value));
    }

    template <auto Member>
    void Install(const char* name, decltype(Hook<Member>::observe) observe = nullptr)
    {
        Hook<Member>::observe = observe;
        Hook<Member>::name = name;
        Hook<Member>::index = names.size();
        names.push_back(name);
        entryCounts.push_back(0);
        Hook<Member>::original = gl.*Member;
        gl.*Member = &Hook<Member>::Call;
    }

    // The client arrays as the recorded calls set them.
    struct ClientArray {
        bool enabled = false;
        GLint size = 0;
        GLsizei stride = 0;
        const float* pointer = nullptr;  // only float arrays are followed
    };
    ClientArray vertexArray, colorArray, texCoordArray;

    ClientArray* ArrayOf(GLenum kind)
    {
        switch (kind) {
        case GL_VERTEX_ARRAY:
            return &vertexArray;
        case GL_COLOR_ARRAY:
            return &colorArray;
        case GL_TEXTURE_COORD_ARRAY:
            return &texCoordArray;
        default:
            return nullptr;
        }
    }
    template <bool On>
    static void OnClientState(GlRecorder& recorder, GLenum kind)
    {
        if (ClientArray* array = recorder.ArrayOf(kind))
            array->enabled = On;
    }
    static void SetPointer(ClientArray& array, GLint size, GLenum type, GLsizei stride, const void* pointer)
    {
        array.size = size;
        array.stride = stride ? stride : static_cast<GLsizei>(size * sizeof(float));
        array.pointer = type == GL_FLOAT ? static_cast<const float*>(pointer) : nullptr;
    }
    static void OnVertexPointer(GlRecorder& recorder, GLint size, GLenum type, GLsizei stride, const void* pointer)
    {
        SetPointer(recorder.vertexArray, size, type, stride, pointer);
    }
    static void OnColorPointer(GlRecorder& recorder, GLint size, GLenum type, GLsizei stride, const void* pointer)
    {
        SetPointer(recorder.colorArray, size, type, stride, pointer);
    }
    static void OnTexCoordPointer(GlRecorder& recorder, GLint size, GLenum type, GLsizei stride, const void* pointer)
    {
        SetPointer(recorder.texCoordArray, size, type, stride, pointer);
    }
    static const float* Element(const ClientArray& array, GLint index)
    {
        return reinterpret_cast<const float*>(reinterpret_cast<const char*>(array.pointer) +
                                              static_cast<std::ptrdiff_t>(index) * array.stride);
    }
    // Quads from client arrays, one by one as glBegin drawing would give them.
    static void OnDrawArrays(GlRecorder& recorder, GLenum mode, GLint first, GLsizei count)
    {
        if (mode != GL_QUADS || !recorder.vertexArray.enabled || !recorder.vertexArray.pointer)
            return;
        const bool colors = recorder.colorArray.enabled && recorder.colorArray.pointer;
        const bool texCoords = recorder.texCoordArray.enabled && recorder.texCoordArray.pointer;
        for (GLint quad = first; quad + 4 <= first + count; quad += 4) {
            if (colors) {
                const float* c = Element(recorder.colorArray, quad);
                recorder.calls.push_back(GlCall{"Color4f", {c[0], c[1], c[2], c[3]}});
            }
            recorder.calls.push_back(GlCall{"Begin", {static_cast<float>(GL_QUADS)}});
            for (GLint i = quad; i < quad + 4; ++i) {
                if (colors && i > quad) {
                    const float* c = Element(recorder.colorArray, i);
                    const float* c0 = Element(recorder.colorArray, quad);
                    if (c[0] != c0[0] || c[1] != c0[1] || c[2] != c0[2] || c[3] != c0[3])
                        recorder.calls.push_back(GlCall{"Color4f", {c[0], c[1], c[2], c[3]}});
                }
                if (texCoords) {
                    const float* t = Element(recorder.texCoordArray, i);
                    recorder.calls.push_back(GlCall{"TexCoord2f", {t[0], t[1]}});
                }
                const float* v = Element(recorder.vertexArray, i);
                recorder.calls.push_back(GlCall{"Vertex2f", {v[0], v[1]}});
            }
            recorder.calls.push_back(GlCall{"End", {}});
        }
    }

    static void GenTextures(GLsizei n, GLuint* names)
    {
        static GLuint next = 1;
        for (GLsizei i = 0; i < n; ++i)
            names[i] = next++;
    }
    static void GetFloatv(GLenum, GLfloat* values)
    {
        static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        std::memcpy(values, kIdentity, sizeof(kIdentity));
    }
    static void GetIntegerv(GLenum, GLint* values) { values[0] = 0; }
    static GLenum GetError() { return GL_NO_ERROR; }

    static GlRecorder*& Current()
    {
        static GlRecorder* current = nullptr;
        return current;
    }

    GlEntryPoints saved;
    Mode mode;
    std::uint64_t callCount = 0;
    std::vector<const char*> names;          // of the watched entries, in installation order
    std::vector<std::uint64_t> entryCounts;  // calls per watched entry
    std::vector<GlCall> calls;
};

// A mouse event at (x, y) in UI units: a press has click count 1, a move no button.
inline InputEvent Mouse(InputEvent::Type type, float x, float y, int button = InputEvent::kLeft)
{
    InputEvent event;
    event.type = type;
    event.x = x;
    event.y = y;
    event.button = type == InputEvent::kMove || type == InputEvent::kWheel ? InputEvent::kNoButton : button;
    event.clickCount = type == InputEvent::kButtonDown ? 1 : 0;
    return event;
}

// The toolkit's runtime for widgets under test, with the scene's side of it (WidgetHost)
// answered by the test: installed as the current context while it lives.
class UiHooks : public WidgetHost {
public:
    UiHooks() { context.BuildIdRegistry(root.get()); }
    ~UiHooks() override = default;
    UiHooks(const UiHooks&) = delete;
    UiHooks& operator=(const UiHooks&) = delete;

    // Parses text as the UI definition; its top-level nodes (or, with container, the children of
    // that top-level node) with an "id" are found by GetById.
    DataNode* Load(std::string_view text, const char* container = nullptr)
    {
        root = std::make_unique<DataNode>("ui");
        root->ParseBuffer(text.data(), text.size());
        DataNode* indexed = container ? root->FindChild(container) : root.get();
        DataNode empty("ui");
        context.BuildIdRegistry(indexed ? indexed : &empty);
        return root.get();
    }
    DataNode* Root() const { return root.get(); }
    // The virtual screen; none until set (as between scenes).
    void SetScreen(int width, int height)
    {
        screenWidth = width;
        screenHeight = height;
    }

    UiContext& Context() { return context; }
    DataNode* GetById(const char* kind, const char* id) { return context.GetById(kind, id); }
    void AddUpdatedWidget(Widget* widget) { context.AddUpdatedWidget(widget); }
    void AddTimedEvent(Widget* widget, std::int32_t delayMs, DataNode* action)
    {
        context.AddTimedEvent(widget, delayMs, action);
    }
    // Lets elapsedMs pass: each event whose delay falls below 0 delivers its action's children to
    // its widget, as the scene manager does.
    void RunTimedEvents(std::int32_t elapsedMs) { context.RunTimedEvents(static_cast<std::uint32_t>(elapsedMs)); }
    void SetTabNavigation(bool on) { context.SetTabNavigation(on); }
    WindowManager* GetWindowManager() { return context.GetWindowManager(); }
    AnimationManager* GetAnimationManager() { return context.GetAnimationManager(); }

    bool DispatchAction(Widget* source, DataNode* action) override
    {
        std::string text = action ? action->NameString() : std::string();
        if (action && action->FirstChild())
            text += " " + action->FirstChild()->NameString();
        actions.push_back(text);
        sources.push_back(source);
        return sceneHandles;
    }
    bool GetVirtualScreen(int& left, int& top, int& right, int& bottom) override
    {
        if (screenWidth <= 0)
            return false;
        left = 0;
        bottom = 0;
        right = screenWidth;
        top = screenHeight;
        return true;
    }
    DataNode* GetTooltipDefinition() override { return tooltipDefinition; }

    std::vector<std::string> actions;     // "name firstChild" of each action that reached the scene
    std::vector<Widget*> sources;
    bool sceneHandles = true;
    DataNode* tooltipDefinition = nullptr;   // the scene's "tooltip" node

private:
    std::unique_ptr<DataNode> root = std::make_unique<DataNode>("ui");
    int screenWidth = 0;
    int screenHeight = 0;
    // Last: its windows go while the rest still answers for them.
    UiContext context{this};

public:
    // The widgets updated each frame and the pending timed events, as the context keeps them.
    const std::vector<Widget*>& updated = context.GetUpdatedWidgets();
    const std::vector<UiContext::TimedEvent>& events = context.GetTimedEvents();
};

// A resource directory "<folder>/Resource" with the game's font faces (linked from the system's
// font packages, as the build installs them) and a "font" entry, made the resource manager's
// prefix and the data root, with the fonts opened; everything is taken down when it goes.
class FontResources {
public:
    static constexpr const char* kFonts = R"(
default
    file Font/DejaVuSans.ttf
    size 14
default_small
    file Font/DejaVuSans.ttf
    size 11
attribute_small
    file Font/DejaVuSans.ttf
    size 11
)";

    explicit FontResources(const std::string& folder, const char* fonts = kFonts)
    {
        namespace fs = std::filesystem;
        const fs::path root = fs::path(folder) / "Resource";
        fs::create_directories(root / "Font");
        fs::create_directories(root / "Data");
        Link("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", root / "Font/DejaVuSans.ttf");
        Link("/usr/share/fonts/truetype/nanum/NanumGothic.ttf", root / "Font/h2gtre.ttf");
        std::ofstream(root / "Data/font.g", std::ios::trunc) << fonts;
        // Fonts an earlier test asked for by name were registered empty; they go first.
        ShutdownFonts();
        CreateResourceManager(root.c_str());
        CreateDataRoot((root / "Data").c_str());
        opened = InitFonts();
    }
    ~FontResources()
    {
        ShutdownFonts();
        DestroyDataRoot();
        DestroyResourceManager();
    }
    FontResources(const FontResources&) = delete;
    FontResources& operator=(const FontResources&) = delete;

    bool opened = false;

private:
    static void Link(const std::filesystem::path& from, const std::filesystem::path& to)
    {
        std::error_code error;
        if (!std::filesystem::exists(to, error))
            std::filesystem::create_symlink(from, to, error);
    }
};

}  // namespace ui_test
