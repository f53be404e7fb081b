// The phone library as the phone's loader sees it: its ELF program headers and dynamic symbols,
// read from the built file (for the host build as for each ARM build).
#include <elf.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/emulator.h"

namespace {

// Current phone systems map native libraries with 16 KB pages.
constexpr std::uint64_t kPhonePageSize = 16384;

// One PT_LOAD entry, widened to 64 bits so that both ELF classes share the same checks.
struct LoadSegment {
    std::uint64_t offset, vaddr, align;
};

// The other fields are complete only while error is empty, because reading stops where error is
// set.
struct ElfFacts {
    std::string error; // Empty when the file was read.
    unsigned char elfClass = 0;
    std::uint16_t type = 0, machine = 0;
    std::vector<LoadSegment> loads;
    bool executableStack = true; // Until a PT_GNU_STACK says otherwise.
    bool textRelocations = false;
    std::set<std::string>
        exported; // Defined global and weak dynamic symbols of default visibility.
};

// Copies a T from any offset, or returns false if it would pass the end. Testing the offset first
// keeps the subtraction from wrapping, and no sum is formed that a huge offset could overflow:
// with 10 bytes and offset 8, 2 remain and a 4-byte T is refused. memcpy is used because the
// offset need not be aligned for T.
template <typename T> bool readAt(const std::string& bytes, std::uint64_t at, T& out) {
    if (at > bytes.size() || bytes.size() - at < sizeof(T)) return false;
    std::memcpy(&out, bytes.data() + at, sizeof(T));
    return true;
}

// The five ELF structs are parameters so that one body serves 32-bit and 64-bit files. The caller
// must have checked the magic, class and byte order. A header outside the file sets error, while a
// dynamic or symbol table that runs past the end only cuts that table short.
template <typename Ehdr, typename Phdr, typename Shdr, typename Sym, typename Dyn>
void readElf(const std::string& bytes, ElfFacts& facts) {
    Ehdr header;
    if (!readAt(bytes, 0, header)) {
        facts.error = "short file";
        return;
    }
    facts.type = header.e_type;
    facts.machine = header.e_machine;
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        Phdr ph;
        // The step is the entry size stated in the file, and the index is widened first so that
        // the product is computed in 64 bits.
        if (!readAt(bytes, header.e_phoff + std::uint64_t{i} * header.e_phentsize, ph)) {
            facts.error = "program header outside the file";
            return;
        }
        if (ph.p_type == PT_LOAD) facts.loads.push_back({ph.p_offset, ph.p_vaddr, ph.p_align});
        if (ph.p_type == PT_GNU_STACK) facts.executableStack = (ph.p_flags & PF_X) != 0;
    }
    // All section headers are read before any is used, because a symbol table refers to its string
    // table by index and that section may come later.
    std::vector<Shdr> sections(header.e_shnum);
    for (unsigned i = 0; i < header.e_shnum; ++i) {
        if (!readAt(bytes, header.e_shoff + std::uint64_t{i} * header.e_shentsize, sections[i])) {
            facts.error = "section header outside the file";
            return;
        }
    }
    for (const Shdr& section : sections) {
        if (section.sh_type == SHT_DYNAMIC) {
            for (std::uint64_t at = 0; at + sizeof(Dyn) <= section.sh_size; at += sizeof(Dyn)) {
                Dyn entry;
                if (!readAt(bytes, section.sh_offset + at, entry)) break;
                // A linker can announce text relocations by a tag of their own or by a bit in
                // DT_FLAGS, so both are looked for.
                if (entry.d_tag == DT_TEXTREL ||
                    (entry.d_tag == DT_FLAGS && (entry.d_un.d_val & DF_TEXTREL)))
                    facts.textRelocations = true;
            }
        }
        // For a dynamic symbol table, sh_link is the index of the section with its names; an index
        // out of range skips the table.
        if (section.sh_type != SHT_DYNSYM || section.sh_link >= sections.size()) continue;
        const Shdr& names = sections[section.sh_link];
        // Starts at the second entry, since ELF reserves symbol 0 as an undefined placeholder.
        for (std::uint64_t at = sizeof(Sym); at + sizeof(Sym) <= section.sh_size;
             at += sizeof(Sym)) {
            Sym symbol;
            if (!readAt(bytes, section.sh_offset + at, symbol)) break;
            // The binding is in the upper four bits of st_info, and the visibility in the lowest
            // two of st_other. An undefined symbol is one the library imports, so it is no export.
            unsigned bind = symbol.st_info >> 4;
            bool visible = (symbol.st_other & 0x3) == STV_DEFAULT;
            if (symbol.st_shndx == SHN_UNDEF || !visible ||
                (bind != STB_GLOBAL && bind != STB_WEAK))
                continue;
            std::uint64_t name = names.sh_offset + symbol.st_name;
            if (name >= bytes.size()) continue;
            // The name runs to its NUL; in a damaged file the string's own terminator ends it at
            // the last byte.
            facts.exported.insert(std::string(bytes.c_str() + name));
        }
    }
}

