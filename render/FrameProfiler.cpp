#include "render/FrameProfiler.h"

#include "core/Format.h"
#include "core/Text.h"
#include "platform/Gl.h"
#include "render/Font.h"
#include "render/RenderDevice.h"

#include <algorithm>

FrameProfiler* gFrameProfiler = nullptr;

namespace {

constexpr float kDefaultWidth = 400.0f;   // the overlay's screen without a scene
constexpr float kDefaultHeight = 300.0f;
constexpr float kPanelShare = 3.5f;       // the panel is this fraction's inverse of the width
constexpr float kTopMargin = 5.0f;        // units of a 1024 x 768 screen
constexpr float kRowPitch = 23.0f;
constexpr float kRowHeight = 18.0f;
constexpr float kBarInset = 5.0f;
constexpr float kDepthIndent = 8.0f;
constexpr float kTextInset = 2.0f;
constexpr float kTextRaise = 6.0f;
constexpr float kSmallScreenWidth = 400.0f;  // at most this wide: the small font

}  // namespace

FrameProfiler::FrameProfiler()
{
    // The buffers are usable before Init, so a section opened early does not touch nothing.
    display = buffers[0];
    recording = buffers[1];
}

FrameProfiler::~FrameProfiler()
{
    if (smallFont != nullptr)
        smallFont->Release();
    if (bigFont != nullptr)
        bigFont->Release();
}

void FrameProfiler::Init()
{
    for (auto& buffer : buffers)
        for (ProfileEntry& entry : buffer)
            entry = ProfileEntry();
    display = buffers[0];
    recording = buffers[1];
    count = 0;
    depth = 0;
    if (smallFont == nullptr)
        smallFont = GetFont("perf_small");
    if (bigFont == nullptr)
        bigFont = GetFont("perf_big");
}

void FrameProfiler::SetTickSource(TickSource source, std::uint64_t ticksPerSecond)
{
    readTicks = source;
    tickRate = ticksPerSecond;
}

float FrameProfiler::TicksToMs(std::int64_t ticks) const
{
    const std::uint64_t positive = ticks > 0 ? static_cast<std::uint64_t>(ticks) : 0;
    if (readTicks == nullptr || tickRate == 0)
        return static_cast<float>(TicksToMicroseconds(positive)) / 1000.0f;
    return static_cast<float>(static_cast<double>(positive) * 1000000.0 / static_cast<double>(tickRate) / 1000.0);
}

std::uint64_t FrameProfiler::ReadNow() const
{
    return readTicks ? readTicks() : RenderDevice::ReadTicks();
}

void FrameProfiler::Begin(const char* name)
{
    if (depth < kMaxDepth) {
        stack[depth] = count;
        if (count < kMaxEntries) {
            const std::int64_t now = static_cast<std::int64_t>(readTicks ? readTicks() : RenderDevice::ReadTicks());
            if (count > 0 && recording[count - 1].name == name) {
                // The same section again right after itself: its total keeps growing.
                recording[count - 1].ticks -= now;
                stack[depth] = count - 1;
            } else {
                ProfileEntry& entry = recording[count];
                entry.name = name;
                entry.ticks = -now;
                entry.depth = depth;
                entry.value = 0.0f;
                ++count;
                recording[count].name = nullptr;
            }
        }
    }
    ++depth;
}

void FrameProfiler::End()
{
    if (depth == 0)
        return;
    --depth;
    if (depth < kMaxDepth && stack[depth] < kMaxEntries) {
        ProfileEntry& entry = recording[stack[depth]];
        entry.ticks += static_cast<std::int64_t>(readTicks ? readTicks() : RenderDevice::ReadTicks());
        entry.value = TicksToMs(entry.ticks);
    }
}

void FrameProfiler::AddValue(const char* name, int depthOffset, float value)
{
    if (count >= kMaxEntries)
        return;
    ProfileEntry& entry = recording[count];
    entry.name = name;
    entry.ticks = 0;
    entry.depth = depth + depthOffset;
    entry.value = value;
    ++count;
    recording[count].name = nullptr;
}

