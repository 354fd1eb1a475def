// The export lists: each library exports exactly its functions, by their
// undecorated names, and nothing else (read from the file's dynamic symbol
// table).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <elf.h>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// The names of the defined global functions and objects in a shared
// library's dynamic symbol table.
std::set<std::string> DefinedExports(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::set<std::string> names;
    if (file.size() < sizeof(Elf64_Ehdr))
        return names;
    Elf64_Ehdr header;
    std::memcpy(&header, file.data(), sizeof(header));
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_shoff + header.e_shnum * sizeof(Elf64_Shdr) > file.size())
        return names;
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    std::memcpy(sections.data(), file.data() + header.e_shoff, header.e_shnum * sizeof(Elf64_Shdr));
    for (const Elf64_Shdr& section : sections) {
        if (section.sh_type != SHT_DYNSYM || section.sh_link >= sections.size())
            continue;
        const Elf64_Shdr& strings = sections[section.sh_link];
        for (size_t off = 0; off + sizeof(Elf64_Sym) <= section.sh_size; off += sizeof(Elf64_Sym)) {
            Elf64_Sym sym;
            std::memcpy(&sym, file.data() + section.sh_offset + off, sizeof(sym));
            int binding = ELF64_ST_BIND(sym.st_info);
            if (sym.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK))
                continue;
            names.insert(std::string(file.data() + strings.sh_offset + sym.st_name));
        }
    }
    return names;
}

TEST(ExportsTest, KVOperationsExportsItsTenFunctionsAlone) {
    std::set<std::string> want = {
        "AddUserToGroup", "AddWindowsUser", "DelWindowsUser",  "GetOSVersion",     "GetSysTzInfo",
        "GetUserRights",  "IsUserPresent",  "IsValidPassword", "SetRegPermission", "StringCompare"};
    EXPECT_EQ(DefinedExports(KVOPERATIONS_MODULE), want);
}

TEST(ExportsTest, KVOps2kExportsItsOneFunctionAlone) {
    EXPECT_EQ(DefinedExports(KVOPS2K_MODULE), std::set<std::string>{"AddUserToGroup2k"});
}

} // namespace
