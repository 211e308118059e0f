#pragma once
// Reads one named section of a 64-bit little-endian ELF file.

#include <optional>
#include <string>

// The section's bytes; nullopt when the file is not such an ELF file or lacks the section.
std::optional<std::string> ReadElfSection(const std::string& path, const std::string& name);