ElfFacts readElfFile(const std::string& path) {
    ElfFacts facts;
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The size test comes first because the magic, class and byte order are all read from the
    // first EI_NIDENT bytes. A file that cannot be opened gives no bytes and ends here as well.
    if (bytes.size() < EI_NIDENT || std::memcmp(bytes.data(), ELFMAG, SELFMAG) != 0) {
        facts.error = "not an ELF file: " + path;
        return facts;
    }
    // The file is read in this processor's byte order; every phone processor is little-endian.
    const unsigned char order =
        std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
    if (static_cast<unsigned char>(bytes[EI_DATA]) != order) {
        facts.error = "byte order differs from this processor's";
        return facts;
    }
    facts.elfClass = static_cast<unsigned char>(bytes[EI_CLASS]);
    if (facts.elfClass == ELFCLASS64)
        readElf<Elf64_Ehdr, Elf64_Phdr, Elf64_Shdr, Elf64_Sym, Elf64_Dyn>(bytes, facts);
    else if (facts.elfClass == ELFCLASS32)
        readElf<Elf32_Ehdr, Elf32_Phdr, Elf32_Shdr, Elf32_Sym, Elf32_Dyn>(bytes, facts);
    else
        facts.error = "unknown ELF class";
    return facts;
}

// The JNI names of the natives the Java class declares, and JNI_OnLoad: what the library must
// export, and all it may.
std::set<std::string> expectedExports() {
    // If the Java file cannot be read, only JNI_OnLoad remains in the set, which the caller's test
    // on the set's size turns into a clear failure.
    std::ifstream in(BOLTWICK_GAME_NATIVE_JAVA);
    std::stringstream text;
    text << in.rdbuf();
    std::string java = text.str();
    std::set<std::string> names = {"JNI_OnLoad"};
    // Matches the word native, a return type that may have brackets, and a name before a
    // parenthesis: "native int[] sizes(" yields sizes. A return type written with dots or angle
    // brackets would not match.
    std::regex native(R"(\bnative\s+[\w\[\]]+\s+(\w+)\s*\()");
    for (auto it = std::sregex_iterator(java.begin(), java.end(), native);
         it != std::sregex_iterator(); ++it) {
        std::string method = (*it)[1];
        // JNI writes an underscore in a method name as _1, so joining prefix and name is right
        // only for names without one.
        EXPECT_EQ(method.find('_'), std::string::npos) << method << " would need JNI escaping";
        names.insert("Java_com_boltwick_robotworkshop_GameNative_" + method);
    }
    return names;
}

class PhoneLibrary : public ::testing::Test {
  protected:
    // The library is read once for the whole suite. A failed read is kept in error, which is why
    // each test asserts on it first.
    static void SetUpTestSuite() { library_ = readElfFile(BOLTWICK_NATIVE_LIBRARY); }
    static ElfFacts library_;
};

ElfFacts PhoneLibrary::library_;

TEST_F(PhoneLibrary, IsASharedObjectForThisProcessorWithoutTextRelocations) {
    ASSERT_EQ(library_.error, "");
    // The test program's own ELF header supplies the expected processor and class, so the same
    // test suits each build target.
    ElfFacts self = readElfFile(test_support::selfExecutable());
    ASSERT_EQ(self.error, "");
    EXPECT_EQ(library_.type, ET_DYN);
    EXPECT_EQ(library_.machine, self.machine) << "built for another processor than its tests";
    EXPECT_EQ(library_.elfClass, self.elfClass);
    // Position-independent code needs no relocations in the code pages.
    EXPECT_FALSE(library_.textRelocations);
    EXPECT_FALSE(library_.executableStack);
}

// The alignment must be a multiple of 16384, so 4096 fails and 65536 passes. The difference of
// address and offset is unsigned and may wrap, which does no harm because 16384 divides 2^64.
TEST_F(PhoneLibrary, EveryLoadSegmentIsAlignedForSixteenKilobytePages) {
    ASSERT_EQ(library_.error, "");
    ASSERT_FALSE(library_.loads.empty());
    for (const LoadSegment& load : library_.loads) {
        SCOPED_TRACE("segment at offset " + std::to_string(load.offset));
        EXPECT_GE(load.align, kPhonePageSize);
        EXPECT_EQ(load.align % kPhonePageSize, 0u);
        // The loader maps whole pages: file offset and address must agree within a page.
        EXPECT_EQ((load.vaddr - load.offset) % kPhonePageSize, 0u);
    }
}

TEST_F(PhoneLibrary, ExportsExactlyJniOnLoadAndTheDeclaredNatives) {
    ASSERT_EQ(library_.error, "");
    std::set<std::string> expected = expectedExports();
    ASSERT_GT(expected.size(), 10u) << "no natives read from " << BOLTWICK_GAME_NATIVE_JAVA;
    std::vector<std::string> extra, missing;
    // Compares in both directions, so that a stray export and a native left out are reported
    // apart.
    for (const auto& name : library_.exported)
        if (!expected.count(name)) extra.push_back(name);
    for (const auto& name : expected)
        if (!library_.exported.count(name)) missing.push_back(name);
    // GoogleTest evaluates the streamed message only when the check fails, so front() is not
    // called on an empty vector.
    EXPECT_TRUE(extra.empty()) << extra.size() << " more, the first: " << extra.front();
    EXPECT_TRUE(missing.empty()) << missing.size() << " missing, the first: " << missing.front();
}

} // namespace
