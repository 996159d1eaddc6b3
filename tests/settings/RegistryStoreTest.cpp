/*
 * Tests a store that gives typed access to the values of one key in a registry file. Opening reads
 * the file, the write calls change values in the store, and Flush writes the result to disk.
 * OpenExisting returns nothing when the file is missing, damaged or without the key, whereas
 * OpenOrCreate starts afresh from a damaged file. ReadInteger and ReadString refuse values of an
 * unsuitable type.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/settings/RegistryStore.h"
#include "base/Error.h"

namespace quoralt {
namespace {

namespace fs = std::filesystem;
const std::string kKey = "HKEY_CURRENT_USER\\Software\\Orvessa\\Quoralt";

class RegistryStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        Folder =
            fs::temp_directory_path() / ("quoralt-store-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Folder);
        // The parent folder is not made here; tests that want a file use WriteStore.
        File = (Folder / "Orvessa" / "Quoralt.reg").string();
    }
    void TearDown() override { fs::remove_all(Folder); }

    void WriteStore(const std::string& values) {
        fs::create_directories(fs::path(File).parent_path());
        std::ofstream(File, std::ios::binary) << "Windows Registry Editor Version 5.00\n\n[" << kKey << "]\n"
                                              << values;
    }
    std::string ReadBack() const {
        bool missing = false;
        // A missing file reads as empty text, so a search in it simply finds nothing.
        return ReadWholeFile(File, missing).value_or("");
    }

    fs::path Folder;
    std::string File;
};

TEST_F(RegistryStoreTest, ReadsKeepTheTypesApart) {
    WriteStore(
        "\"Dword\"=dword:fffffffe\n\"Text\"=\"12\"\n\"Expand\"=hex(2):25,00,48,00,25,00,00,00\n"
        "\"ThreeBytes\"=hex(4):01,00,00\n\"BigEndian\"=hex(5):00,00,00,01\n\"Binary\"=hex:01,00,00,00\n"
        "\"Empty\"=\"\"\n");
    const auto store = RegistryStore::OpenExisting(File, kKey);
    ASSERT_TRUE(store);
    // The bits fffffffe are read as a signed 32-bit number.
    EXPECT_EQ(store->ReadInteger("Dword"), -2);
    EXPECT_TRUE(store->ReadBool("Dword"));
    EXPECT_EQ(store->ReadString("Text"), "12");
    EXPECT_EQ(store->ReadString("Expand"), "%H%");  // as stored, not expanded
    EXPECT_EQ(store->ReadString("Empty"), "");
    // A missing text reads as empty, but a missing number throws, as the loop below shows.
    EXPECT_EQ(store->ReadString("Missing"), "");
    // Binary has the four bytes of a 1 and ThreeBytes has the right type, so type and size must
    // both be right.
    for (const char* name : {"Text", "ThreeBytes", "BigEndian", "Binary", "Missing"}) {
        EXPECT_THROW(store->ReadInteger(name), Error) << name;
    }
    for (const char* name : {"Dword", "ThreeBytes", "Binary"}) {
        EXPECT_THROW(store->ReadString(name), Error) << name;
    }
}

TEST_F(RegistryStoreTest, MissingOrBrokenFileHasNoKey) {
    EXPECT_FALSE(RegistryStore::OpenExisting(File, kKey));
    // Seven digits instead of eight, so the parser refuses the whole file.
    WriteStore("\"Quality\"=dword:0000004");
    EXPECT_FALSE(RegistryStore::OpenExisting(File, kKey));
    std::ofstream(File, std::ios::binary)
        << "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Other]\n";
    EXPECT_FALSE(RegistryStore::OpenExisting(File, kKey));
}

TEST_F(RegistryStoreTest, FlushReplacesBrokenFileAndKeepsForeignValues) {
    WriteStore("\"Foreign\"=hex(7):61,00,00,00,00,00\n\"Quality\"=\"text\"\n");
    {
        auto store = RegistryStore::OpenOrCreate(File, kKey);
        ASSERT_TRUE(store);
        // Quality was a text and becomes a dword: the type is replaced along with the value.
        store->WriteInteger("Quality", 50);
        store->WriteString("Path", "/out/");
        store->Flush();
    }
    const auto reread = RegistryStore::OpenExisting(File, kKey);
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->ReadInteger("Quality"), 50);
    EXPECT_EQ(reread->ReadString("Path"), "/out/");
    // A value the store was not asked to change must come back byte for byte.
    EXPECT_NE(ReadBack().find("\"Foreign\"=hex(7):61,00,00,00,00,00\n"), std::string::npos);

    // A cut file is replaced by a whole one at the next flush.
    std::ofstream(File, std::ios::binary | std::ios::trunc)
        << "Windows Registry Editor Version 5.00\n\n[HKEY_CU";
    auto store = RegistryStore::OpenOrCreate(File, kKey);
    ASSERT_TRUE(store);
    // Nothing is rescued from the damaged file; the store opens empty.
    EXPECT_FALSE(store->ValueExists("Quality"));
    store->WriteBool("PDF", true);
    store->Flush();
    EXPECT_EQ(ReadBack(), "Windows Registry Editor Version 5.00\n\n[" + kKey + "]\n\"PDF\"=dword:00000001\n");
}

TEST_F(RegistryStoreTest, FailedFlushSaysWhyAndLeavesNoTemporaryFile) {
    WriteStore("\"Quality\"=dword:0000004b\n");
    auto store = RegistryStore::OpenOrCreate(File, kKey);
    ASSERT_TRUE(store);
    store->WriteInteger("Quality", 10);
    // The target became a folder: the rename cannot replace it.
    fs::remove(File);
    fs::create_directory(File);
    // With an entry inside, the folder cannot be removed as an empty one either, so it stays in
    // the way of the flush.
    fs::create_directory(fs::path(File) / "inside");
    try {
        store->Flush();
        FAIL() << "no error";
    } catch (const Error& error) {
        // Only the start is compared; the reason that follows is left open.
        EXPECT_EQ(std::string(error.what()).rfind("Cannot create file \"" + File + "\". ", 0), 0u)
            << error.what();
    }
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(fs::path(File).parent_path())) ++entries;
    EXPECT_EQ(entries, 1u);  // only the folder in the way; no temporary file left
    EXPECT_TRUE(fs::exists(fs::path(File) / "inside"));
}

TEST_F(RegistryStoreTest, FolderThatCannotBeMadeOpensNothing) {
    fs::create_directories(Folder);
    // A plain file under the name of the parent folder makes creating that folder fail, which
    // OpenOrCreate reports by returning nothing, not by throwing.
    std::ofstream((Folder / "Orvessa").string()) << "a file where the folder belongs";
    EXPECT_FALSE(RegistryStore::OpenOrCreate(File, kKey));
}

}  // namespace
}  // namespace quoralt
