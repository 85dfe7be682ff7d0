// ui_demo with the game's own window classes and scenes (see tools/demo/UiDemo.h).

#include "app/Registry.h"
#include "tools/demo/UiDemo.h"

int main(int argc, char** argv)
{
    return RunUiDemo(argc, argv, &RegisterGameClasses);
}
