// Throughput of the .g reader and writer, side by side with RapidJSON's DOM on the same content.
//
// The document: about a million nodes in some 20 MB of car records in the writer's layout; its
// JSON twin holds the same names and values (keys as members, leaf lists as arrays, numbers as
// numbers). The settings file: some 2 KB of keys and values with a few comments, as a saved
// configuration looks, and its JSON twin. Wide nodes: one node with 100,000 or 200,000 children,
// which must parse in linear time.
//
// BM_Paired*: ours and RapidJSON in the same iterations, alternating (bench/Paired.h); their
// "ratio" counter is our CPU time over RapidJSON's. Run them with --benchmark_filter=Paired
// --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true and read the medians. "allocations_per_node" (parse) and "allocations_per_save" (write) count
// heap allocations (bench/AllocationCount.h).

#include "core/DataNode.h"
#include "core/DataText.h"

#include "bench/AllocationCount.h"
#include "bench/Paired.h"

#include <benchmark/benchmark.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kTargetNodes = 1000000;

DataNode* Key(DataNode* parent, const char* name)
{
    auto* node = new DataNode(name);
    parent->AppendChild(node);
    return node;
}

void KeyValue(DataNode* parent, const char* name, const std::string& value)
{
    Key(parent, name)->AppendChild(new DataNode(value));
}

void KeyList(DataNode* parent, const char* name, std::initializer_list<std::string> values)
{
    DataNode* key = Key(parent, name);
    for (const std::string& v : values)
        key->AppendChild(new DataNode(v));
}

int CountNodes(const DataNode* node)
{
    int count = 0;
    for (const DataNode* c = node->FirstChild(); c; c = c->Next())
        count += 1 + CountNodes(c);
    return count;
}

// A shop text of some 700 bytes, different for every car.
std::string Description(int i)
{
    static const char* const kWords[] = {"light", "agile", "rear-engined", "coupe", "with", "a", "quick",
                                         "steering", "rack", "and", "a", "close-ratio", "gearbox", "built",
                                         "for", "mountain", "passes", "and", "late", "braking"};
    std::string text;
    for (int w = 0; text.size() < 700; ++w) {
        if (!text.empty())
            text += ' ';
        text += kWords[(i + w * 7) % 20];
    }
    return text;
}

// Car records until the tree holds about a million nodes.
std::unique_ptr<DataNode> MakeDocument()
{
    auto doc = std::make_unique<DataNode>("bench");
    char text[64];
    int nodes = 0;
    for (int i = 0; nodes < kTargetNodes; ++i) {
        std::snprintf(text, sizeof text, "vehicle%06d", i);
        DataNode* car = Key(doc.get(), text);
        std::snprintf(text, sizeof text, "Tarvenne Roadster %06d", i);
        KeyValue(car, "displayName", text);
        KeyValue(car, "manufacturer", "manufacturer" + std::to_string(i % 37));
        KeyValue(car, "maximumSpeed", std::to_string(180 + i % 120));
        KeyValue(car, "vehicleMass", std::to_string(900 + i % 800) + ".5");
        KeyList(car, "priceTable", {std::to_string(10000 + i % 90000), std::to_string(i % 5000)});
        KeyList(car, "gearRatios", {"3.214", "2.105", "1.512", "1.108", "0.914", "0.723"});
        for (const char* side : {"frontLeft", "frontRight", "rearLeft", "rearRight"}) {
            DataNode* wheel = Key(car, "wheelSetup");
            KeyValue(wheel, "position", side);
            KeyValue(wheel, "tyreRadius", "0.3315");
            KeyValue(wheel, "tyreWidth", "0.2150");
            KeyValue(wheel, "gripFactor", "1.0500");
        }
        DataNode* engine = Key(car, "engineSetup");
        KeyValue(engine, "peakTorque", std::to_string(200 + i % 400));
        KeyList(engine, "rpmPoints", {"1000", "2500", "4000", "6500", "8000"});
        KeyList(engine, "torqueCurve", {"0.50", "0.72", "0.91", "1.00", "0.95", "0.81"});
        KeyList(car, "featureFlags", {"street", "turbocharged", "rear wheel drive"});
        KeyValue(car, "description", Description(i));
        nodes += 1 + CountNodes(car);
    }
    return doc;
}

