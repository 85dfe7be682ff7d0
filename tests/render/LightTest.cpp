// The scene light: defaults, scaling, and what it gives GL light 0 and the programs.

#include "render/Light.h"

#include "render/Camera.h"
#include "tests/render/RenderTestSupport.h"

using render_test::GlCallCounter;

namespace {

// Tests on this fixture need the GL context, the device and SetShaders; the scaling test below
// works on a bare Light and uses none of them.
class LightGlTest : public render_test::GlTest {};

}  // namespace

TEST(LightTest, ScaleMultipliesColoursButNotAlphaAndAddsUp)
{
    Light light;
    EXPECT_EQ(light.GetToLight(), Vector3(0, 0, 1));
    // The first factor is for ambient and the second for diffuse. Defaults of 0.4 and 1 become 0.4
    // and 0.1, and alpha stays 1.
    light.Scale(1.0f, 0.1f);
    EXPECT_FLOAT_EQ(light.GetAmbient()[0], 0.4f);
    EXPECT_FLOAT_EQ(light.GetAmbient()[3], 1.0f);
    EXPECT_FLOAT_EQ(light.GetDiffuse()[0], 0.1f);
    EXPECT_FLOAT_EQ(light.GetDiffuse()[2], 0.1f);
    EXPECT_FLOAT_EQ(light.GetDiffuse()[3], 1.0f);
    // Scaling works on the current colours, not on the ones first set: 0.4 * 0.5 = 0.2 and 0.1 *
    // 0.5 = 0.05.
    light.Scale(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(light.GetAmbient()[1], 0.2f);
    EXPECT_FLOAT_EQ(light.GetDiffuse()[1], 0.05f);
}

TEST_F(LightGlTest, ADefaultLightShinesStraightDown)
{
    Light* light = new Light;
    light->SetDesc(LightDesc());
    Camera* camera = new Camera(Vector3(), Vector3(0, 1, 0), Vector3(0, 0, 1), Matrix4());
    gl.MatrixMode(GL_MODELVIEW);
    // GL transforms a light position by the modelview matrix current when it is set. With identity
    // loaded, the value read back is the world direction itself, and w = 0 marks it as a
    // direction.
    gl.LoadIdentity();
    light->Apply(*camera);
    float position[4];
    gl.GetLightfv(GL_LIGHT0, GL_POSITION, position);
    EXPECT_EQ(position[0], 0.0f);
    EXPECT_EQ(position[1], 0.0f);
    EXPECT_EQ(position[2], 1.0f);
    EXPECT_EQ(position[3], 0.0f);
    // The camera looks along +y with z up: up in the world is +y in eye space.
    float eye[4];
    // Vertex programs get the direction from environment parameter 2, already turned into eye
    // space.
    gl.GetProgramEnvParameterfvARB(GL_VERTEX_PROGRAM_ARB, 2, eye);
    EXPECT_NEAR(eye[0], 0.0f, 1e-6f);
    EXPECT_NEAR(eye[1], 1.0f, 1e-6f);
    EXPECT_NEAR(eye[2], 0.0f, 1e-6f);
    EXPECT_EQ(eye[3], 0.0f);
    camera->Release();
    light->Release();
}

TEST_F(LightGlTest, WithoutProgramsApplyIsOneGlCall)
{
    // Switched off before the counters are set up, so that the calls made by the switch itself are
    // not counted.
    ASSERT_TRUE(SetShaders(false));
    Light light;
    Camera camera(Vector3(), Vector3(0, 1, 0), Vector3(0, 0, 1), Matrix4());
    GlCallCounter calls;
    calls.Watch<&GlEntryPoints::Lightfv>("Lightfv");
    calls.Watch<&GlEntryPoints::ProgramEnvParameter4fARB>("ProgramEnvParameter4fARB");
    calls.Watch<&GlEntryPoints::LoadMatrixf>("LoadMatrixf");
    calls.Watch<&GlEntryPoints::MatrixMode>("MatrixMode");
    light.Apply(camera);
    EXPECT_EQ(calls["Lightfv"], 1);
    // The total covers all four watched functions, so Apply neither touches the matrices nor feeds
    // the program parameter here.
    EXPECT_EQ(calls.Total(), 1);
}

TEST_F(LightGlTest, EnableGivesTheDeviceItsColoursAndSwitchesLightZeroOn)
{
    LightDesc desc;
    desc.ambient[0] = 0.3f;
    desc.diffuse[1] = 0.7f;
    Light* light = new Light;
    light->SetDesc(desc);
    // Off beforehand, so that the light being on afterwards is the work of Enable.
    gl.Disable(GL_LIGHT0);
    light->Enable();
    EXPECT_TRUE(gl.IsEnabled(GL_LIGHT0));
    float ambient[4], diffuse[4];
    gl.GetLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    gl.GetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(ambient[0], 0.3f);
    // The description's other components keep their defaults, such as 0.4 here.
    EXPECT_FLOAT_EQ(ambient[1], 0.4f);
    EXPECT_FLOAT_EQ(diffuse[1], 0.7f);
    // The device falls back to these colours after a material that had its own.
    const float red[4] = {1, 0, 0, 1};
    device->SetLightColors(red, red);
    device->ResetLightColors();
    gl.GetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    // Red has 1 in this component too, so the next check is the telling one: green was 0 under the
    // material's colours and is back at 0.7.
    EXPECT_FLOAT_EQ(diffuse[0], 1.0f);
    EXPECT_FLOAT_EQ(diffuse[1], 0.7f);
    light->Release();
}