void FrameProfiler::WaitForGl()
{
    if (waitForGl && IsEnabled() && gl.Finish != nullptr)
        gl.Finish();
}

void FrameProfiler::StartAveraging(int frames)
{
    averaging = false;
    averageReady = false;
    framesAsked = std::max(frames, 0);
    if (framesAsked == 0)
        return;
    rowSums.clear();
    rowSums.reserve(kMaxEntries);
    frameTimes.clear();
    frameTimes.reserve(static_cast<std::size_t>(framesAsked));
}

const FrameAverage* FrameProfiler::TakeAverage()
{
    if (!averageReady)
        return nullptr;
    averageReady = false;
    return &average;
}

int FrameProfiler::SumEntry(int index)
{
    const ProfileEntry& entry = recording[index];
    // The parent is the nearest entry before it that is less deep.
    int parent = -1;
    for (int j = index - 1; j >= 0; --j) {
        if (recording[j].depth < entry.depth) {
            parent = entryRows[j];
            break;
        }
    }
    const int rows = static_cast<int>(rowSums.size());
    for (int r = 0; r < rows; ++r) {
        RowSum& row = rowSums[static_cast<std::size_t>(r)];
        if (row.name == entry.name && row.depth == entry.depth && row.parent == parent) {
            row.totalMs += entry.value;
            return r;
        }
    }
    if (rows >= kMaxEntries)
        return -1;
    // A new row goes after its parent's rows so far, so the list reads as the tree it is.
    int at = rows;
    if (parent >= 0) {
        at = parent + 1;
        while (at < rows && rowSums[static_cast<std::size_t>(at)].depth > rowSums[static_cast<std::size_t>(parent)].depth)
            ++at;
    }
    rowSums.insert(rowSums.begin() + at, RowSum{entry.name, entry.depth, parent, entry.value});
    for (RowSum& row : rowSums)
        if (row.parent >= at)
            ++row.parent;
    for (int j = 0; j < index; ++j)
        if (entryRows[j] >= at)
            ++entryRows[j];
    return at;
}

void FrameProfiler::AccumulateFrame()
{
    if (averaging) {
        const std::uint64_t now = ReadNow();
        frameTimes.push_back(TicksToMs(static_cast<std::int64_t>(now - frameStart)));
        frameStart = now;
        for (int i = 0; i < count; ++i)
            entryRows[i] = SumEntry(i);
        if (--framesLeft <= 0) {
            averaging = false;
            const double frames = static_cast<double>(frameTimes.size());
            average = FrameAverage();
            average.frames = static_cast<int>(frameTimes.size());
            for (const RowSum& row : rowSums)
                average.rows.push_back({row.name, row.depth, row.totalMs / frames});
            double total = 0.0;
            for (const double ms : frameTimes)
                total += ms;
            std::sort(frameTimes.begin(), frameTimes.end());
            average.meanFrameMs = total / frames;
            const std::size_t n = frameTimes.size();
            average.medianFrameMs = n % 2 ? frameTimes[n / 2] : (frameTimes[n / 2 - 1] + frameTimes[n / 2]) * 0.5;
            average.p95FrameMs = frameTimes[std::min(n - 1, (n * 95) / 100)];
            average.p99FrameMs = frameTimes[std::min(n - 1, (n * 99) / 100)];
            average.worstFrameMs = frameTimes.back();
            averageReady = true;
        }
    }
    if (framesAsked > 0) {
        // The run starts with the next frame, whole.
        averaging = true;
        framesLeft = framesAsked;
        framesAsked = 0;
        frameStart = ReadNow();
    }
}

void FrameProfiler::EndFrame(float width, float height)
{
    AccumulateFrame();
    ProfileEntry* finished = recording;
    recording = display;
    display = finished;
    count = 0;
    recording[0].name = nullptr;
    Draw(width, height);
}

