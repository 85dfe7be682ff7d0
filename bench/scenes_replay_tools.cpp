// The replay's tools, their own work per frame on a GL table that only counts the calls (the
// tools' cost, not the driver's), with the game's font faces.
//
// GraphDraw: the graph widget drawing eight picked values over a 6000-frame replay of twelve cars
// (each curve reads one float of the followed car's records, twelve records apart), the whole
// replay in view, then a tenth of it.
// NameTagsDraw: one frame of twelve cars' tags: the pass that decides which show, then the
// markers, plates and names of the shown ones. Counters: allocs_per_frame, tags_shown (a frame).
// TelemetryValues: the value list's 101 rows filled from the followed car's record of the frame.
// Counter: allocs_per_frame.
#include "bench/AllocationCount.h"
#include "car/CarStateRecord.h"
#include "core/DataNode.h"
#include "core/Matrix.h"
#include "game/NameTags.h"
#include "game/TelemetryKeys.h"
#include "render/Font.h"
#include "scenes/replay/ReplayGraph.h"
#include "scenes/replay/ReplayTagDrawing.h"
#include "scenes/replay/ReplayTelemetryList.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ListWidget.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowWidget.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using ui_test::GlRecorder;

constexpr int kUsers = 12;
constexpr int kFrames = 6000;
constexpr int kCurves = 8;

// A replay's frame table: every frame, every user, the values moving.
std::vector<CarStateRecord> FrameTable()
{
    std::vector<CarStateRecord> states(std::size_t(kFrames) * kUsers);
    for (int f = 0; f < kFrames; ++f)
        for (int u = 0; u < kUsers; ++u) {
            CarStateRecord& r = states[std::size_t(f) * kUsers + std::size_t(u)];
            r.Clear();
            r.position = Vector3(std::sin(float(f) * 0.01f) * 300.0f, float(f) * 0.5f, float(u));
            r.velocity = Vector3(float(f % 97), float(u), std::cos(float(f) * 0.02f));
            r.engineSpeed = float((f * 7 + u) % 800);
            r.eventCode = f / 600;
        }
    return states;
}

void BM_GraphDraw(benchmark::State& state)
{
    WidgetFactoryMap classes;
    RegisterWidgetClasses(classes);
    SetWidgetFactoryMap(&classes);
    GlRecorder recorder(GlRecorder::Mode::Count);
    {
        ui_test::FontResources fonts("bench_replay_graph");
        ui_test::UiHooks hooks;
        hooks.SetScreen(1024, 768);
        hooks.Load("window\n    bounds ( x 0, y 0, width 700, height 300 )\n"
                   "graph\n    bounds ( x 0, y 0, width 700, height 300 )\n    action ( seek )\n");
        WindowWidget window;
        window.Eval(hooks.Root()->FirstChild());
        auto* graph = new ReplayGraph();
        window.AddChild(graph, false);
        graph->Eval(hooks.Root()->FindChild("graph"));
        const std::vector<CarStateRecord> states = FrameTable();
        // The first eight number values of the list, of user 5.
        graph->SetSampleCount(kFrames);
        int added = 0;
        for (const TelemetryKey& key : TelemetryKeys()) {
            if (added == kCurves)
                break;
            if (key.type != kTelemetryFloat)
                continue;
            const auto* first = reinterpret_cast<const std::uint8_t*>(&states[5]) + key.offset;
            const Vector4 c = TelemetryColour(added);
            const float colour[4] = {c.x, c.y, c.z, c.w};
            graph->AddCurve(first, std::int32_t(kUsers * sizeof(CarStateRecord)), colour, key.type, key.mask);
            ++added;
        }
        const bool tenth = state.range(0) != 0;
        graph->SetWindowStart(tenth ? 0.45f : 0.0f);
        graph->SetWindowEnd(tenth ? 0.55f : 1.0f);
        int frame = 0;
        for (auto _ : state) {
            graph->SetCursor(float(++frame % kFrames) / float(kFrames));
            graph->DrawContent();
        }
        state.counters["curves"] = double(graph->GetCurveCount());
    }
    SetWidgetFactoryMap(nullptr);
}
BENCHMARK(BM_GraphDraw)->Arg(0)->Arg(1)->ArgName("tenth")->Unit(benchmark::kMicrosecond);

