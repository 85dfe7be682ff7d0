#include "platform/Gl.h"

#include <gtest/gtest.h>

#include <string>

TEST(GlLoaderTest, ExtensionsMatchOnlyWholeEntries)
{
    const char* list = "GL_ARB_multitexture GL_EXT_bgra2 GL_ARB_vertex_program GL_EXT_stencil_wrap";
    struct Case {
        const char* name;
        bool found;
    } cases[] = {
        {"GL_ARB_multitexture", true},    // first entry
        {"GL_EXT_stencil_wrap", true},    // last entry
        {"GL_ARB_vertex_program", true},
        {"GL_EXT_bgra", false},           // only a longer name has it as a prefix
        {"GL_ARB_vertex", false},
        {"vertex_program", false},        // the tail of an entry
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HasGlExtension(list, c.name), c.found) << c.name;
    EXPECT_FALSE(HasGlExtension(nullptr, "GL_EXT_bgra"));
}

TEST(GlLoaderTest, FindsExtensionsInAListLongerThanAnyFixedBuffer)
{
    // Real lists run to about 8 KB; the search must see all of it.
    std::string list;
    for (int i = 0; i < 2000; ++i)
        list += "GL_VENDOR_extension_" + std::to_string(i) + " ";
    list += "GL_EXT_texture_compression_s3tc";
    EXPECT_TRUE(HasGlExtension(list.c_str(), "GL_EXT_texture_compression_s3tc"));
    EXPECT_TRUE(HasGlExtension(list.c_str(), "GL_VENDOR_extension_1999"));
    EXPECT_FALSE(HasGlExtension(list.c_str(), "GL_VENDOR_extension_2000"));
}

TEST(GlLoaderTest, NothingLoadsWithoutAContext)
{
    ClearGlEntryPoints();
    EXPECT_EQ(GetGlProcAddress("glClear"), nullptr);
    EXPECT_FALSE(LoadGlCoreEntryPoints());
    std::vector<std::uint8_t> pixels;
    EXPECT_FALSE(ReadFramebufferRgba(0, 0, 4, 4, pixels));
}
