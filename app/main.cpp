#include <cstdio>

int main() {
    std::puts("quorvel-pc: the virtual PC is being built.");
    return 0;
}
