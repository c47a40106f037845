#include <cstdio>

int main()
{
    std::puts("Chess: the game window is not built yet.");
    return 0;
}
