#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/settings/RegistryFile.h"

namespace quoralt {

// One key of the per-user store file, opened the way the registry opens a
// key. Reads follow the registry's typing; writes change the key in memory
// until Flush writes the whole file at once (a temporary file, then rename),
// so the file on disk is always either the old or the new one.
class RegistryStore {
public:
    // The key, when the file exists, reads as a store file and holds it.
    // A missing, unreadable, corrupt, binary or cut file has no key.
    static std::optional<RegistryStore> OpenExisting(const std::string& file, const std::string& keyPath);

    // The key, created when missing. The file's folder is made when needed. A
    // file that is corrupt is treated as empty and replaced at the next Flush.
    // nullopt when the folder cannot be made or the file exists but cannot be read.
    static std::optional<RegistryStore> OpenOrCreate(const std::string& file, const std::string& keyPath);

    bool ValueExists(const std::string& name) const;
    // A 4-byte REG_DWORD as a signed number; throws Error when the value is
    // missing or of any other type or size.
    int32_t ReadInteger(const std::string& name) const;
    // ReadInteger != 0.
    bool ReadBool(const std::string& name) const;
    // A REG_SZ or REG_EXPAND_SZ up to its first NUL, as stored (nothing is
    // expanded). A missing value is empty text; other types throw Error.
    std::string ReadString(const std::string& name) const;

    void WriteInteger(const std::string& name, int32_t value);
    void WriteBool(const std::string& name, bool value);
    void WriteString(const std::string& name, const std::string& value);

    // Writes the whole store file atomically. Throws Error
    // ("Cannot create file ...") when it cannot; the old file then stays.
    void Flush();

private:
    RegistryStore(std::string file, std::string keyPath, RegistryFile contents);
    const RegKey& Key() const;
    RegKey& Key();

    std::string file_;
    std::string keyPath_;
    RegistryFile contents_;
};

// Reads a whole file; nullopt when it is missing or cannot be read, or is
// larger than a store file can sensibly be.
std::optional<std::string> ReadWholeFile(const std::string& file, bool& missing);

// Writes a file atomically: a temporary file in the same folder, flushed to
// disk, then renamed over the target. Throws Error on failure.
void WriteFileAtomically(const std::string& file, const std::string& contents);

}  // namespace quoralt
