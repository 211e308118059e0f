/*
 * Finds a section by name by walking the ELF structures in order: file header, section table,
 * table of section names, then the contents. Each step checks what it read before the next one
 * uses it, and any failure ends in nullopt.
 */
#include "ElfSection.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <vector>

namespace {

// Section contents beyond this size are not ours to read.
constexpr uint64_t kMaxSectionBytes = 1 << 20;

bool ReadAt(std::ifstream& in, uint64_t offset, void* data, size_t size) {
  // A short read leaves the stream in a failed state, in which the seek below would do nothing.
  in.clear();
  in.seekg(static_cast<std::streamoff>(offset));
  in.read(static_cast<char*>(data), static_cast<std::streamsize>(size));
  return in.gcount() == static_cast<std::streamsize>(size);
}

bool IsElf64LittleEndian(const Elf64_Ehdr& header) {
  // The size of a table entry must equal the struct, because the whole table is read straight into
  // an array.
  return std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_ident[EI_CLASS] == ELFCLASS64 &&
         header.e_ident[EI_DATA] == ELFDATA2LSB && header.e_shentsize == sizeof(Elf64_Shdr);
}

std::optional<std::vector<Elf64_Shdr>> SectionHeaders(std::ifstream& in, const Elf64_Ehdr& header) {
  if (header.e_shoff == 0) return std::nullopt;
  Elf64_Shdr first{};
  if (!ReadAt(in, header.e_shoff, &first, sizeof first)) return std::nullopt;
  // Files with very many sections keep the real count in the first header.
  uint64_t count = header.e_shnum ? header.e_shnum : first.sh_size;
  // Bounds the allocation below, as the count comes from the file.
  if (count == 0 || count > 65535) return std::nullopt;
  std::vector<Elf64_Shdr> sections(count);
  if (!ReadAt(in, header.e_shoff, sections.data(), count * sizeof(Elf64_Shdr))) return std::nullopt;
  return sections;
}

std::optional<std::string> Contents(std::ifstream& in, const Elf64_Shdr& section) {
  // A NOBITS section has a size but takes up no bytes in the file.
  if (section.sh_type == SHT_NOBITS || section.sh_size > kMaxSectionBytes) return std::nullopt;
  std::string bytes(section.sh_size, '\0');
  if (!ReadAt(in, section.sh_offset, bytes.data(), bytes.size())) return std::nullopt;
  return bytes;
}

}  // namespace

std::optional<std::string> ReadElfSection(const std::string& path, const std::string& name) {
  std::ifstream in(path, std::ios::binary);
  Elf64_Ehdr header{};
  if (!in || !ReadAt(in, 0, &header, sizeof header) || !IsElf64LittleEndian(header)) return std::nullopt;
  std::optional<std::vector<Elf64_Shdr>> sections = SectionHeaders(in, header);
  if (!sections) return std::nullopt;
  // An index too large for the header field is marked by SHN_XINDEX and kept in the first
  // section's sh_link.
  uint64_t namesIndex = header.e_shstrndx == SHN_XINDEX ? (*sections)[0].sh_link : header.e_shstrndx;
  if (namesIndex >= sections->size()) return std::nullopt;
  std::optional<std::string> names = Contents(in, (*sections)[namesIndex]);
  if (!names) return std::nullopt;
  for (const Elf64_Shdr& section : *sections) {
    if (section.sh_name >= names->size()) continue;
    // Since c_str() ends in a null, the comparison stops there even if the table's last name is
    // not terminated. The first match decides, and its contents may still be refused as too large.
    if (std::strcmp(names->c_str() + section.sh_name, name.c_str()) == 0) return Contents(in, section);
  }
  return std::nullopt;
}