void BM_NameTagsDraw(benchmark::State& state)
{
    WidgetFactoryMap classes;
    RegisterWidgetClasses(classes);
    SetWidgetFactoryMap(&classes);
    GlRecorder recorder(GlRecorder::Mode::Count);
    {
        ui_test::FontResources fonts("bench_replay_tags");
        ui_test::UiHooks hooks;
        hooks.SetScreen(1024, 768);
        Font* font = GetFont("default");
        const Matrix4 projection = Matrix4::Perspective(0.8f, 4.0f / 3.0f, 0.1f, 1000.0f);
        const std::int32_t screen[4] = {0, 768, 1024, 0};
        std::vector<NameTagEntry> entries(kUsers);
        std::vector<NameTagState> tags(kUsers);
        std::vector<float> aspects(kUsers);
        std::vector<float> markerScales(kUsers, 1.0f);
        std::vector<std::u16string> names(kUsers);
        std::vector<int> ranks(kUsers);
        for (int u = 0; u < kUsers; ++u) {
            names[std::size_t(u)] = u"driver" + std::u16string(1, char16_t(u'A' + u));
            float size[2] = {0.0f, 0.0f};
            if (font)
                font->MeasureText(size, names[std::size_t(u)].c_str());
            aspects[std::size_t(u)] = (kNameTagLabelWidth - 2.0f * NameTagMargin(size[0])) / kNameTagLabelHeight;
            ranks[std::size_t(u)] = u;
        }
        ReplayTagView view;
        view.entries = &entries;
        view.tags = &tags;
        view.aspects = &aspects;
        view.names = &names;
        view.ranks = &ranks;
        view.followed = 3;
        view.racingUsers = kUsers;
        std::uint32_t now = 1000;
        std::uint64_t shown = 0;
        std::uint64_t allocations = 0;
        std::uint64_t frames = 0;
        for (auto _ : state) {
            const std::uint64_t before = AllocationCount();
            now += 16;
            // The cars spread across the view, from 10 to 120 m away, slowly drifting.
            for (int u = 0; u < kUsers; ++u) {
                NameTagEntry& e = entries[std::size_t(u)];
                e.user = u;
                const float depth = 10.0f + 10.0f * float(u);
                e.anchor = Vector3(float(u % 4 - 2) * 0.2f * depth + float(now % 1000) * 0.001f,
                                   float(u / 4 - 1) * 0.15f * depth, -depth);
                e.distance = e.anchor.Length();
                e.visible = true;
            }
            SortNameTagEntries(entries);
            RunNameTagPass(entries, tags, kUsers, projection, now, aspects, markerScales);
            // Tags that ran out of time come back, so every frame draws some.
            for (NameTagState& tag : tags)
                if (tag.state == kNameTagExpired)
                    tag.state = kNameTagHidden;
            DrawReplayNameTags(view, projection, screen, font);
            allocations += AllocationCount() - before;
            ++frames;
            for (const NameTagState& tag : tags)
                shown += tag.state == kNameTagShown;
        }
        state.counters["allocs_per_frame"] = frames ? double(allocations) / double(frames) : 0.0;
        state.counters["tags_shown"] = frames ? double(shown) / double(frames) : 0.0;
        if (font)
            font->Release();
    }
    SetWidgetFactoryMap(nullptr);
}
BENCHMARK(BM_NameTagsDraw)->Unit(benchmark::kMicrosecond);

void BM_TelemetryValues(benchmark::State& state)
{
    WidgetFactoryMap classes;
    RegisterWidgetClasses(classes);
    SetWidgetFactoryMap(&classes);
    {
        ui_test::FontResources fonts("bench_replay_values");
        ui_test::UiHooks hooks;
        hooks.SetScreen(1024, 768);
        hooks.Load("list\n    id instant\n    bounds ( x 4, y 36, width 292, height 440 )\n    rowHeight 16\n"
                   "    font default_small\n    column ( type string, width 6 )\n"
                   "    column ( type string, width 54 )\n    column ( type string, width 40 )\n");
        ListWidget list;
        list.Eval(hooks.Root()->FirstChild());
        const std::vector<CarStateRecord> states = FrameTable();
        FillTelemetryValues(list, &states[0]);   // the rows made once, as the scene's first frame does
        std::size_t frame = 0;
        std::uint64_t allocations = 0;
        std::uint64_t frames = 0;
        for (auto _ : state) {
            const std::uint64_t before = AllocationCount();
            frame = (frame + 1) % kFrames;
            FillTelemetryValues(list, &states[frame * kUsers + 5]);
            allocations += AllocationCount() - before;
            ++frames;
        }
        state.counters["allocs_per_frame"] = frames ? double(allocations) / double(frames) : 0.0;
        state.counters["rows"] = double(list.GetRowCount());
    }
    SetWidgetFactoryMap(nullptr);
}
BENCHMARK(BM_TelemetryValues)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