void FrameProfiler::BarGeometry(float width, float height, int rowDepth, float valueMs, float* x0, float* length)
{
    (void)height;
    const float sx = width / 1024.0f;
    const float panelWidth = width / kPanelShare;
    *x0 = (width - panelWidth) + kBarInset * sx + static_cast<float>(rowDepth) * kDepthIndent * sx;
    *length = valueMs * (panelWidth - 2.0f * kBarInset * sx) / kFullBarMs;
}

void FrameProfiler::Draw(float width, float height)
{
    if (!enabled || gl.Begin == nullptr)
        return;
    int n = 0;
    while (n < kMaxEntries && display[n].name != nullptr)
        ++n;
    const float w = width > 0.0f && height > 0.0f ? width : kDefaultWidth;
    const float h = width > 0.0f && height > 0.0f ? height : kDefaultHeight;
    const float sx = w / 1024.0f;
    const float sy = h / 768.0f;

    gl.MatrixMode(GL_PROJECTION);
    gl.PushMatrix();
    gl.LoadIdentity();
    gl.Ortho(0.0, w, 0.0, h, -2.0, 2.0);
    gl.MatrixMode(GL_MODELVIEW);
    gl.PushMatrix();
    gl.LoadIdentity();
    // Not GL_ENABLE_BIT: the device keeps its own record of the texture units enabled.
    gl.PushAttrib(GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);
    if (gRenderDevice != nullptr)
        gRenderDevice->SetupUiDrawing(0);
    gl.DepthMask(GL_FALSE);
    gl.Disable(GL_DEPTH_TEST);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    const float panelLeft = w - w / kPanelShare;
    const float top = h - kTopMargin * sy;
    gl.Color4f(0.25f, 0.25f, 0.25f, 0.85f);
    gl.Begin(GL_QUADS);
    gl.Vertex2f(panelLeft, top - static_cast<float>(n) * kRowPitch * sy);
    gl.Vertex2f(w, top - static_cast<float>(n) * kRowPitch * sy);
    gl.Vertex2f(w, h);
    gl.Vertex2f(panelLeft, h);
    gl.End();

    gl.Color4f(0.5f, 0.5f, 0.5f, 0.85f);
    gl.Begin(GL_QUADS);
    for (int i = 0; i < n; ++i) {
        const float rowTop = top - static_cast<float>(i) * kRowPitch * sy;
        float x0 = 0.0f;
        float length = 0.0f;
        BarGeometry(w, h, display[i].depth, display[i].value, &x0, &length);
        gl.Vertex2f(x0, rowTop - kRowHeight * sy);
        gl.Vertex2f(x0 + length, rowTop - kRowHeight * sy);
        gl.Vertex2f(x0 + length, rowTop);
        gl.Vertex2f(x0, rowTop);
    }
    gl.End();

    Font* font = w <= kSmallScreenWidth ? smallFont : bigFont;
    if (font != nullptr) {
        static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        for (int i = 0; i < n; ++i) {
            char line[256];
            SafeSnprintf(line, sizeof line, "%s (%0.3f ms)", display[i].name, static_cast<double>(display[i].value));
            char16_t wide[256];
            Utf8ToWide(wide, sizeof wide / sizeof wide[0], line);
            const float rowTop = top - static_cast<float>(i) * kRowPitch * sy;
            float x0 = 0.0f;
            float length = 0.0f;
            BarGeometry(w, h, display[i].depth, display[i].value, &x0, &length);
            font->DrawText(x0 + kTextInset * sx, rowTop - kRowHeight * sy + kTextRaise * sy, wide,
                           static_cast<int>(std::char_traits<char16_t>::length(wide)), kWhite);
        }
    }

    gl.MatrixMode(GL_PROJECTION);
    gl.PopMatrix();
    gl.MatrixMode(GL_MODELVIEW);
    gl.PopMatrix();
    gl.PopAttrib();
}
