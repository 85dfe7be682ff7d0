#pragma once
// The car's picture as the GL holds it: level 0 of the car's texture read back into an image of
// the format the car's pictures are made in (RGBA, BGRA bytes, rows from the bottom). The car
// keeps no copy of its own once the picture is uploaded, so what a test checks is what is drawn.

#include "car/Car.h"
#include "platform/Gl.h"
#include "render/Image.h"
#include "render/Texture.h"

#include <gtest/gtest.h>

inline void ReadCarPicture(const Car& car, Image& picture)
{
    const Texture* texture = car.GetTexture();
    ASSERT_NE(texture, nullptr);
    ASSERT_GT(texture->GetWidth(), 0);
    picture.Init(texture->GetWidth(), texture->GetHeight(), 1, 1, IF_RGBA);
    GLint previous = 0;
    gl.GetIntegerv(GL_PACK_ALIGNMENT, &previous);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.BindTexture(GL_TEXTURE_2D, texture->GetGlName());
    gl.GetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, picture.GetLevelData(0));
    gl.PixelStorei(GL_PACK_ALIGNMENT, previous);
    ASSERT_EQ(gl.GetError(), GLenum(GL_NO_ERROR));
}
