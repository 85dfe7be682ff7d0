#include "render/Light.h"

#include "platform/Gl.h"
#include "render/Camera.h"
#include "render/RenderDevice.h"
#include "render/TextReader.h"

Light::Light()
{
    SetDesc(LightDesc());
}

void Light::SetDesc(const LightDesc& desc)
{
    toLight = -desc.direction;
    for (int i = 0; i < 4; ++i) {
        ambient[i] = desc.ambient[i];
        diffuse[i] = desc.diffuse[i];
    }
}

void Light::Read(TextReader& reader)
{
    reader.ReadInt();  // not used
    LightDesc desc;
    desc.direction = reader.ReadVector();
    SetDesc(desc);
}

void Light::Apply(Camera& camera) const
{
    const float position[4] = {toLight.x, toLight.y, toLight.z, 0.0f};
    gl.Lightfv(GL_LIGHT0, GL_POSITION, position);
    if (gRenderDevice && gRenderDevice->UseShaders()) {
        const Vector3 eye = camera.GetViewMatrix().TransformVector(toLight);
        gl.ProgramEnvParameter4fARB(GL_VERTEX_PROGRAM_ARB, 2, eye.x, eye.y, eye.z, 0.0f);
    }
}

void Light::Enable() const
{
    // Lights are made and shared before a context exists (tools, scenes made in tests).
    if (!gl.Enable)
        return;
    if (gRenderDevice)
        gRenderDevice->SetDefaultLightColors(ambient, diffuse);
    gl.Enable(GL_LIGHT0);
}

void Light::Scale(float ambientFactor, float diffuseFactor)
{
    for (int i = 0; i < 3; ++i) {
        ambient[i] *= ambientFactor;
        diffuse[i] *= diffuseFactor;
    }
}
