/*
 * Runs text in the Windows registry export format through ParseRegistryFile and
 * SerializeRegistryFile. Parsing yields keys that hold typed values as raw bytes, and it either
 * accepts a file as a whole or returns nothing. Writing and reading again must give the same types
 * and bytes, including values whose size does not suit their type.
 */
#include <gtest/gtest.h>

#include "app/settings/RegistryFile.h"

namespace quoralt {
namespace {

// Ends inside a key section, so a test can append value lines directly.
const std::string kHeader =
    "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Orvessa\\Quoralt]\n";
const std::string kKey = "HKEY_CURRENT_USER\\Software\\Orvessa\\Quoralt";

// Throws instead of returning null, so a missing entry ends the test with a message. The reference
// points into file and must not outlive it.
const RegValue& ValueOf(const RegistryFile& file, const std::string& name) {
    const RegKey* key = file.Find(kKey);
    if (key == nullptr) throw std::runtime_error("no key");
    const RegValue* value = key->Find(name);
    if (value == nullptr) throw std::runtime_error("no value " + name);
    return *value;
}

TEST(RegistryFile, EveryTypeSurvivesWriteAndRead) {
    RegistryFile file;
    // key refers to an element of Keys. Without the reserved space, adding the second key could
    // move the elements and leave key dangling for the comparison below.
    file.Keys.reserve(2);
    RegKey& key = file.FindOrAdd(kKey);
    key.Set("Quality", RegValue::Dword(75));
    key.Set("Negative", RegValue::Dword(0xFFFFFFFFu));
    key.Set("Path", RegValue::Text("/home/\u00fcser/\"quoted\"\\back\\"));
    key.Set("TwoLines", RegValue::Text("first\nsecond"));
    key.Set("Expand", RegValue::Text("%HOME%/x", REG_EXPAND_SZ));
    key.Set("Blob", RegValue{REG_BINARY, {0x00, 0x7f, 0xff}});
    // Three bytes do not fit dword:, which stands for exactly four, so this goes out as hex(4) and
    // keeps its length.
    key.Set("Short", RegValue{REG_DWORD, {1, 2, 3}});
    // UTF-16 with the low byte first: a, end of text, b, end of text, end of list.
    key.Set("Multi", RegValue{REG_MULTI_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}});
    key.Set("Empty", RegValue{REG_SZ, {}});
    key.Set("", RegValue::Text("default value"));
    key.Set("Name \"with\" \\ marks", RegValue::Dword(1));
    file.FindOrAdd("HKEY_CURRENT_USER\\Software\\Other").Set("Kept", RegValue::Dword(7));

