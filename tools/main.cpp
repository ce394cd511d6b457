#include <cstdio>
#include <cstring>
int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("vrqwuerf %s\n", VRQWUERF_VERSION);
        return 0;
    }
    std::printf("usage: vrqwuerf --help | --version\n");
    return 0;
}
