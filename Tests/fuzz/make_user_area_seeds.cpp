// Writes the seed corpus of the user-made scene head into corpus/user_area_head. The first byte of each seed
// picks the stream the entry reads through (even: seekable, odd: one-way). Build and run by hand from the tree:
//   g++ -std=c++20 -I Source Tests/fuzz/make_user_area_seeds.cpp -o /tmp/make_user_area_seeds
//   /tmp/make_user_area_seeds Tests/fuzz/corpus
#include "Engine/files/UserAreaFile.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

void Save(const fs::path& folder, const std::string& name, char stream, const std::string& bytes)
{
    std::ofstream(folder / name, std::ios::binary) << stream << bytes;
}

std::string WithLength(std::string head, uint32_t length)
{
    for (int i = 0; i < 4; ++i) head[size_t(4 + i)] = char(length >> (8 * i) & 0xFF);
    return head;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) return 1;
    const fs::path folder = fs::path(argv[1]) / "user_area_head";
    fs::create_directories(folder);
    std::ostringstream written;
    StreamOutUserAreaHead(written);
    const std::string head = written.str();

    Save(folder, "head", 0, head);
    Save(folder, "head_one_way", 1, head);
    Save(folder, "scene", 0, head + "the editor's own data follows");
    Save(folder, "scene_one_way", 1, head + "the editor's own data follows");
    Save(folder, "cut_in_signature", 0, head.substr(0, head.size() - 3));
    Save(folder, "cut_in_version", 1, head.substr(0, 2));
    Save(folder, "other_version", 0, std::string("\x00\x00\x00\x04", 4) + head.substr(4));
    Save(folder, "long_length", 0, WithLength(head, kUserAreaSignatureLength + 1) + "!");
    Save(folder, "huge_length", 1, WithLength(head, 0x7FFFFFFF));
    Save(folder, "module", 0, std::string("\x7F" "ELF\x02\x01\x01\x00", 8) + std::string(56, '\0'));
    return 0;
}
