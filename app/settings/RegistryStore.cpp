/*
 * Keeps one key of a registry export file as the program's settings store. Opening reads and
 * parses the file into contents_; the read and write methods then work on that copy in memory, and
 * only Flush puts it on disk. The file's other keys stay in contents_ and are written back with
 * ours. Both ways of opening make sure that the key is there, which Key relies on.
 */
#include "app/settings/RegistryStore.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/settings/Utf16.h"
#include "base/Error.h"
#include "image/ReplacingFile.h"

namespace quoralt {
namespace {

// Far above the few hundred bytes of a real store; a bigger file is not ours.
constexpr std::uintmax_t kLargestStoreFile = 4u << 20;

}  // namespace

// An empty result has two meanings, told apart by missing: true when there is no file, false when
// something is there but is not a regular file, is too large or cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& file, bool& missing) {
    missing = false;
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    if (!std::filesystem::exists(status)) {
        missing = true;
        return std::nullopt;
    }
    if (!std::filesystem::is_regular_file(status)) return std::nullopt;
    const auto size = std::filesystem::file_size(file, error);
    if (error || size > kLargestStoreFile) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream contents;
    contents << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return contents.str();
}

void WriteFileAtomically(const std::string& file, const std::string& contents) {
    WriteFileReplacing(file, contents);
}

RegistryStore::RegistryStore(std::string file, std::string keyPath, RegistryFile contents)
    : file_(std::move(file)), keyPath_(std::move(keyPath)), contents_(std::move(contents)) {}

std::optional<RegistryStore> RegistryStore::OpenExisting(const std::string& file,
                                                         const std::string& keyPath) {
    bool missing = false;
    const auto bytes = ReadWholeFile(file, missing);
    if (!bytes) return std::nullopt;
    auto contents = ParseRegistryFile(*bytes);
    // Unlike OpenOrCreate, a file that does not parse or lacks the key is refused here, and
    // nothing on disk is touched.
    if (!contents || contents->Find(keyPath) == nullptr) return std::nullopt;
    return RegistryStore(file, keyPath, std::move(*contents));
}

std::optional<RegistryStore> RegistryStore::OpenOrCreate(const std::string& file,
                                                         const std::string& keyPath) {
    std::error_code error;
    const auto folder = std::filesystem::path(file).parent_path();
    if (!folder.empty()) {
        // A folder that already exists is not an error.
        std::filesystem::create_directories(folder, error);
        if (error) return std::nullopt;
    }
    bool missing = false;
    const auto bytes = ReadWholeFile(file, missing);
    if (!bytes && !missing) {
        // There but unreadable: a file we can read and did not parse is
        // replaced, one we cannot read is left alone.
        if (::access(file.c_str(), R_OK) != 0) return std::nullopt;
    }
    RegistryFile contents;
    if (bytes) {
        // If parsing fails, contents stays empty and the store starts anew; the file itself keeps
        // its old text until Flush.
        if (auto parsed = ParseRegistryFile(*bytes)) contents = std::move(*parsed);
    }
    contents.FindOrAdd(keyPath);
    return RegistryStore(file, keyPath, std::move(contents));
}

// Dereferenced without a check, because OpenExisting refuses contents without the key and
// OpenOrCreate adds it.
const RegKey& RegistryStore::Key() const { return *contents_.Find(keyPath_); }
RegKey& RegistryStore::Key() { return contents_.FindOrAdd(keyPath_); }

bool RegistryStore::ValueExists(const std::string& name) const { return Key().Find(name) != nullptr; }

int32_t RegistryStore::ReadInteger(const std::string& name) const {
    const RegValue* value = Key().Find(name);
    // A missing number throws, whereas ReadString returns an empty string for a missing value;
    // callers can ask ValueExists first.
    if (value == nullptr) throw Error("Value \"" + name + "\" does not exist", ErrorKind::BadData);
    if (value->Type != REG_DWORD || value->Data.size() != 4)
        throw Error("Invalid data type for \"" + name + "\"", ErrorKind::BadData);
    // The stored bits are taken as signed, so "dword:ffffffff" reads as -1, matching what
    // WriteInteger stores for -1.
    return static_cast<int32_t>(value->DwordBits());
}

bool RegistryStore::ReadBool(const std::string& name) const { return ReadInteger(name) != 0; }

std::string RegistryStore::ReadString(const std::string& name) const {
    const RegValue* value = Key().Find(name);
    if (value == nullptr) return {};
    if (value->Type != REG_SZ && value->Type != REG_EXPAND_SZ)
        throw Error("Invalid data type for \"" + name + "\"", ErrorKind::BadData);
    return Utf16LeToUtf8(value->Data, true);
}

void RegistryStore::WriteInteger(const std::string& name, int32_t value) {
    Key().Set(name, RegValue::Dword(static_cast<uint32_t>(value)));
}

void RegistryStore::WriteBool(const std::string& name, bool value) { WriteInteger(name, value ? 1 : 0); }

void RegistryStore::WriteString(const std::string& name, const std::string& value) {
    // The value becomes a REG_SZ even if it was a REG_EXPAND_SZ before.
    Key().Set(name, RegValue::Text(value));
}

// Writes out the whole store, so changes made since the last Flush are lost if this is not called.
// The file on disk is not read again first, and changes made to it since opening are overwritten.
void RegistryStore::Flush() { WriteFileAtomically(file_, SerializeRegistryFile(contents_)); }

}  // namespace quoralt
