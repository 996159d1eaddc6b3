// The compiled rule lists in a cache folder: compiled once, again when the list
// changes or its compiled form is damaged, and never left half written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/Error.h"
#include "capture/ContentFilterCache.h"
#include "tests/support/TempFolder.h"

namespace quoralt {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// The two lists differ only in their pattern, which is enough to give them different compiled
// folders.
constexpr char SmallList[] = R"([{"trigger":{"url-filter":"/ads/"},"action":{"type":"block"}}])";
constexpr char OtherList[] = R"([{"trigger":{"url-filter":"/banner/"},"action":{"type":"block"}}])";

// Overwrites a file of the same name, which is how a test changes a list under an unchanged path.
// The stream is a temporary, so the file is flushed and closed before the path is returned.
std::string WriteList(const TempFolder& folder, const std::string& name, const std::string& text) {
    const std::string path = folder.File(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // With an error code the iterator does not throw on a missing folder; the loop then runs zero
    // times and the result is empty.
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

// The identity of the one file in a compiled folder, to tell a reuse from a new compile.
ino_t StoredFileIdentity(const std::string& folder) {
    const std::vector<std::string> files = Entries(folder);
    // A non-fatal check, because the fatal kind cannot be used in a function that returns a value.
    EXPECT_EQ(files.size(), 1U) << folder;
    struct stat info {};
    // The empty test comes first so that files[0] is not touched without a file; an empty folder
    // or a failed stat gives 0.
    return files.empty() || ::stat((fs::path(folder) / files[0]).c_str(), &info) != 0 ? 0 : info.st_ino;
}

// Truncates and rewrites each file in place, so names and inodes stay as they were and only the
// content is wrong. The cache therefore has to notice the damage from the content, not from a
// missing file.
void Damage(const std::string& folder) {
    for (const std::string& name : Entries(folder)) {
        std::ofstream(fs::path(folder) / name, std::ios::binary | std::ios::trunc) << "not a compiled list";
    }
}

TEST(ContentFilterCache, CompilesOnceAndThenLoadsTheStoredList) {
    TempFolder lists;
    TempFolder cache;
    const std::string list = WriteList(lists, "rules.json", SmallList);
    ASSERT_TRUE(LoadOrCompileContentFilter(list, cache.Path()));
    const std::string compiled = CompiledFilterFolder(SmallList, cache.Path());
    // The compiled folder is the sole entry, so no working folder of the compile is left beside
    // it.
    EXPECT_EQ(cache.Names(), std::vector<std::string>{fs::path(compiled).filename().string()});
    const ino_t first = StoredFileIdentity(compiled);

    ASSERT_TRUE(LoadOrCompileContentFilter(list, cache.Path()));
    // A second compile would have put a new file here; the same inode shows that the stored one
    // was used.
    EXPECT_EQ(StoredFileIdentity(compiled), first);
    EXPECT_EQ(cache.Names().size(), 1U);
}

// The compiled folder follows from the list's text, not its path: the same rules.json with new
// content gets a second folder, and the first one stays.
TEST(ContentFilterCache, AChangedListIsCompiledAgain) {
    TempFolder lists;
    TempFolder cache;
    const std::string list = WriteList(lists, "rules.json", SmallList);
    ASSERT_TRUE(LoadOrCompileContentFilter(list, cache.Path()));
    WriteList(lists, "rules.json", OtherList);
    ASSERT_TRUE(LoadOrCompileContentFilter(list, cache.Path()));

    const std::string before = CompiledFilterFolder(SmallList, cache.Path());
    const std::string after = CompiledFilterFolder(OtherList, cache.Path());
    EXPECT_NE(before, after);
    EXPECT_TRUE(fs::is_directory(before));
    EXPECT_TRUE(fs::is_directory(after));
}

TEST(ContentFilterCache, ADamagedStoredListIsCompiledAgain) {
    TempFolder lists;
    TempFolder cache;
    const std::string list = WriteList(lists, "rules.json", SmallList);
    ASSERT_TRUE(LoadOrCompileContentFilter(list, cache.Path()));
    const std::string compiled = CompiledFilterFolder(SmallList, cache.Path());
    Damage(compiled);
    // Read after the damage, though truncating keeps the inode, so a different one later means
    // that a new file took the place of the damaged one.
    const ino_t damaged = StoredFileIdentity(compiled);

    ASSERT_TRUE(LoadOrCompileContentFilter(list, cache.Path()));
    EXPECT_NE(StoredFileIdentity(compiled), damaged);
    EXPECT_EQ(cache.Names(), std::vector<std::string>{fs::path(compiled).filename().string()});
}

// Two programs that compile the same list at once: the second rename finds the first
// one's compile in place.
TEST(ContentFilterCache, TheFirstCompileInPlaceWins) {
    // Two cache folders play the two programs: each compiles the list on its own, then the loser's
    // result is published to the winner's place.
    TempFolder lists;
    TempFolder winner;
    TempFolder loser;
    const std::string list = WriteList(lists, "rules.json", SmallList);
    ASSERT_TRUE(LoadOrCompileContentFilter(list, winner.Path()));
    ASSERT_TRUE(LoadOrCompileContentFilter(list, loser.Path()));
    const std::string place = CompiledFilterFolder(SmallList, winner.Path());
    const std::string late = CompiledFilterFolder(SmallList, loser.Path());
    const ino_t winners = StoredFileIdentity(place);

    // False means that another usable compile was already there. The late folder is removed, and
    // the winner's file keeps its inode.
    EXPECT_FALSE(PublishCompiledFilter(late, place));
    EXPECT_FALSE(fs::exists(late));
    EXPECT_EQ(StoredFileIdentity(place), winners);
    EXPECT_TRUE(LoadOrCompileContentFilter(list, winner.Path()));
}

TEST(ContentFilterCache, ACompileReplacesADamagedOneInPlace) {
    TempFolder lists;
    TempFolder first;
    TempFolder second;
    const std::string list = WriteList(lists, "rules.json", SmallList);
    ASSERT_TRUE(LoadOrCompileContentFilter(list, first.Path()));
    ASSERT_TRUE(LoadOrCompileContentFilter(list, second.Path()));
    const std::string place = CompiledFilterFolder(SmallList, first.Path());
    const std::string fresh = CompiledFilterFolder(SmallList, second.Path());
    Damage(place);
    // Noted before publishing, because the folder moves away from this path. A rename keeps the
    // inode, so finding it at the new place proves that this very compile arrived there.
    const ino_t freshFile = StoredFileIdentity(fresh);

    EXPECT_TRUE(PublishCompiledFilter(fresh, place));
    EXPECT_EQ(StoredFileIdentity(place), freshFile);
    // The damaged folder must be gone too, not merely set aside under another name.
    EXPECT_EQ(first.Names(), std::vector<std::string>{fs::path(place).filename().string()});
}

TEST(ContentFilterCache, BadListsAreErrorsThatLeaveNothingBehind) {
    struct BadList {
        const char* Name;
        const char* Text;  // nullptr: no file at all
        ErrorKind Kind;
        const char* Says;
    };
    // Only the list that cannot be read is a file access error; the others can be read but not
    // used. The last one is valid JSON, but WebKit's rule patterns do not support alternatives
    // written with a bar.
    const BadList cases[] = {
        {"missing", nullptr, ErrorKind::FileAccess, "Cannot read the rule list"},
        {"empty", "", ErrorKind::BadData, "is empty"},
        {"not JSON", "<html>not rules</html>", ErrorKind::BadData, "cannot be used"},
        {"no rules", "[]", ErrorKind::BadData, "cannot be used"},
        {"a pattern WebKit cannot compile",
         R"([{"trigger":{"url-filter":"ads|banner"},"action":{"type":"block"}}])", ErrorKind::BadData,
         "cannot be used"},
    };
    for (const BadList& bad : cases) {
        // New folders for each case, so that leftovers of one cannot show up in the check of the
        // next.
        TempFolder lists;
        TempFolder cache;
        const std::string list =
            bad.Text != nullptr ? WriteList(lists, "rules.json", bad.Text) : lists.File("rules.json");
        try {
            LoadOrCompileContentFilter(list, cache.Path());
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << bad.Name << ": no error";
        } catch (const Error& failure) {
            EXPECT_EQ(failure.Kind(), bad.Kind) << bad.Name;
            // The error names the list, not the cache folder, so the user learns which file to
            // correct.
            EXPECT_EQ(failure.Path(), list) << bad.Name;
            EXPECT_NE(std::string(failure.what()).find(bad.Says), std::string::npos)
                << bad.Name << ": " << failure.what();
        }
        // A refused list must leave no folder behind, including when the failure comes from the
        // compile itself.
        EXPECT_EQ(cache.Names(), std::vector<std::string>{}) << bad.Name;
    }
}

TEST(ContentFilterCache, AnUnwritableCacheFolderIsAnError) {
    TempFolder lists;
    TempFolder cache;
    const std::string list = WriteList(lists, "rules.json", SmallList);
    // A file where the cache folder should be.
    const std::string blocked = WriteList(cache, "not-a-folder", "x");
    try {
        LoadOrCompileContentFilter(list, blocked + "/content-filters");
        FAIL() << "no error";
    } catch (const Error& failure) {
        EXPECT_EQ(failure.Kind(), ErrorKind::FileAccess);
    }
}

}  // namespace
}  // namespace quoralt
