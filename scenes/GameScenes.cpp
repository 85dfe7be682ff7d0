// The scenes' classes are declared in GameScenes.h; their behaviour grows here.
#include "scenes/GameScenes.h"
#include "scenes/GameSceneWindows.h"
