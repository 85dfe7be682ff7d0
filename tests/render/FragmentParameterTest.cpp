// Fragment-program environment parameters through the device: inside a render-queue flush a
// value already sent is not sent again (llvmpipe restores its whole fragment state after every
// write); outside a flush, and after anything else may have written GL directly, every value
// reaches GL.

#include "render/Drawable.h"
#include "render/RenderQueue.h"

#include "tests/render/RenderTestSupport.h"

#include <array>
#include <vector>

namespace {

std::array<float, 4> ReadParameter(int index)
{
    std::array<float, 4> value{};
    gl.GetProgramEnvParameterfvARB(GL_FRAGMENT_PROGRAM_ARB, static_cast<GLuint>(index), value.data());
    return value;
}

// Writes fixed fragment parameters on each draw, as a material does.
class ParameterDrawable : public Drawable {
public:
    ParameterDrawable(RenderDevice* device, float alpha) : device(device), alpha(alpha) {}
    void Draw() override
    {
        device->SetFragmentParameter(0, 0.25f, 0.5f, 0.75f, 1.0f);
        device->SetFragmentParameter(1, alpha, alpha, alpha, alpha);
    }

private:
    RenderDevice* device;
    float alpha;
};

class FragmentParameterTest : public render_test::GlTest {};

TEST_F(FragmentParameterTest, ARunSendsEachChangedValueOnce)
{
    device->BeginParameterRun();
    const std::uint64_t before = device->GetFragmentParameterWrites();
    device->SetFragmentParameter(2, 1, 2, 3, 4);
    device->SetFragmentParameter(2, 1, 2, 3, 4);
    EXPECT_EQ(device->GetFragmentParameterWrites() - before, 1u);
    device->SetFragmentParameter(2, 1, 2, 3, 5);  // one component differs
    EXPECT_EQ(device->GetFragmentParameterWrites() - before, 2u);
    EXPECT_EQ(ReadParameter(2), (std::array<float, 4>{1, 2, 3, 5}));
    device->SetFragmentParameter(3, 1, 2, 3, 5);  // another index is its own value
    EXPECT_EQ(device->GetFragmentParameterWrites() - before, 3u);
    device->EndParameterRun();
}

TEST_F(FragmentParameterTest, IndicesBeyondTheKnownOnesAreAlwaysSent)
{
    device->BeginParameterRun();
    const std::uint64_t before = device->GetFragmentParameterWrites();
    device->SetFragmentParameter(40, 1, 1, 1, 1);
    device->SetFragmentParameter(40, 1, 1, 1, 1);
    EXPECT_EQ(device->GetFragmentParameterWrites() - before, 2u);
    EXPECT_EQ(ReadParameter(40), (std::array<float, 4>{1, 1, 1, 1}));
    device->EndParameterRun();
}

TEST_F(FragmentParameterTest, OutsideARunEveryValueIsSent)
{
    const std::uint64_t before = device->GetFragmentParameterWrites();
    device->SetFragmentParameter(0, 1, 1, 1, 1);
    device->SetFragmentParameter(0, 1, 1, 1, 1);
    EXPECT_EQ(device->GetFragmentParameterWrites() - before, 2u);
}

TEST_F(FragmentParameterTest, ADirectWriteBetweenRunsIsOverwrittenByTheNextRun)
{
    device->BeginParameterRun();
    device->SetFragmentParameter(0, 0.5f, 0.5f, 0.5f, 0.5f);
    device->EndParameterRun();
    // A post pass writes the same parameter straight to GL.
    gl.ProgramEnvParameter4fARB(GL_FRAGMENT_PROGRAM_ARB, 0, 9, 9, 9, 9);
    device->BeginParameterRun();
    device->SetFragmentParameter(0, 0.5f, 0.5f, 0.5f, 0.5f);
    device->EndParameterRun();
    EXPECT_EQ(ReadParameter(0), (std::array<float, 4>{0.5f, 0.5f, 0.5f, 0.5f}));
}

TEST_F(FragmentParameterTest, AFlushSendsRepeatedMaterialValuesOnce)
{
    RenderQueue queue;
    std::vector<ParameterDrawable> drawables(5, ParameterDrawable(device, 0.5f));
    drawables.emplace_back(device, 0.8f);
    const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    queue.Reset();
    for (ParameterDrawable& drawable : drawables)
        queue.Add(0, &drawable, matrix, nullptr, 0.0f);
    gl.ProgramEnvParameter4fARB(GL_FRAGMENT_PROGRAM_ARB, 1, 9, 9, 9, 9);
    const std::uint64_t before = device->GetFragmentParameterWrites();
    queue.Flush(0, RenderQueue::kSortNone);
    // Parameter 0 once; parameter 1 once per value.
    EXPECT_EQ(device->GetFragmentParameterWrites() - before, 3u);
    EXPECT_EQ(ReadParameter(1), (std::array<float, 4>{0.8f, 0.8f, 0.8f, 0.8f}));

    // The next flush starts from nothing known: a pass in between may have changed GL.
    gl.ProgramEnvParameter4fARB(GL_FRAGMENT_PROGRAM_ARB, 0, 9, 9, 9, 9);
    queue.Flush(0, RenderQueue::kSortNone);
    EXPECT_EQ(ReadParameter(0), (std::array<float, 4>{0.25f, 0.5f, 0.75f, 1.0f}));
    // Outside a flush the device sends every value again.
    const std::uint64_t after = device->GetFragmentParameterWrites();
    drawables[0].Draw();
    EXPECT_EQ(device->GetFragmentParameterWrites() - after, 2u);
}

}  // namespace
