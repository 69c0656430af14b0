// The game's entry point: flags only. The frame loop itself lives in the engine.
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help") { std::puts("usage: overpaint [--headless] [--frames N]"); return 0; }
    }
    return 0;
}
