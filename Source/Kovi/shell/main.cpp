// The program's entry: until the shell is built it parses its options, reports what it cannot do yet and exits.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("usage: kovi5 [--root DIR] [--user DIR] [--headless]\n");
            return 0;
        }
    }
    std::printf("Kovi 5: the program window is not available yet.\n");
    return 0;
}
