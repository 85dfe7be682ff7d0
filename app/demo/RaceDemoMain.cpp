// race_demo with the game's own window classes and scenes (see tools/racedemo/RaceDemo.h).

#include "app/Registry.h"
#include "tools/racedemo/RaceDemo.h"

int main(int argc, char** argv)
{
    return RunRaceDemo(argc, argv, &RegisterGameClasses);
}