    const std::string text = SerializeRegistryFile(file);
    const auto parsed = ParseRegistryFile(text);
    ASSERT_TRUE(parsed) << text;
    ASSERT_EQ(parsed->Keys.size(), 2u);
    EXPECT_EQ(parsed->Keys[0].Values, key.Values);
    EXPECT_EQ(parsed->Keys[1].Values, file.Keys[1].Values);
    EXPECT_NE(text.find("\"Quality\"=dword:0000004b\n"), std::string::npos);
    EXPECT_NE(text.find("\"Path\"=\"/home/\u00fcser/\\\"quoted\\\"\\\\back\\\\\"\n"), std::string::npos);
    // A line break cannot stand in a quoted text: it goes as hex(1).
    EXPECT_NE(text.find("\"TwoLines\"=hex(1):66,00"), std::string::npos);
    EXPECT_NE(text.find("\"Short\"=hex(4):01,02,03\n"), std::string::npos);
}

TEST(RegistryFile, ReadsWhatRegistryExportsLookLike) {
    // UTF-16 with byte-order mark, CRLF, a comment, a continued hex line.
    const std::u16string text =
        u"Windows Registry Editor Version 5.00\r\n\r\n; comment\r\n"
        u"[HKEY_CURRENT_USER\\Software\\Orvessa\\Quoralt]\r\n"
        u"\"Path\"=hex(2):2f,00,74,00,\\\r\n  6d,00,70,00,00,00\r\n"
        u"\"Quality\"=dword:00000032\r\n"
        u"@=\"x\"\r\n";
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    const auto parsed = ParseRegistryFile(bytes);
    ASSERT_TRUE(parsed);
    // The two hex lines join to 2f 74 6d 70 and a closing zero, in 16-bit units. Names are found
    // whatever their case.
    EXPECT_EQ(ValueOf(*parsed, "path"), RegValue::Text("/tmp", REG_EXPAND_SZ));
    EXPECT_EQ(ValueOf(*parsed, "QUALITY"), RegValue::Dword(50));
    EXPECT_EQ(ValueOf(*parsed, ""), RegValue::Text("x"));

    const auto withBom = ParseRegistryFile("\xEF\xBB\xBF" + kHeader + "\"A\"=\"b\"\n");
    ASSERT_TRUE(withBom);
    EXPECT_EQ(ValueOf(*withBom, "A"), RegValue::Text("b"));
}

TEST(RegistryFile, DeletionLinesRemoveValuesAndKeys) {
    // Lines take effect in file order: A is set and then removed, and the last line removes a
    // whole key together with the C just added to it.
    const auto parsed =
        ParseRegistryFile(kHeader + "\"A\"=dword:00000001\n\"B\"=dword:00000002\n\"A\"=-\n" +
                          "[HKEY_CURRENT_USER\\Gone]\n\"C\"=\"c\"\n[-HKEY_CURRENT_USER\\Gone]\n");
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->Keys.size(), 1u);
    EXPECT_EQ(parsed->Keys[0].Find("A"), nullptr);
    EXPECT_NE(parsed->Keys[0].Find("B"), nullptr);
}

struct BadFile {
    const char* Name;
    std::string Bytes;
};

class RegistryFileRejects : public ::testing::TestWithParam<BadFile> {};

TEST_P(RegistryFileRejects, AsAWhole) { EXPECT_FALSE(ParseRegistryFile(GetParam().Bytes)); }

// The cut cases resemble a file whose writing stopped halfway. CutWithoutLineEnd holds a complete
// value but is refused as well, because the last line break is missing. dword: takes eight digits,
// a hex byte two, and a backslash at the end of a line needs another line.
INSTANTIATE_TEST_SUITE_P(
    Corrupt, RegistryFileRejects,
    ::testing::Values(
        BadFile{"Empty", ""},
        BadFile{"NoHeader", "[HKEY_CURRENT_USER\\Software\\Orvessa\\Quoralt]\n\"A\"=dword:00000001\n"},
        BadFile{"WrongHeader", "Windows Registry Editor Version 4.00\n"},
        BadFile{"Binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        BadFile{"NulInText", kHeader + std::string("\"A\"=\"x\0y\"\n", 11)},
        BadFile{"InvalidUtf8", kHeader + "\"A\"=\"\xC3\x28\"\n"},
        BadFile{"ValueBeforeKey", "Windows Registry Editor Version 5.00\n\"A\"=dword:00000001\n"},
        BadFile{"CutInKeyLine", "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Soft\n"},
        BadFile{"CutInQuotedText", kHeader + "\"Path\"=\"/home/us\n"},
        BadFile{"CutInDword", kHeader + "\"Quality\"=dword:0000004\n"},
        BadFile{"CutWithoutLineEnd", kHeader + "\"Quality\"=dword:0000004b"},
        BadFile{"CutInHexByte", kHeader + "\"P\"=hex(2):41,00,4\n"},
        BadFile{"CutInContinuation", kHeader + "\"P\"=hex(2):41,00,\\\n"},
        BadFile{"UnknownData", kHeader + "\"A\"=qword:1\n"},
        BadFile{"GarbageAfterText", kHeader + "\"A\"=\"b\" c\n"},
        BadFile{"UnknownEscape", kHeader + "\"A\"=\"b\\n\"\n"},
        BadFile{"NoEquals", kHeader + "\"A\" dword:00000001\n"}),
    [](const auto& param) { return std::string(param.param.Name); });

}  // namespace
}  // namespace quoralt
