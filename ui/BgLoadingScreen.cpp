/*
 * Shows a loading picture, tip lines and a progress bar from a second thread while the main thread
 * is busy loading a scene. BeginLoading fills a record, copies it under the lock, parks the
 * window's context and wakes the loader thread, which draws frames through a shared context until
 * EndLoading clears the loading flag. The loader then reports the measured time and signals done,
 * and only after that wait does the main thread take the window back. That time is blended into a
 * stored expectation per transition, which sets the pace of the bar next time. BeginLoading and
 * EndLoading belong on the thread that owns the window's context.
 */
#include "ui/BgLoadingScreen.h"

#include "core/Clock.h"
#include "core/ConfigValue.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/Log.h"
#include "core/MappedFile.h"
#include "core/OptionCatalogue.h"
#include "core/Random.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "core/Thread.h"
#include "platform/Gl.h"
#include "platform/Window.h"
#include "render/Image.h"
#include "render/RenderDevice.h"
#include "render/TextRasterizer.h"
#include "render/Texture.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>

namespace {

// How many times each transition was started in this run (main thread only).
std::map<std::string, int>& TransitionCounts()
{
    static std::map<std::string, int> counts;
    return counts;
}

constexpr const char* kTextFont = "Font/2002.ttf";
constexpr int kLongestLine = 255;

// The background picture into a texture of the current context; 0 when it cannot be read.
unsigned LoadPicture(const char* path)
{
    ResourceManager* resources = GetResourceManager();
    MappedView* view = resources ? resources->OpenMapped(path) : nullptr;
    if (!view) {
        LogError("Fail to get image file[%s]", path);
        return 0;
    }
    unsigned name = 0;
    ImageInfo info;
    info.SetDefaults();
    // Only a plain 2D picture in one of two formats is accepted, since the upload below handles
    // nothing else. Every other outcome leaves name at 0, and the mapped view is released on both
    // paths.
    if (!info.ParseTex(view->data, view->size) || info.faces != 1 || info.depth != 1 ||
        (info.format != IF_RGBA && info.format != IF_RGB)) {
        LogError("Fail to get image file[%s]", path);
    } else {
        GLuint made = 0;
        gl.GenTextures(1, &made);
        name = made;
        gl.BindTexture(GL_TEXTURE_2D, name);
        // Only level 0 is uploaded, so the minifying filter must not be a mipmap one: GL's default
        // filter would leave the texture incomplete.
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Rows of three-byte pixels need not end on a multiple of four. A row 5 pixels wide takes
        // 15 bytes, and with GL's default alignment of 4 each following row would be read one byte
        // too late.
        gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const bool rgba = info.format == IF_RGBA;
        gl.TexImage2D(GL_TEXTURE_2D, 0, rgba ? GL_RGBA8 : GL_RGB8, info.width, info.height, 0,
                      rgba ? GL_BGRA : GL_BGR, GL_UNSIGNED_BYTE, info.data);
        gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
    resources->ReleaseMapped(view);
    return name;
}

}  // namespace

// ---- LoadingQuad ----

void LoadingQuad::Draw() const
{
    // Zero alpha marks a quad as unused, which lets the screen's loop run over slots that were
    // never filled.
    if (color[3] <= 0.0f)
        return;
    if (texture)
        gl.BindTexture(GL_TEXTURE_2D, texture);
    gl.Color4f(color[0], color[1], color[2], color[3]);
    gl.Begin(GL_QUADS);
    gl.TexCoord2f(uMin, vMin);
    gl.Vertex2f(left, bottom);
    gl.TexCoord2f(uMax, vMin);
    gl.Vertex2f(right, bottom);
    gl.TexCoord2f(uMax, vMax);
    gl.Vertex2f(right, top);
    gl.TexCoord2f(uMin, vMax);
    gl.Vertex2f(left, top);
    gl.End();
}

// ---- LoadingScreen ----

LoadingScreen::LoadingScreen(const LoadingRecord& record, float screenWidth, float screenHeight, bool gl)
    : width(screenWidth), height(screenHeight), withGl(gl)
{
    // The constructor's bool parameter gl hides the global GL table here, so GL calls have to stay
    // in helpers such as LoadPicture. Positions are fractions of the screen size with the origin
    // at the bottom left. Slot 0 is the picture, 1 the warning, 2 to 4 the tips, 41 the bar's
    // frame and 42 the bar.
    const float w = width;
    const float h = height;
    LoadingQuad& picture = quads[0];
    picture.color[3] = 1.0f;
    picture.left = 0.0f;
    picture.bottom = 0.0f;
    picture.right = w;
    picture.top = h;
    if (withGl) {
        char path[64];
        std::snprintf(path, sizeof path, "Interface/LoadingIMG/0%d.tex", std::clamp(record.picture, 0, 2));
        picture.texture = LoadPicture(path);
    }
    if (withGl) {
        // One rasterizer per text size: opening the faces costs more than rendering a line.
        TextRasterizer warningRaster(kTextFont, static_cast<int>(0.025f * h), 1);
        SetText(warningRaster, 1, record.warning, 1, 0.75f * w, 0.92f * h);
        TextRasterizer tipRaster(kTextFont, static_cast<int>(0.02f * h), 0);
        // The first tip line is the highest. With a height of 768 the three bottoms lie at about
        // 138, 111 and 84.
        for (int k = 0; k < 3; ++k)
            SetText(tipRaster, 2 + k, record.tips[k], 0, 0.29f * w, (0.11f + 0.035f * static_cast<float>(2 - k)) * h);
    }
    // Black is set in the colour channels only; alpha stays as SetText left it, so a tip that
    // could not be rendered remains hidden.
    for (int k = 0; k < 3; ++k)
        quads[2 + k].color[0] = quads[2 + k].color[1] = quads[2 + k].color[2] = 0.0f;
    // The border scales with the height but never drops below one unit: 768 gives about 2.3, and
    // anything under about 333 gives 1.
    const float b = std::max(1.0f, 0.003f * h);
    LoadingQuad& frame = quads[41];
    frame.color[0] = frame.color[1] = frame.color[2] = 0.0f;
    frame.color[3] = 1.0f;
    frame.left = 0.05f * w - b;
    frame.bottom = 0.02f * h - b;
    frame.right = 0.95f * w + b;
    frame.top = 0.028f * h + b;
    LoadingQuad& bar = quads[42];
    bar.color[3] = 1.0f;
    bar.left = 0.05f * w;
    bar.bottom = 0.02f * h;
    bar.top = 0.028f * h;
    SetProgress(0.0f);
}

// Must run with the context current in which the screen was made, or one sharing its textures. A
// text quad holds a reference to a Texture object and its texture field merely repeats that
// object's GL name, so it is released and not deleted by name; the picture has just a raw name,
// which is deleted here.
LoadingScreen::~LoadingScreen()
{
    if (!withGl)
        return;
    for (LoadingQuad& quad : quads) {
        if (quad.textureObject) {
            quad.textureObject->Release();
            quad.textureObject = nullptr;
            quad.texture = 0;
        } else if (quad.texture) {
            GLuint name = quad.texture;
            gl.DeleteTextures(1, &name);
            quad.texture = 0;
        }
    }
}

void LoadingScreen::SetText(TextRasterizer& raster, int index, const std::u16string& text, int border, float centerX,
                            float bottom)
{
    LoadingQuad& quad = quads[index];
    // Hidden first, so that each early return below leaves a quad that Draw skips.
    quad.color[3] = 0.0f;
    if (text.empty() || !raster.HasFace())
        return;
    raster.Render(text.c_str(), border);
    Texture* texture = raster.GetTexture();
    if (!texture)
        return;
    quad.textureObject = texture;   // the rasterizer's reference, now the quad's
    quad.texture = texture->GetGlName();
    quad.color[3] = 1.0f;
    quad.uMin = raster.uMin;
    quad.vMin = raster.vMin;
    quad.uMax = raster.uMax;
    quad.vMax = raster.vMax;
    const float textWidth = static_cast<float>(raster.width);
    const float textHeight = static_cast<float>(raster.height);
    quad.left = centerX - textWidth * 0.5f;
    quad.right = centerX + textWidth * 0.5f;
    quad.bottom = bottom;
    quad.top = bottom + textHeight;
}

void LoadingScreen::SetProgress(float progress)
{
    const float b = std::max(1.0f, 0.003f * height);
    LoadingQuad& frame = quads[41];
    // Removing both borders from the frame's width leaves 0.9 of the screen width as the full bar.
    // At width 1024 and progress 0.5 the right edge is 51.2 + 460.8 = 512. The frame must already
    // be placed when this is called.
    quads[42].right = 0.05f * width + (frame.right - frame.left - 2.0f * b) * std::clamp(progress, 0.0f, 1.0f);
}

void LoadingScreen::Draw(float progress, int viewportWidth, int viewportHeight)
{
    // The attribute stack does not cover the matrices or the matrix mode with these bits, so those
    // are pushed and put back by hand below.
    gl.PushAttrib(GL_COLOR_BUFFER_BIT | GL_VIEWPORT_BIT | GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Fixed-function drawing, whatever programs the context had on.
    gl.Disable(GL_VERTEX_PROGRAM_ARB);
    gl.Disable(GL_FRAGMENT_PROGRAM_ARB);
    gl.Disable(GL_LIGHTING);
    gl.Disable(GL_CULL_FACE);
    gl.Viewport(0, 0, viewportWidth, viewportHeight);
    gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // The clear has to come before DepthMask(GL_FALSE), because a closed depth mask would also
    // stop the depth buffer from being cleared.
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.MatrixMode(GL_PROJECTION);
    gl.PushMatrix();
    gl.LoadIdentity();
    gl.Ortho(0.0, width, 0.0, height, 0.1, 10.0);
    gl.MatrixMode(GL_MODELVIEW);
    gl.PushMatrix();
    gl.LoadIdentity();
    // Vertices have z 0, which is nearer than the near plane at 0.1; moving them back by 1 puts
    // them inside the visible range.
    gl.Translatef(0.0f, 0.0f, -1.0f);
    gl.Disable(GL_DEPTH_TEST);
    gl.DepthMask(GL_FALSE);
    SetProgress(progress);
    gl.Enable(GL_TEXTURE_2D);
    for (int i = 0; i <= 40; ++i)
        quads[i].Draw();
    // The frame and the bar have no texture, so texturing goes off to keep the last bound text
    // from tinting them. With no depth test the order decides: the bar must follow the frame it
    // lies on.
    gl.Disable(GL_TEXTURE_2D);
    quads[41].Draw();
    quads[42].Draw();
    gl.DepthMask(GL_TRUE);
    gl.MatrixMode(GL_MODELVIEW);
    gl.PopMatrix();
    gl.MatrixMode(GL_PROJECTION);
    gl.PopMatrix();
    gl.MatrixMode(GL_MODELVIEW);
    gl.PopAttrib();
}

// ---- BgLoadingScreen ----

BgLoadingScreen::BgLoadingScreen(Window* mainWindow)
    : window(mainWindow ? mainWindow : gRenderDevice ? gRenderDevice->GetWindow() : nullptr)
{
    wake = NewSemaphore(0);
    tick = NewSemaphore(0);
    done = NewSemaphore(0);
    lock = NewLock();
    // The loader's context is made with each load (making one takes as long as a frame or two),
    // so the game's first scene comes up without it.
    thread = CreateNamedThread(&BgLoadingScreen::ThreadMain, reinterpret_cast<std::uintptr_t>(this), "loader");
}

BgLoadingScreen::~BgLoadingScreen()
{
    if (loading.load())
        EndLoading();
    // The flag is cleared before wake is signalled, so that the loader finds it false and leaves
    // Run. The semaphores, the lock and the context may go only after the join, since the thread
    // uses them until then.
    running.store(false);
    loading.store(false);
    SignalSemaphore(wake);
    SignalSemaphore(tick);
    JoinThread(thread);
    DeleteThread(thread);
    if (window) {
        if (windowHandedOver)
            window->MakeCurrent();
        window->DestroySharedContext(context);
    }
    DeleteSemaphore(wake);
    DeleteSemaphore(tick);
    DeleteSemaphore(done);
    DeleteLock(lock);
}

std::uint32_t BgLoadingScreen::Now() const
{
    return gRenderDevice ? gRenderDevice->GetTimeMs() : GetMilliseconds();
}

void BgLoadingScreen::ResetTransitionCounts()
{
    // Afterwards each transition counts as a first one again, and the next load may show the
    // warning.
    TransitionCounts().clear();
}

int BgLoadingScreen::NextExpectation(int expectedMs, int measuredMs)
{
    // Weighs the old expectation at one fifth and the new measurement at four fifths: 1000
    // expected and 2000 measured give (1000 + 8000) * 2 / 10 = 1800. The 64-bit sum keeps large
    // times from overflowing before the clamp.
    const long long next = (static_cast<long long>(std::max(expectedMs, 1)) + 4LL * measuredMs) * 2 / 10;
    return static_cast<int>(std::clamp<long long>(next, 0, 0x7FFFFFFF));
}

float BgLoadingScreen::Progress(std::uint32_t elapsedMs, int expectedMs)
{
    // An expectation of 0 or less counts as 1 ms, which avoids a division by zero. A load that
    // outlasts its expectation holds the bar at full.
    const int e = std::max(expectedMs, 1);
    return std::clamp(static_cast<float>(elapsedMs) / static_cast<float>(e), 0.0f, 1.0f);
}

void BgLoadingScreen::FinishPreviousLoad(int waitMs)
{
    if (!awaitingLoader)
        return;
    // When the wait runs out awaitingLoader stays true, so a later call can still collect the same
    // signal.
    if (!WaitSemaphore(done, waitMs)) {
        LogError("BgLoadingScreen: the loader has not left its load; waitMs=%d", waitMs);
        return;
    }
    awaitingLoader = false;
    EnterLock(lock);
    const int time = measured;
    const int load = measuredLoad;
    LeaveLock(lock);
    // The result counts only if it belongs to the load that record still describes. BeginLoading
    // therefore calls this before it replaces record and expected.
    if (load == record.load && time >= 0) {
        lastMeasured = time;
        if (expected)
            expected->SetInt(NextExpectation(record.expectedMs, time));
    }
}

void BgLoadingScreen::BeginLoading(const std::string& fromScene, const std::string& toScene)
{
    // The loader must have left the previous load before it is given the next; a load still
    // under way (a second request before the switch) ends here.
    if (loading.exchange(false))
        SignalSemaphore(tick);
    FinishPreviousLoad(-1);

    char key[256];
    std::snprintf(key, sizeof key, "%s_%s", fromScene.c_str(), toScene.c_str());
    pendingScene = toScene;
    source = fromScene;
    LoadingRecord next;
    next.load = record.load + 1;
    next.startTime = Now();

    int& count = TransitionCounts()[key];
    ++count;
    char name[300];
    // The first run of a transition and all later ones keep separate times: A to B uses
    // transition_A_B_1 once, then transition_A_B_2 for the rest of the run.
    std::snprintf(name, sizeof name, "transition_%s_%d", key, count == 1 ? 1 : 2);
    expectedName = name;
    expected = OptionMemberValue(kOptionTransitionTime, name);
    next.expectedMs = expected ? expected->GetInt() : GetOption(kOptionTransitionTime);

    // Lines the chosen tip does not fill stay a single space.
    for (std::u16string& line : next.tips)
        line = u" ";
    MersenneTwister random;
    random.Seed(static_cast<std::uint32_t>(std::time(nullptr)));
    const char* language = GetOption(kOptionLanguage);
    DataNode* root = GetDataRoot();
    DataNode* tips = root ? root->FindPathf("tip.%s", language ? language : "") : nullptr;
    const int tipCount = tips ? tips->ChildCount() : 0;
    if (tipCount > 0) {
        const DataNode* tip = tips->ChildAt(random.RandomIntBelow(0, tipCount));
        int line = 0;
        for (const DataNode* child = tip ? tip->FirstChild() : nullptr; child && line < 3; child = child->Next()) {
            std::u16string text = Utf8ToUtf16(child->Name());
            if (text.size() > static_cast<std::size_t>(kLongestLine))
                text.resize(kLongestLine);
            next.tips[line++] = text;
        }
    }
    next.picture = random.RandomIntBelow(0, 3);
    // The current key is already counted, so a size of 1 means that no other transition has been
    // started since the counts were last cleared. Repeats of that same transition show the warning
    // too.
    if (TransitionCounts().size() == 1) {
        const char16_t* warning = LookupString("str_warn1");
        next.warning = warning ? warning : u"";
    }
    record = next;

    EnterLock(lock);
    shared = record;
    LeaveLock(lock);
    // The loader's context takes the window; the main thread goes on in its own off screen.
    // It is made for each load, here on the main thread with the window's context current; a
    // driver that refused it once is not asked again.
    if (window && !context && !contextRefused) {
        context = window->CreateSharedContext();
        contextRefused = context == nullptr;
    }
    if (window && context && !windowHandedOver)
        windowHandedOver = window->ParkContext();
    // Drains leftover tick signals, each of which would cut short a frame wait of the new load.
    while (WaitSemaphore(tick, 0)) {
    }
    // Without a thread nobody would signal done, and the endless wait in FinishPreviousLoad would
    // never return.
    awaitingLoader = thread != nullptr;
    // Must be set before wake is signalled; otherwise the loader could find it false and end the
    // load without drawing a frame.
    loading.store(true);
    SignalSemaphore(wake);
}

void BgLoadingScreen::EndLoading()
{
    pendingScene.clear();
    const bool wasLoading = loading.exchange(false);
    if (wasLoading)
        SignalSemaphore(tick);
    // The loader wakes at once and lets go of the window after the frame it may be drawing.
    FinishPreviousLoad(-1);
    if (window && windowHandedOver) {
        windowHandedOver = false;
        window->MakeCurrent();
    }
    // The loader's context goes with its load. Kept idle between loads, a software driver's
    // context holds its own bins, vertex store and compiled drawing code, some 10 MB, through
    // every scene; making it again costs a few milliseconds at the next load's start.
    if (window && context && !awaitingLoader) {
        window->DestroySharedContext(context);
        context = nullptr;
    }
}

void BgLoadingScreen::ThreadMain(std::uintptr_t self)
{
    reinterpret_cast<BgLoadingScreen*>(self)->Run();
}

void BgLoadingScreen::Run()
{
    while (true) {
        WaitSemaphore(wake, -1);
        if (!running.load())
            break;
        LoadingRecord load;
        EnterLock(lock);
        // Works on its own copy, so the lock is held just for the copying and not while frames are
        // drawn.
        load = shared;
        LeaveLock(lock);
        RunLoad(load);
        SignalSemaphore(done);
    }
}

void BgLoadingScreen::RunLoad(const LoadingRecord& load)
{
    // Without a usable context the load still runs its loop and is timed, so the expectation is
    // learned even when nothing is drawn.
    const bool drawing = window && context && window->MakeSharedCurrent(context);
    int pixelWidth = 1024, pixelHeight = 768;
    float unitWidth = 1024.0f, unitHeight = 768.0f;
    if (drawing) {
        window->GetDrawableSize(pixelWidth, pixelHeight);
        if (gRenderDevice && gRenderDevice->GetUiScaleX() > 0.0f && gRenderDevice->GetUiScaleY() > 0.0f) {
            // The scale is units per pixel: 1920 pixels at a scale of 0.5 make the screen 960
            // units wide.
            unitWidth = static_cast<float>(pixelWidth) * gRenderDevice->GetUiScaleX();
            unitHeight = static_cast<float>(pixelHeight) * gRenderDevice->GetUiScaleY();
        } else {
            unitWidth = static_cast<float>(pixelWidth);
            unitHeight = static_cast<float>(pixelHeight);
        }
        gl.ShadeModel(GL_SMOOTH);
        gl.ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        gl.Hint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    }
    {
        // The inner scope destroys the screen, and with it its textures, while the shared context
        // is still current.
        std::unique_ptr<LoadingScreen> screen;
        if (drawing)
            screen = std::make_unique<LoadingScreen>(load, unitWidth, unitHeight, true);
        const int expectedMs = std::max(load.expectedMs, 1);
        while (loading.load()) {
            const float progress = Progress(Now() - load.startTime, expectedMs);
            if (screen) {
                screen->Draw(progress, pixelWidth, pixelHeight);
                window->SwapNow();
            }
            framesDrawn.fetch_add(1);
            // Waits out the frame time, or less when the main thread signals the end of the load.
            WaitSemaphore(tick, kFrameMs);
        }
        // Unsigned subtraction stays right even if the millisecond counter wraps during the load.
        const int time = static_cast<int>(Now() - load.startTime);
        EnterLock(lock);
        measured = time;
        measuredLoad = load.load;
        LeaveLock(lock);
        if (drawing)
            gl.Finish();
    }
    // The context must be let go before Run signals done, because the main thread may then destroy
    // it.
    if (drawing)
        Window::ReleaseCurrentContext();
}
