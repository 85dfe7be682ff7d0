#include "ui/BgLoadingScreen.h"

void BgLoadingScreen::Begin(const std::string& fromScene, const std::string& toScene)
{
    source = fromScene;
    target = toScene;
    active = true;
}

void BgLoadingScreen::End()
{
    source.clear();
    target.clear();
    active = false;
}
