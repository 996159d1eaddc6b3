#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quoralt {

// Registry value types, with their numbers in the export format ("hex(2):").
enum RegType : uint32_t {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_DWORD_BIG_ENDIAN = 5,
    REG_MULTI_SZ = 7,
    REG_QWORD = 11,
};

// One value as the registry keeps it: a type and raw data. Text types hold
// UTF-16 little-endian code units ending in a NUL.
struct RegValue {
    uint32_t Type = REG_NONE;
    std::vector<uint8_t> Data;

    static RegValue Dword(uint32_t value);
    static RegValue Text(const std::string& utf8, uint32_t type = REG_SZ);
    // The four data bytes as one little-endian number; the caller checks that it is a dword.
    uint32_t DwordBits() const;
    bool operator==(const RegValue&) const = default;
};

// One key: its full path ("HKEY_CURRENT_USER\Software\...") and its values in
// file order. Names compare without regard to letter case, as in the registry.
struct RegKey {
    std::string Path;
    std::vector<std::pair<std::string, RegValue>> Values;

    const RegValue* Find(const std::string& name) const;
    void Set(const std::string& name, RegValue value);
    void Remove(const std::string& name);
};

// The whole store file: keys in file order.
struct RegistryFile {
    std::vector<RegKey> Keys;

    const RegKey* Find(const std::string& path) const;
    RegKey& FindOrAdd(const std::string& path);
};

// Parses registry export text ("Windows Registry Editor Version 5.00" or
// "REGEDIT4"), UTF-8 with or without a byte-order mark, or UTF-16 with one.
// Returns nullopt for anything that is not such a file as a whole: binary
// data, a malformed or cut line, a value outside a key.
std::optional<RegistryFile> ParseRegistryFile(const std::string& bytes);

// The export text of the store, UTF-8, "\n" line ends. Text values that fit
// on one line are written quoted, DWORDs as "dword:", the rest as hex.
std::string SerializeRegistryFile(const RegistryFile& file);

bool EqualNoCase(const std::string& a, const std::string& b);

}  // namespace quoralt
