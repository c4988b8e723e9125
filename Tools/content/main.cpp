// kovi5-content: builds our own content in the engine's formats.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
        std::printf("usage: kovi5-content COMMAND ...\n");
        return argc < 2 ? 1 : 0;
    }
    std::fprintf(stderr, "kovi5-content: unknown command '%s'\n", argv[1]);
    return 1;
}
