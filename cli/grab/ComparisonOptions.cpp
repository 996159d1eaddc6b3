/*
 * Checks the options of a comparison between two runs and prepares the page for it. The value
 * parsers and CheckComparison throw Error with a message for the user; CheckComparison looks at
 * the options together, so it needs them all to be read already.
 */
#include "cli/grab/ComparisonOptions.h"

#include <cstdlib>
#include <filesystem>

#include "base/Error.h"
#include "cli/grab/FileNameTemplate.h"

namespace quoralt {

std::string EarlierRunFolder(const std::string& value) {
    std::error_code unknown;
    // The error code makes a folder that cannot be examined fail like a missing one, with the same
    // message.
    if (value.empty() || !std::filesystem::is_directory(value, unknown)) {
        throw Error("--compare-with wants the folder of an earlier run, and \"" + value + "\" is none");
    }
    return value;
}

void HoldStill(PageChanges& changes) {
    changes.DisableAnimations = true;
    constexpr char NoCaret[] = "*, *::before, *::after { caret-color: transparent !important; }\n";
    // Looked for first, so that a second call does not add the rule again.
    if (changes.Style.find(NoCaret) == std::string::npos) {
        changes.Style += NoCaret;
    }
}

double ChangeThreshold(const std::string& value) {
    // Read without the locale: "0.05" is the same number everywhere.
    std::size_t at = 0;
    // place is the weight of the last decimal read: for "0.05" it goes to 0.1 and then 0.01, and
    // fraction becomes 5 x 0.01.
    double whole = 0, fraction = 0, place = 1;
    for (; at < value.size() && value[at] >= '0' && value[at] <= '9'; ++at) {
        whole = whole * 10 + (value[at] - '0');
    }
    const std::size_t digitsBefore = at;
    if (at < value.size() && value[at] == '.') {
        for (++at; at < value.size() && value[at] >= '0' && value[at] <= '9'; ++at) {
            place /= 10;
            fraction += (value[at] - '0') * place;
        }
    }
    const double threshold = whole + fraction;
    // place still being 1 means no decimals were read, so "." is refused while ".5" and "1." pass.
    // A sign or exponent stops the scan early and is refused by the length test.
    if (value.empty() || at != value.size() || (digitsBefore == 0 && place == 1) || threshold > 1) {
        throw Error("--change-threshold wants a number from 0 to 1, such as 0.1, not \"" + value + "\"");
    }
    return threshold;
}

void CheckComparison(const GrabOptions& options) {
    if (options.CompareWith.empty()) {
        if (!options.IgnoreElements.empty()) {
            throw Error("--ignore-elements is for --compare-with");
        }
        return;
    }
    if (options.OutputDir.empty()) {
        throw Error("--compare-with needs --output-dir, the folder of this run's files");
    }
    // A name with the date or time in it is never the same in two runs.
    const FileNameTemplate names(options.NameTemplate.empty() ? "[date]" : options.NameTemplate);
    // Expanded twice with nothing but date and time different: "[date]" gives "1" and "2" and is
    // refused. It also stands in for an empty template, which FileNameTemplate would not accept.
    FileNameValues one, other;
    one.Date = one.Time = "1";
    other.Date = other.Time = "2";
    if (names.Expand(one) != names.Expand(other)) {
        throw Error(
            "--compare-with needs a --name without [date] and [time], so a page has the same name "
            "in each run; e.g. --name \"[n]-[host]\"");
    }
    const OutputFormat format = options.Format.value_or(OutputFormat::Jpg);
    if (format != OutputFormat::Jpg && format != OutputFormat::Png && format != OutputFormat::Bmp) {
        throw Error("--compare-with compares jpg, png and bmp files");
    }
    std::error_code unknown;
    // Resolves both paths, so two spellings of one folder are caught. An output folder that does
    // not exist yet gives false and passes.
    if (std::filesystem::equivalent(options.CompareWith, options.OutputDir, unknown)) {
        throw Error("--compare-with wants another folder than --output-dir");
    }
}

}  // namespace quoralt