// A saved configuration: some 2 KB of "key value" lines sorted by key, a few lists and
// comments.
std::unique_ptr<DataNode> MakeSettings()
{
    static const char* const kKeys[] = {
        "abs", "autoReverse", "autoshift", "axisControl", "backgroundMusic", "basicCarFilter",
        "beginnerSteering", "bumpMapping", "cameraMode", "clampMethod", "collisionShape",
        "customSteerOverride", "defaultServer", "directionSign", "displayFrequency", "effectVolume",
        "extraCarFilter", "fsaa", "fullscreen", "ghostCarType", "graphicDetail", "guideState",
        "headTiltFactor", "language", "masterVolume", "maxAudioChannels", "motionBlur", "musicVolume",
        "noticeRev", "perPixelLighting", "racingViewRange", "reflectionLevel", "roomMirror",
        "roomMirrorDetail", "roomMirrorRange", "screenGlow", "shadowLevel", "showGuide",
        "showReplayChat", "showReplayControl", "showReplayDash", "showReplayDrift",
        "showReplayIndicators", "showReplayInput", "showReplayLaps", "showReplayMiniMap",
        "showReplayNameTags", "stabilityControl", "startScene", "steerAid", "steerExp", "steerRate",
        "steerSensitivity", "textureQuality", "tractionControl", "trilinearFiltering", "udpPort",
        "useShaders", "useUDP", "vsync", "windowHeight", "windowWidth"};
    static const char* const kValues[] = {"true", "false", "1", "0", "0.75", "1024", "korean", "login", "B", "mesh"};
    auto doc = std::make_unique<DataNode>("settings");
    int i = 0;
    for (const char* key : kKeys) {
        DataNode* node = Key(doc.get(), key);
        node->AppendChild(new DataNode(kValues[i++ % 10]));
        if (i % 16 == 0)
            node->SetComment("# chosen in the options window\n");
    }
    KeyList(doc.get(), "recentServers", {"login1.tarvenne.example", "login2.tarvenne.example"});
    KeyList(doc.get(), "windowPosition", {"120", "80"});
    KeyList(doc.get(), "lastCars", {"roadster", "coupe", "wagon", "hatch"});
    DataNode* bindings = Key(doc.get(), "keyBindings");
    for (const char* action : {"accelerate", "brake", "steerLeft", "steerRight", "shiftUp", "shiftDown",
                               "handBrake", "nitro", "lookBack", "changeCamera", "resetCar", "chat"})
        KeyList(bindings, action, {"keyboard", std::to_string(std::strlen(action) + 30), "0"});
    doc->SetComment("# written by the game at shut-down\n");
    return doc;
}

// --- The JSON twin ---------------------------------------------------------------------------

bool IsNumber(const std::string& text)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return *end == 0;
}

void AppendJsonString(std::string& out, const std::string& text)
{
    out += '"';
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
}

void AppendJsonScalar(std::string& out, const std::string& text)
{
    if (IsNumber(text))
        out += text;
    else
        AppendJsonString(out, text);
}

void AppendJsonValue(std::string& out, const DataNode* key, int depth);

void AppendJsonObject(std::string& out, const DataNode* node, int depth)
{
    std::string indent(static_cast<std::size_t>(depth * 4), ' ');
    out += "{\n";
    for (const DataNode* c = node->FirstChild(); c; c = c->Next()) {
        out += indent + "    ";
        AppendJsonString(out, c->NameString());
        out += ": ";
        AppendJsonValue(out, c, depth + 1);
        out += c->Next() ? ",\n" : "\n";
    }
    out += indent + "}";
}

void AppendJsonValue(std::string& out, const DataNode* key, int depth)
{
    const DataNode* first = key->FirstChild();
    bool leaves = true;
    for (const DataNode* c = first; c; c = c->Next())
        leaves = leaves && !c->FirstChild();
    if (!first) {
        out += "null";
    } else if (leaves && !first->Next()) {
        AppendJsonScalar(out, first->NameString());
    } else if (leaves) {
        out += '[';
        for (const DataNode* c = first; c; c = c->Next()) {
            AppendJsonScalar(out, c->NameString());
            if (c->Next())
                out += ", ";
        }
        out += ']';
    } else {
        AppendJsonObject(out, key, depth);
    }
}

struct Corpus {
    std::string text;  // the .g document
    std::string json;  // its JSON twin
    int nodes = 0;
};

