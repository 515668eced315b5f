#include <cstdio>

// Placeholder until the companion is built.
int main() {
    std::puts("calvextool: not built yet");
    return 0;
}
