// A stand-in for the user's music player, registered as a desktop application
// by the hand-over test: "fakeplayer OUT ARG..." writes each ARG's bytes,
// each followed by a NUL, to OUT (made under another name, then renamed, so
// that OUT appears whole).

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char* argv[])
{
    if (argc < 2)
        return 2;
    const std::string out = argv[1];
    const std::string part = out + ".part";
    std::FILE* file = std::fopen(part.c_str(), "wb");
    if (!file)
        return 1;
    for (int i = 2; i < argc; ++i)
        std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, file);
    if (std::fclose(file) != 0)
        return 1;
    return std::rename(part.c_str(), out.c_str()) == 0 ? 0 : 1;
}