Corpus MakeCorpus(const DataNode& doc)
{
    Corpus c;
    c.text = FormatDocument(&doc);
    AppendJsonObject(c.json, &doc, 0);
    c.nodes = CountNodes(&doc);
    return c;
}

const Corpus& TheCorpus()
{
    static const Corpus corpus = MakeCorpus(*MakeDocument());
    return corpus;
}

const Corpus& TheSettings()
{
    static const Corpus corpus = MakeCorpus(*MakeSettings());
    return corpus;
}

std::string WideText(int children)
{
    std::string text = "list\r\n";
    for (int i = 0; i < children; ++i)
        text += "    item" + std::to_string(i) + "\r\n";
    return text;
}

// --- Benchmarks --------------------------------------------------------------------------------

void BM_ParseDocument(benchmark::State& state)
{
    const Corpus& corpus = TheCorpus();
    for (auto _ : state) {
        auto doc = std::make_unique<DataNode>("bench");
        bool ok = doc->ParseBuffer(corpus.text.data(), corpus.text.size());
        benchmark::DoNotOptimize(ok);
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus.text.size()));
    state.counters["nodes"] = corpus.nodes;
    state.counters["megabytes"] = static_cast<double>(corpus.text.size()) / 1e6;
}
BENCHMARK(BM_ParseDocument)->Unit(benchmark::kMillisecond);

void BM_ParseDocumentAsJson(benchmark::State& state)
{
    const Corpus& corpus = TheCorpus();
    for (auto _ : state) {
        auto doc = std::make_unique<rapidjson::Document>();
        doc->Parse(corpus.json.data(), corpus.json.size());
        benchmark::DoNotOptimize(doc->HasParseError());
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus.json.size()));
    state.counters["megabytes"] = static_cast<double>(corpus.json.size()) / 1e6;
}
BENCHMARK(BM_ParseDocumentAsJson)->Unit(benchmark::kMillisecond);

void BM_WriteDocument(benchmark::State& state)
{
    const Corpus& corpus = TheCorpus();
    DataNode doc("bench");
    doc.ParseBuffer(corpus.text.data(), corpus.text.size());
    for (auto _ : state) {
        std::string text = FormatDocument(&doc);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus.text.size()));
}
BENCHMARK(BM_WriteDocument)->Unit(benchmark::kMillisecond);

void BM_WriteDocumentAsJson(benchmark::State& state)
{
    const Corpus& corpus = TheCorpus();
    rapidjson::Document doc;
    doc.Parse(corpus.json.data(), corpus.json.size());
    std::size_t size = 0;
    for (auto _ : state) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        doc.Accept(writer);
        size = buffer.GetSize();
        benchmark::DoNotOptimize(buffer.GetString());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_WriteDocumentAsJson)->Unit(benchmark::kMillisecond);

