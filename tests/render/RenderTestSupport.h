#pragma once
// What the renderer's tests share: a real device on Mesa (SDL's offscreen driver, or Xvfb), the
// resource directory the program files are read from, and a counter of GL calls.

#include "core/Log.h"
#include "core/ResourceManager.h"
#include "platform/Gl.h"
#include "platform/Window.h"
#include "render/RenderDevice.h"
#include "render/VertexFormat.h"
#include "tests/support/GlTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace render_test {

using ::LogCapture;

// "Resource/" in the working directory, made the resource manager's prefix: "Shader" is the
// repository's Asset/Shader, "Test" holds files a test writes.
inline void PrepareResourceDirectory()
{
    CreateResourceManager("Resource");
    namespace fs = std::filesystem;
    fs::create_directories("Resource/Test");
    const fs::path shaders = fs::path(GameSourceDir()) / "Asset" / "Shader";
    std::error_code error;
    if (fs::read_symlink("Resource/Shader", error) != shaders) {
        fs::remove_all("Resource/Shader");
        fs::create_directory_symlink(shaders, "Resource/Shader");
    }
}

// Writes text to "Resource/<name>".
inline void WriteResource(const std::string& name, const std::string& text)
{
    std::ofstream("Resource/" + name, std::ios::binary | std::ios::trunc) << text;
}

// The render tests' GL fixture (tests/support/GlTestSupport.h) on a RenderDevice that is
// gRenderDevice: shader programs on, the vertex arrays' table clear, the GL error state clear at
// the end, the resource directory prepared for each suite; gRenderDevice is cleared after it.
class GlTest : public GlTestOf<RenderDevice> {
protected:
    static void SetUpTestSuite()
    {
        PrepareResourceDirectory();
        GlTestOf::SetUpTestSuite();
    }
    // Suites after this one that open no device of their own find none: a scene they show would
    // otherwise load meshes onto this suite's device and draw them.
    static void TearDownTestSuite()
    {
        gRenderDevice = nullptr;
        GlTestOf::TearDownTestSuite();
    }
    void SetUp() override
    {
        GlTestOf::SetUp();
        gRenderDevice = device;
        VertexFormat::ResetArrays();
        ASSERT_TRUE(SetShaders(true));
    }
    void TearDown() override
    {
        GlTestOf::TearDown();
        VertexFormat::ResetArrays();
        EXPECT_TRUE(SetShaders(true));  // the next suite finds the device as it was opened
    }
};

// The RGBA bytes of one pixel of what is being drawn (x, y from the bottom left).
inline std::vector<std::uint8_t> ReadPixel(int x, int y)
{
    std::vector<std::uint8_t> rgba;
    ReadFramebufferRgba(x, y, 1, 1, rgba);
    return rgba;
}

// Counts the calls made through chosen entries of the GL table while it lives.
//     GlCallCounter calls;
//     calls.Watch<&GlEntryPoints::EnableClientState>("EnableClientState");
//     ... draw ...;  EXPECT_EQ(calls["EnableClientState"], 0);
class GlCallCounter {
public:
    GlCallCounter() { Current() = this; }
    ~GlCallCounter()
    {
        for (auto& restore : restores)
            restore();
        Current() = nullptr;
    }
    GlCallCounter(const GlCallCounter&) = delete;
    GlCallCounter& operator=(const GlCallCounter&) = delete;

    template <auto Member>
    void Watch(const char* name)
    {
        Hook<Member>::Install(name);
        restores.push_back(&Hook<Member>::Restore);
    }

    int operator[](const std::string& name) const
    {
        auto it = counts.find(name);
        return it == counts.end() ? 0 : it->second;
    }
    int Total() const
    {
        int total = 0;
        for (const auto& entry : counts)
            total += entry.second;
        return total;
    }
    void Reset() { counts.clear(); }

private:
    template <auto Member>
    struct Hook;

    template <class R, class... Args, R (*GlEntryPoints::*Member)(Args...)>
    struct Hook<Member> {
        static inline R (*original)(Args...) = nullptr;
        static inline const char* name = nullptr;

        static R Call(Args... args)
        {
            if (GlCallCounter* counter = Current())
                ++counter->counts[name];
            return original(args...);
        }
        static void Install(const char* hookName)
        {
            name = hookName;
            original = gl.*Member;
            gl.*Member = &Call;
        }
        static void Restore() { gl.*Member = original; }
    };

    static GlCallCounter*& Current()
    {
        static GlCallCounter* current = nullptr;
        return current;
    }

    std::map<std::string, int> counts;
    std::vector<void (*)()> restores;
};

}  // namespace render_test
