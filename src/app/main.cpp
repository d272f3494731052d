#include <string>
#include <vector>

#include "game/GameApp.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return fp::runGame(args, argc > 0 ? argv[0] : "fossil-puzzle");
}
