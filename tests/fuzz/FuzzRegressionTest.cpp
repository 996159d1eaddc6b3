// Every kept input of the fuzz targets, fed to the same entry points in the normal
// build: the seeds, and each input that once crashed a target (fuzz/regressions).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz/FuzzEntries.h"

namespace quoralt::fuzz {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> KeptInputs(const std::string& target) {
    std::vector<fs::path> inputs;
    for (const char* kind : {"corpus", "regressions"}) {
        const fs::path folder = fs::path(QUORALT_FUZZ_DIR) / kind / target;
        if (fs::is_directory(folder)) {
            for (const auto& entry : fs::directory_iterator(folder)) {
                inputs.push_back(entry.path());
            }
        }
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

class KeptFuzzInputs : public ::testing::TestWithParam<NamedEntry> {};

TEST_P(KeptFuzzInputs, RunWithoutAFault) {
    const std::vector<fs::path> inputs = KeptInputs(GetParam().Name);
    EXPECT_FALSE(inputs.empty()) << "no seed for " << GetParam().Name;
    for (const fs::path& input : inputs) {
        SCOPED_TRACE(input.string());
        std::ifstream in(input, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(GetParam().Run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
    }
    // The empty input too.
    EXPECT_EQ(GetParam().Run(nullptr, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Targets, KeptFuzzInputs, ::testing::ValuesIn(Entries()),
                         [](const ::testing::TestParamInfo<NamedEntry>& tested) {
                             return tested.param.Name;
                         });

}  // namespace
}  // namespace quoralt::fuzz