// The whole save: layout, "<name>.tmp", flush to the disk, rename.
void BM_SaveDocument(benchmark::State& state)
{
    const Corpus& corpus = TheCorpus();
    DataNode doc("bench");
    doc.ParseBuffer(corpus.text.data(), corpus.text.size());
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        const std::uint64_t before = AllocationCount();
        bool ok = doc.SaveFile("bench_core_data.g", state.range(0) != 0);
        allocations += AllocationCount() - before;
        benchmark::DoNotOptimize(ok);
    }
    std::remove("bench_core_data.g");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus.text.size()));
    state.counters["allocations_per_save"] = double(allocations) / double(state.iterations());
}
BENCHMARK(BM_SaveDocument)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ParseWideNode(benchmark::State& state)
{
    std::string text = WideText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto doc = std::make_unique<DataNode>("wide");
        bool ok = doc->ParseBuffer(text.data(), text.size());
        benchmark::DoNotOptimize(ok);
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseWideNode)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_WriteWideNode(benchmark::State& state)
{
    std::string text = WideText(static_cast<int>(state.range(0)));
    DataNode doc("wide");
    doc.ParseBuffer(text.data(), text.size());
    for (auto _ : state) {
        std::string out = FormatDocument(&doc);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WriteWideNode)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

// --- Paired with RapidJSON ----------------------------------------------------------------------

// Parses of the same content, ours and RapidJSON's DOM, each into a tree made for it. The
// large document's trees are freed untimed. The settings file is read as a program reads it,
// parsed and freed, 32 times per timed call: a single parse of it is too short for the CPU clock.
void BM_PairedParse(benchmark::State& state)
{
    const bool small = state.range(0) != 0;
    const Corpus& corpus = small ? TheSettings() : TheCorpus();
    const int calls = small ? 32 : 1;
    std::unique_ptr<DataNode> doc;
    std::unique_ptr<rapidjson::Document> json;
    bool ok = true;
    std::uint64_t allocations = 0;
    RunPaired(
        state,
        [&] {
            const std::uint64_t before = AllocationCount();
            for (int i = 0; i < calls; ++i) {
                if (small)
                    doc.reset();
                doc = std::make_unique<DataNode>("bench");
                ok = doc->ParseBuffer(corpus.text.data(), corpus.text.size()) && ok;
            }
            if (small)
                doc.reset();
            allocations += AllocationCount() - before;
        },
        [&] {
            for (int i = 0; i < calls; ++i) {
                if (small)
                    json.reset();
                json = std::make_unique<rapidjson::Document>();
                json->Parse(corpus.json.data(), corpus.json.size());
                ok = !json->HasParseError() && ok;
            }
            if (small)
                json.reset();
        },
        [&] { doc.reset(); }, [&] { json.reset(); });
    if (!ok)
        state.SkipWithError("parse failed");
    state.counters["nodes"] = corpus.nodes;
    state.counters["bytes"] = double(corpus.text.size());
    state.counters["json_bytes"] = double(corpus.json.size());
    // The root made for each parse is counted with it.
    const double parses = double(state.iterations()) * calls;
    state.counters["allocations_per_node"] = parses > 0 ? double(allocations) / parses / corpus.nodes : 0.0;
}
BENCHMARK(BM_PairedParse)->ArgName("small")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Writing the same content into memory, ours and RapidJSON's writer, each into one buffer kept
// across the calls.
void BM_PairedWrite(benchmark::State& state)
{
    const bool small = state.range(0) != 0;
    const Corpus& corpus = small ? TheSettings() : TheCorpus();
    const int calls = small ? 64 : 1;
    DataNode doc("bench");
    doc.ParseBuffer(corpus.text.data(), corpus.text.size());
    rapidjson::Document json;
    json.Parse(corpus.json.data(), corpus.json.size());
    DataText text;
    rapidjson::StringBuffer buffer;
    std::size_t ourSize = 0, theirSize = 0;
    std::uint64_t allocations = 0;
    std::uint64_t writes = 0;
    // Both buffers grow to the text's size once, untimed: the figures are of writes into
    // buffers kept across saves, as the program keeps them.
    FormatDocument(&doc, text);
    {
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        json.Accept(writer);
    }
    RunPaired(
        state,
        [&] {
            const std::uint64_t before = AllocationCount();
            for (int i = 0; i < calls; ++i) {
                FormatDocument(&doc, text);
                ourSize = text.size();
                benchmark::DoNotOptimize(text.data());
            }
            allocations += AllocationCount() - before;
            writes += calls;
        },
        [&] {
            for (int i = 0; i < calls; ++i) {
                buffer.Clear();
                rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
                json.Accept(writer);
                theirSize = buffer.GetSize();
                benchmark::DoNotOptimize(buffer.GetString());
            }
        });
    if (ourSize != corpus.text.size())
        state.SkipWithError("the text written differs in size from the text read");
    state.counters["bytes"] = double(ourSize);
    state.counters["json_bytes"] = double(theirSize);
    state.counters["allocations_per_write"] = writes ? double(allocations) / double(writes) : 0.0;
}
BENCHMARK(BM_PairedWrite)->ArgName("small")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Allocations of whole saves (layout, "<name>.tmp", flush, rename) of the settings file.
void BM_SaveSettings(benchmark::State& state)
{
    const Corpus& corpus = TheSettings();
    DataNode doc("settings");
    doc.ParseBuffer(corpus.text.data(), corpus.text.size());
    doc.SaveFile("bench_core_settings.g");
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        const std::uint64_t before = AllocationCount();
        bool ok = doc.SaveFile("bench_core_settings.g");
        allocations += AllocationCount() - before;
        benchmark::DoNotOptimize(ok);
    }
    std::remove("bench_core_settings.g");
    state.counters["allocations_per_save"] = double(allocations) / double(state.iterations());
}
BENCHMARK(BM_SaveSettings)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
