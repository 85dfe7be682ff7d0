#pragma once
// What the renderer's tests share: a real device on Mesa (SDL's offscreen driver, or Xvfb), the
// resource directory the program files are read from, and a counter of GL calls.

#include "core/Log.h"
#include "core/ResourceManager.h"
#include "device/RenderDevice.h"
#include "platform/Gl.h"
#include "platform/Window.h"
#include "render/VertexFormat.h"
#include "tests/device/DeviceTestSupport.h"
#include "tests/render/GlTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace render_test {

using device_test::LogCapture;

// "Resource/" in the working directory, made the resource manager's prefix: "Shader" is the
// repository's Asset/Shader, "Test" holds files a test writes.
inline void PrepareResourceDirectory()
{
    CreateResourceManager("Resource");
    namespace fs = std::filesystem;
    fs::create_directories("Resource/Test");
    const fs::path shaders = fs::path(GAME_SOURCE_DIR) / "Asset" / "Shader";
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

// The test program's one device (tests/render/GlTestSupport.h: opened by the first test that
// needs it, closed when the program ends), as the renderer's tests use it. Pictures are drawn
// into its bottom-left kSize x kSize pixels.
class GlDevice {
public:
    static constexpr int kSize = 256;

    bool Open()
    {
        device = OpenTestDevice();
        return device != nullptr;
    }
    // Makes the context current, takes the entry points back, clears stale GL errors and the
    // vertex arrays' table.
    bool Resume()
    {
        if (!device || !device->GetWindow()->MakeCurrent() || !device->CheckCapabilities())
            return false;
        gRenderDevice = device;
        while (gl.GetError() != GL_NO_ERROR) {
        }
        VertexFormat::ResetArrays();
        return true;
    }
    // Turns shader programs on or off as the capability check decides them.
    bool SetShaders(bool on)
    {
        device->GetDisplaySettings().useShaders = on;
        if (!on) {
            // Programs a test left enabled would stand in for the fixed-function path.
            gl.Disable(GL_VERTEX_PROGRAM_ARB);
            gl.Disable(GL_FRAGMENT_PROGRAM_ARB);
        }
        return device->CheckCapabilities() && device->UseShaders() == on;
    }

    RenderDevice* device = nullptr;
};

// A test with the device of its suite, shader programs on, the GL error state clear at the end.
class GlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        PrepareResourceDirectory();
        ASSERT_TRUE(Gl().Open());
    }
    void SetUp() override
    {
        ASSERT_TRUE(Gl().Resume());
        ASSERT_TRUE(Gl().SetShaders(true));
        device = Gl().device;
    }
    void TearDown() override
    {
        EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
        VertexFormat::ResetArrays();
        gl.Disable(GL_VERTEX_PROGRAM_ARB);
        gl.Disable(GL_FRAGMENT_PROGRAM_ARB);
        device->ResetTextureUnits();
        EXPECT_TRUE(Gl().SetShaders(true));  // the next suite finds the device as it was opened
    }

    static GlDevice& Gl()
    {
        static GlDevice shared;
        return shared;
    }

    RenderDevice* device = nullptr;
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
