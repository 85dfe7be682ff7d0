// Every library of the game and its tools linked whole into one program: an object file that
// two libraries both define a symbol in (a function written twice, a global of one name in two
// folders) stops the link here, even where no single program yet pulls both objects in.
// Running it only proves the static set-up of every object runs side by side.

#include <cstdio>

int main()
{
    std::puts("every library links into one program");
    return 0;
}
