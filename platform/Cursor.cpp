#include "platform/Cursor.h"

#include "platform/CursorFile.h"

#include <SDL2/SDL.h>

namespace {

// SDL has no query for the cursor set last; this remembers the handle given to ApplyCursor.
PlatformCursor* gAppliedCursor = nullptr;

SDL_Cursor* ToSdl(PlatformCursor* cursor)
{
    return reinterpret_cast<SDL_Cursor*>(cursor);
}

}  // namespace

PlatformCursor* CreateSystemCursor(SystemCursor shape)
{
    SDL_SystemCursor id = SDL_SYSTEM_CURSOR_ARROW;
    switch (shape) {
    case SystemCursor::Arrow: id = SDL_SYSTEM_CURSOR_ARROW; break;
    case SystemCursor::Cross: id = SDL_SYSTEM_CURSOR_CROSSHAIR; break;
    case SystemCursor::SizeWestEast: id = SDL_SYSTEM_CURSOR_SIZEWE; break;
    case SystemCursor::SizeNorthSouth: id = SDL_SYSTEM_CURSOR_SIZENS; break;
    }
    return reinterpret_cast<PlatformCursor*>(SDL_CreateSystemCursor(id));
}

PlatformCursor* CreateImageCursor(const CursorImage& image)
{
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
        return nullptr;
    // The surface only borrows the pixels; SDL copies them into the cursor.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()), image.width,
                                                              image.height, 32, image.width * 4, SDL_PIXELFORMAT_ABGR8888);
    if (!surface)
        return nullptr;
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, image.hotspotX, image.hotspotY);
    SDL_FreeSurface(surface);
    return reinterpret_cast<PlatformCursor*>(cursor);
}

void DestroyCursor(PlatformCursor* cursor)
{
    if (!cursor)
        return;
    if (cursor == gAppliedCursor)
        gAppliedCursor = nullptr;
    SDL_FreeCursor(ToSdl(cursor));
}

void ApplyCursor(PlatformCursor* cursor)
{
    if (!cursor)
        return;
    gAppliedCursor = cursor;
    SDL_SetCursor(ToSdl(cursor));
}

PlatformCursor* GetAppliedCursor()
{
    return gAppliedCursor;
}

void ShowMouseCursor(bool show)
{
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

bool IsMouseCursorShown()
{
    return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
}
