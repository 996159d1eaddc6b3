/*
 * Turns the arguments of quoralt-grab into one GrabOptions, or throws Error with a message for the
 * user. ParseGrabArguments walks the arguments once: plain flags are handled in the loop, and
 * options with a value go through a table of setters, which check the value on its own and store
 * it. What the options need of each other is checked after the loop, because they may come in any
 * order. The helpers before it parse single values or make those later checks; GrabUsage holds the
 * help text, whose defaults and limits have to agree with the parser.
 */
#include "cli/grab/GrabOptions.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

#include "base/Error.h"
#include "cli/common/CommandLine.h"
#include "cli/grab/ComparisonOptions.h"
#include "cli/grab/FileNameTemplate.h"
#include "cli/grab/GalleryPage.h"
#include "cli/grab/LocalInput.h"

namespace quoralt {
namespace {

// The first --viewport takes the default's place; each further one adds a size.
void AddViewport(const std::string& text, bool first, GrabOptions& options) {
    // A preset name and a size both become a ViewportSize here, so the test for repeats below
    // compares sizes and not spelling: "phone" followed by "390x844" is refused, as both are 390
    // by 844. Two equal sizes would capture the same page twice.
    const ViewportSize size = ParseViewportSize(text);
    if (first) {
        // Viewports holds the default until the first option arrives. Clearing it later as well
        // would lose the sizes given before.
        options.Viewports.clear();
    }
    if (std::find(options.Viewports.begin(), options.Viewports.end(), size) != options.Viewports.end()) {
        throw Error("--viewport " + text + " gives the size " + size.Text() + " a second time");
    }
    options.Viewports.push_back(size);
}

// Reads the four numbers from left to right, with start at the beginning of the current one. The
// corners are stored in the order given; whether the rectangle has an area or lies within the page
// is not looked at here.
PixelRect ParseSelection(const std::string& text) {
    int corners[4] = {};
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t comma = text.find(',', start);
        const bool last = i == 3;
        // The first three numbers must be followed by a comma and the fourth must not, which one
        // comparison covers. "1,2,3" fails at the third number, where the comma is missing, and
        // "1,2,3,4,5" fails at the fourth, where there is one too many.
        if (last != (comma == std::string::npos)) {
            throw Error("--selection wants X1,Y1,X2,Y2, not \"" + text + "\"");
        }
        const std::string part = text.substr(start, last ? std::string::npos : comma - start);
        const std::optional<long long> value = WholeNumber(part);
        // The range is tested while the value is still a long long, so the cast below cannot
        // change it: 2147483648 is refused instead of turning negative. Negative corners within
        // the range are accepted.
        if (!value || *value < INT32_MIN || *value > INT32_MAX) {
            throw Error("--selection wants four whole numbers X1,Y1,X2,Y2, not \"" + text + "\"");
        }
        corners[i] = static_cast<int>(*value);
        // After the fourth number comma is npos and this wraps to 0, which does no harm because
        // the loop ends there.
        start = comma + 1;
    }
    return PixelRect{corners[0], corners[1], corners[2], corners[3]};
}

// Text handed to the browser: UTF-8 without NUL characters.
bool IsUtf8Text(const std::string& text) {
    // The length is passed instead of -1, so GLib looks at the whole string and refuses a NUL byte
    // inside it rather than stopping there. An empty string passes; callers that need text test
    // for that themselves.
    return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr) != FALSE;
}

// A style sheet or script is hardly this large; anything larger is a mistaken file.
constexpr off_t LargestPageFile = 16 * 1024 * 1024;

// Reads a whole file for --style or --script. The first failure is kept in error, which stops the
// reading, and is thrown after the descriptor is closed, so that no path leaves it open by an
// early throw. The option's name is passed in for the messages.
std::string ReadPageFile(const std::string& option, const std::string& fileName) {
    const auto fail = [&](const std::string& why) {
        return Error(option + " cannot read " + fileName + ": " + why, ErrorKind::FileAccess, fileName);
    };
    // O_CLOEXEC keeps the descriptor from being inherited by a program this process starts in the
    // meantime.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw fail(std::strerror(errno));
    }
    std::string text;
    struct stat status {};
    int error = ::fstat(fd, &status) != 0 ? errno : 0;
    // What is opened is tested through the descriptor and not by name, so the answer belongs to
    // the very file that is read. EISDIR stands for anything but a regular file, a device or pipe
    // included, and is turned into "not a file" below. The size is refused before a byte is read.
    if (error == 0 && !S_ISREG(status.st_mode)) {
        error = EISDIR;
    } else if (error == 0 && status.st_size > LargestPageFile) {
        error = EFBIG;
    }
    char buffer[65536];
    while (error == 0) {
        // A read may return less than the buffer holds, so the loop goes on until it returns 0. A
        // read interrupted by a signal (EINTR) matches none of the three branches and is simply
        // tried again.
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno != EINTR) {
            error = errno;
        } else if (count == 0) {
            break;
        } else if (count > 0) {
            text.append(buffer, static_cast<std::size_t>(count));
        }
    }
    ::close(fd);
    if (error == EISDIR) {
        throw fail("not a file");
    }
    if (error != 0) {
        throw fail(std::strerror(error));
    }
    // The text is checked as a whole once it is complete, since a character may be split between
    // two reads.
    if (!IsUtf8Text(text)) {
        throw Error(option + " file " + fileName + " is not UTF-8 text", ErrorKind::BadData, fileName);
    }
    return text;
}

// end must be given in lower case, as only the tail of text is lowered: "Main.CSS" ends with
// ".css". The size is compared first because the subtraction would wrap around for a text shorter
// than end.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && Lower(text.substr(text.size() - end.size())) == end;
}

// The CSS or script of --style or --script: the value itself, or the file it names.
std::string PageCode(const std::string& option, const std::string& value, const std::string& fileExtension) {
    // The ending alone decides, whether or not such a file exists. A value ending in ".css" is
    // therefore never taken as code, and a mistyped file name is reported instead of being run as
    // a style sheet.
    if (EndsWith(value, fileExtension)) {
        return ReadPageFile(option, value);
    }
    // An empty value is refused, since it is most likely a shell variable that was not set; an
    // empty file is accepted, as ReadPageFile has returned by then.
    if (value.empty()) {
        throw Error(option + " wants text or a " + fileExtension + " file");
    }
    if (!IsUtf8Text(value)) {
        throw Error(option + " wants UTF-8 text");
    }
    return value;
}

// Refuses what is empty or blank, both of which give npos here, and returns the text unchanged.
// Whether it parses as a selector is not tested at this point.
std::string Selector(const std::string& option, const std::string& value) {
    if (value.find_first_not_of(" \t\n\r\f") == std::string::npos) {
        throw Error(option + " wants a CSS selector");
    }
    if (!IsUtf8Text(value)) {
        throw Error(option + " wants UTF-8 text");
    }
    return value;
}

// Seconds with a fraction, such as 1.5, as milliseconds.
std::chrono::milliseconds Delay(const std::string& text) {
    char* end = nullptr;
    // An empty text leaves end null and seconds at -1, so it fails below without a call to strtod,
    // which would otherwise report 0 for it.
    const double seconds = text.empty() ? -1 : std::strtod(text.c_str(), &end);
    constexpr double Longest = 86400;
    // end has to stand at the closing NUL, which refuses "1.5s". The range is written as a negated
    // condition so that "nan" is refused too: a comparison with it is false, and the negation
    // makes that an error.
    if (end == nullptr || *end != '\0' || !(seconds >= 0 && seconds <= Longest)) {
        throw Error("--delay wants seconds from 0 to 86400, such as 1.5, not \"" + text + "\"");
    }
    // Adding 0.5 before the cast rounds to the nearest millisecond: 1.5 gives 1500, and 0.0006
    // gives 1 instead of 0. The upper limit of 86400 keeps the product far within a long long.
    return std::chrono::milliseconds(static_cast<long long>(seconds * 1000 + 0.5));
}

// What the naming options need of each other; whether the format is one file per page
// is for the output plan to tell.
void CheckNaming(const GrabOptions& options) {
    if (!options.OutputDir.empty() && !options.Output.empty()) {
        throw Error("give -o or --output-dir, not both");
    }
    // The empty test has to come first, because the constructor of FileNameTemplate throws its own
    // error for an empty template. A name with [title], [date] or [time] cannot be worked out
    // before loading, so there would be no file name to look for.
    if (options.SkipExisting &&
        (options.NameTemplate.empty() || !FileNameTemplate(options.NameTemplate).KnownBeforeLoading())) {
        throw Error(
            "--skip-existing needs a --name made of fields known before loading: [host], [path], [n] and "
            "[viewport]");
    }
}

// "[url]", "[title]", "[date]" and "[time]" in any letter case; anything else in
// brackets is a mistyped field, said before any page loads.
void CheckHeaderFields(const std::string& header) {
    static const char* const Known[] = {"[url]", "[title]", "[date]", "[time]"};
    // The search goes on one character after the opening bracket and not after the closing one, so
    // that a field inside other brackets is still found. In "[[url]" the first round sees "[[url]"
    // and the second sees "[url]".
    for (std::size_t open = header.find('['); open != std::string::npos; open = header.find('[', open + 1)) {
        const std::size_t close = header.find(']', open);
        // Without a closing bracket the rest can hold no field, so it stays as text.
        if (close == std::string::npos) {
            return;
        }
        const std::string field = header.substr(open, close - open + 1);
        const bool known = std::any_of(std::begin(Known), std::end(Known), [&](const char* name) {
            return g_ascii_strcasecmp(field.c_str(), name) == 0;
        });
        // A piece with a second "[" in it is let through here, as the inner bracket gets a round
        // of its own: "[[url]" passes, while "[[urll]" is refused in the second round for
        // "[urll]".
        if (!known && field.find('[', 1) == std::string::npos) {
            throw Error("--header has no field " + field +
                        "; its fields are [url], [title], [date] and [time]");
        }
    }
}

// An argument that can only be meant as a file of this machine: a path from the root,
// the current or the home folder, or a saved page (".html", ".htm") or "folder/name"
// whose first part is no host name.
bool LooksLikeAPath(const std::string& argument) {
    if (argument.find("://") != std::string::npos || argument == StandardInputArgument) {
        return false;
    }
    if (argument.starts_with('/') || argument.starts_with("./") || argument.starts_with("../") ||
        argument.starts_with("~/")) {
        return true;
    }
    // Without a slash, first is the whole argument, since substr takes npos as "to the end".
    const std::size_t slash = argument.find('/');
    const std::string first = argument.substr(0, slash);
    // A dot, a colon or the name localhost marks the first part as a host. So
    // "example.org/a.html", "box:8080/a" and "localhost/a" are left as addresses, while
    // "docs/a.html" and "docs/a" are taken as files.
    const bool hostLike = first.find('.') != std::string::npos || first.find(':') != std::string::npos ||
                          g_ascii_strcasecmp(first.c_str(), "localhost") == 0;
    const auto endsWith = [&argument](const char* suffix) {
        const std::size_t length = std::strlen(suffix);
        return argument.size() >= length &&
               g_ascii_strcasecmp(argument.c_str() + argument.size() - length, suffix) == 0;
    };
    const bool savedPage = endsWith(".html") || endsWith(".htm");
    // A single name is a file only with the ending of a saved page: "page.html" is one,
    // "example.org" and "notes" are not. With a slash the ending no longer matters, just whether
    // the first part looks like a host.
    if (slash == std::string::npos) {
        return savedPage && !first.empty();
    }
    return !hostLike;
}

// Reports a missing file before any work starts, where it could otherwise be taken for a web
// address. This covers arguments of the command line; the lines of a --list file are not in
// addresses at this point.
void CheckFileArguments(const std::vector<std::string>& addresses) {
    for (const std::string& argument : addresses) {
        std::error_code error;
        // The error_code overload returns false instead of throwing, so a path that cannot be
        // examined is reported like a missing one. A folder is refused too, as it is no regular
        // file.
        if (LooksLikeAPath(argument) && !std::filesystem::is_regular_file(argument, error)) {
            throw Error("no such file: " + argument + " (an address needs its scheme, such as https://)");
        }
    }
}

// --shard K/N: this machine's share of a list that N machines split.
void ParseShard(const std::string& text, GrabOptions& options) {
    const auto shard = WholeNumberPair(text, '/');
    constexpr long long MostShards = 1000000;
    // K counts from 0 and stays below N, so 0/4 to 3/4 are the shares of four machines and 4/4 is
    // refused. 0/1 is the whole list. The limit on N also makes sure that both numbers fit in an
    // int.
    if (!shard || shard->second < 1 || shard->second > MostShards || shard->first < 0 ||
        shard->first >= shard->second) {
        throw Error("--shard wants K/N with 0 <= K < N, such as 0/4, not \"" + text + "\"");
    }
    options.ShardIndex = static_cast<int>(shard->first);
    options.ShardCount = static_cast<int>(shard->second);
}

// A crawl takes its pages from the links, not from addresses or a list.
void CheckCrawl(const GrabOptions& options, bool listGiven) {
    // Without --crawl, the options that shape a crawl would have no effect, so they are refused.
    // They are recognised by a value that differs from the default: 500 pages, the folder as
    // scope, robots.txt obeyed and a depth below 0, which stands for no limit. Changing one of
    // these defaults means changing it here too.
    if (options.CrawlStart.empty()) {
        for (const bool given :
             {options.CrawlWholeHost, options.MaxPages != 500, options.MaxDepth >= 0, options.IgnoreRobots}) {
            if (given) {
                throw Error("--crawl-scope, --max-pages, --max-depth and --ignore-robots go with --crawl");
            }
        }
        return;
    }
    // listGiven is needed beside Addresses, because a --list file has not been read yet and has
    // left nothing in Addresses.
    if (listGiven || !options.Addresses.empty()) {
        throw Error("--crawl takes the place of addresses and --list; give one of them");
    }
    if (options.ShardCount != 1) {
        throw Error("--shard splits a list; a crawl cannot be split");
    }
}

}  // namespace

// Returns the options when the command line is valid as a whole and throws Error at the first
// thing wrong with it. It first builds the table of setters, then walks the arguments, then checks
// the combinations. Values of --style and --script that name a file are read during the walk, so a
// missing file is reported before the checks at the end. Unless a setter says otherwise, an option
// given twice keeps its last value.
GrabOptions ParseGrabArguments(const std::vector<std::string>& arguments) {
    GrabOptions options;
    bool listGiven = false;
    bool viewportGiven = false;
    using Setter = std::function<void(const std::string&)>;
    // The setters hold references to options and the two flags above, so the table must not
    // outlive this call. An option that takes a value needs just an entry here; the loop below
    // finds it by name, fetches the value and reports a missing one.
    const std::map<std::string, Setter> valued{
        {"--viewport",
         [&](const std::string& v) {
             // The flag is still false for the first --viewport, which tells AddViewport to drop
             // the default; it has to be set after the call and not before.
             AddViewport(v, !viewportGiven, options);
             viewportGiven = true;
         }},
        {"--format", [&](const std::string& v) { options.Format = FormatOption(v); }},
        {"--quality", [&](const std::string& v) { options.Quality = NumberIn("--quality", v, 1, 100); }},
        {"--paper", [&](const std::string& v) { options.PaperSizeIndex = PaperOption(v); }},
        {"--header", [&](const std::string& v) { options.Header = v; }},
        {"--font",
         [&](const std::string& v) {
             if (v.empty()) {
                 throw Error("--font wants a font name");
             }
             options.FontName = v;
         }},
        {"--font-size",
         [&](const std::string& v) { options.FontSize = NumberIn("--font-size", v, 1, 1000); }},
        {"--selection", [&](const std::string& v) { options.Selection = ParseSelection(v); }},
        {"--timeout",
         [&](const std::string& v) { options.TimeoutSeconds = ClampedNumber("--timeout", v, 0, 65535); }},
        {"--max-wait",
         [&](const std::string& v) { options.MaxWaitSeconds = NumberIn("--max-wait", v, 1, 86400); }},
        {"--scale", [&](const std::string& v) { options.Scale = NumberIn("--scale", v, 1, 2); }},
        {"--max-height",
         [&](const std::string& v) { options.MaxHeight = NumberIn("--max-height", v, 1, 100000000); }},
        {"--max-width",
         [&](const std::string& v) { options.MaxWidth = NumberIn("--max-width", v, 1, 100000000); }},
        {"--preload-wait",
         [&](const std::string& v) { options.PreloadWaitSeconds = NumberIn("--preload-wait", v, 0, 86400); }},
        {"-o",
         [&](const std::string& v) {
             if (v.empty()) {
                 throw Error("-o wants a file or folder name");
             }
             options.Output = v;
         }},
        {"--cookies",
         [&](const std::string& v) {
             if (v.empty()) {
                 throw Error("--cookies wants a file name");
             }
             options.CookiesFile = v;
         }},
        {"--user-agent", [&](const std::string& v) { options.UserAgent = v; }},
        {"--hide-elements",
         [&](const std::string& v) {
             // Selectors are collected in the order given, one entry for each use of the option,
             // instead of being joined into one text.
             options.Preparation.Changes.HideElements.push_back(Selector("--hide-elements", v));
         }},
        {"--remove-elements",
         [&](const std::string& v) {
             options.Preparation.Changes.RemoveElements.push_back(Selector("--remove-elements", v));
         }},
        {"--click-element",
         [&](const std::string& v) {
             options.Preparation.Changes.ClickElements.push_back(Selector("--click-element", v));
         }},
        // Style sheets add up; scripts do not, as one could end the other with a return.
        {"--style",
         [&](const std::string& v) {
             // The line break keeps two sheets apart where the first does not end with one, so the
             // last line of one and the first line of the next do not run together.
             options.Preparation.Changes.Style += PageCode("--style", v, ".css") + "\n";
         }},
        {"--script",
         [&](const std::string& v) {
             // The test looks at the stored code and not at a flag, so it refuses a second script
             // once the first has put some text there.
             if (!options.Preparation.Changes.Script.empty()) {
                 throw Error("--script can be given once");
             }
             options.Preparation.Changes.Script = PageCode("--script", v, ".js");
         }},
        {"--wait-for-element",
         [&](const std::string& v) {
             options.Preparation.Waits.ForElement = Selector("--wait-for-element", v);
         }},
        {"--wait-for-script",
         [&](const std::string& v) {
             // The same test for blank text as in Selector, written out here because the message
             // has to speak of an expression. Its syntax is not checked.
             if (v.find_first_not_of(" \t\n\r\f") == std::string::npos || !IsUtf8Text(v)) {
                 throw Error("--wait-for-script wants a JavaScript expression");
             }
             options.Preparation.Waits.ForScript = v;
         }},
        {"--delay", [&](const std::string& v) { options.Preparation.Waits.Delay = Delay(v); }},
        {"--element", [&](const std::string& v) { options.Element = Selector("--element", v); }},
        {"--inset", [&](const std::string& v) { options.Inset = NumberIn("--inset", v, 0, 10000); }},
        {"--base",
         [&](const std::string& v) {
             // A base without a scheme could not serve to resolve relative links, so
             // "example.org/docs" is refused here.
             if (v.find("://") == std::string::npos || !IsUtf8Text(v)) {
                 throw Error("--base wants an address such as https://example.org/, not \"" + v + "\"");
             }
             options.Base = v;
         }},
        {"--authentication",
         [&](const std::string& v) {
             // A second sign-in is refused rather than replacing the first silently.
             // --http-header, in contrast, adds to a list.
             if (options.Secrets.Authentication) {
                 throw Error("--authentication can be given once");
             }
             options.Secrets.Authentication = ParseAuthentication(v);
         }},
        {"--http-header",
         [&](const std::string& v) { options.Secrets.Headers.push_back(ParseHttpHeader(v)); }},
        {"--output-dir",
         [&](const std::string& v) {
             if (v.empty()) {
                 throw Error("--output-dir wants a folder name");
             }
             options.OutputDir = v;
         }},
        {"--name",
         [&](const std::string& v) {
             FileNameTemplate{v};  // a misspelt field stops the run here
             // The text is stored, not the parsed template; CheckNaming parses it once more when
             // --skip-existing asks about its fields.
             options.NameTemplate = v;
         }},
        {"--list",
         [&](const std::string& v) {
             if (v.empty()) {
                 throw Error("--list wants a file name");
             }
             options.ListFile = v;
             // Kept apart from ListFile so that the checks after the loop can ask whether a list
             // was given without looking at its name.
             listGiven = true;
         }},
        {"--gallery", [&](const std::string& v) { options.Gallery = GalleryFileOption(v); }},
        // Runs of many addresses.
        {"--jobs", [&](const std::string& v) { options.Jobs = NumberIn("--jobs", v, 1, 32); }},
        {"--retries", [&](const std::string& v) { options.Retries = NumberIn("--retries", v, 0, 10); }},
        {"--report",
         [&](const std::string& v) {
             if (v.empty()) {
                 throw Error("--report wants a file name, or - for standard output");
             }
             options.ReportFile = v;
         }},
        {"--shard", [&](const std::string& v) { ParseShard(v, options); }},
        // Comparing with an earlier run.
        {"--compare-with",
         [&](const std::string& v) {
             // A comparison also changes how pages are prepared: HoldStill works on the same
             // Changes that --style, --script and the other page options fill, whether those come
             // before or after it.
             options.CompareWith = EarlierRunFolder(v);
             HoldStill(options.Preparation.Changes);
         }},
        {"--change-threshold", [&](const std::string& v) { options.ChangeThreshold = ChangeThreshold(v); }},
        {"--ignore-elements",
         [&](const std::string& v) { options.IgnoreElements.push_back(Selector("--ignore-elements", v)); }},
        // A crawl.
        {"--crawl",
         [&](const std::string& v) {
             if (v.empty()) {
                 throw Error("--crawl wants the address to start from");
             }
             options.CrawlStart = v;
         }},
        {"--crawl-scope",
         [&](const std::string& v) {
             if (v != "folder" && v != "host") {
                 throw Error("--crawl-scope wants folder or host, not \"" + v + "\"");
             }
             // Assigned in both cases, so a later "folder" takes back an earlier "host".
             options.CrawlWholeHost = v == "host";
         }},
        {"--max-pages",
         [&](const std::string& v) { options.MaxPages = NumberIn("--max-pages", v, 1, 1000000); }},
        {"--max-depth",
         [&](const std::string& v) { options.MaxDepth = NumberIn("--max-depth", v, 0, 1000000); }},
    };

    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Four things are addresses: whatever follows "--", an empty argument, one that does not
        // start with "-", and "-" itself, which stands for standard input. The empty test must
        // come before argument[0] is looked at.
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            options.Addresses.push_back(argument);
            continue;
        }
        // Everything after "--" is an address, so a file whose name starts with "-" can be given.
        // A second "--" is caught by the test above and becomes an address itself.
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // The flags from here on are compared as whole arguments and take no value. They are not
        // in the table, so a flag with something attached to it matches nothing here and ends as
        // an unknown option.
        if (argument == "--help" || argument == "-h") {
            // The walk goes on after --help and --version, so a wrong option elsewhere on the line
            // is still reported; just the checks after the loop are left out.
            options.Help = true;
            continue;
        }
        if (argument == "--version") {
            options.Version = true;
            continue;
        }
        if (argument == "--no-preload") {
            options.Preload = false;
            continue;
        }
        if (argument == "--no-sandbox") {
            options.Sandbox = false;
            continue;
        }
        if (argument == "--allow-file-urls") {
            options.AllowFileUrls = true;
            continue;
        }
        // This flag and the others worded with "no" or "keep" switch off something that is on by
        // default, so they store false.
        if (argument == "--keep-cookie-popups") {
            options.Preparation.AnswerCookiePopups = false;
            continue;
        }
        if (argument == "--no-block-ads") {
            options.Preparation.BlockAds = false;
            continue;
        }
        if (argument == "--fail-on-http-error") {
            options.FailOnHttpError = true;
            continue;
        }
        if (argument == "--insecure") {
            options.Insecure = true;
            continue;
        }
        if (argument == "--lossless") {
            options.Lossless = true;
            continue;
        }
        if (argument == "--paper-split") {
            options.ContinueLongPages = true;
            continue;
        }
        if (argument == "--no-pdf-text") {
            options.PdfText = false;
            continue;
        }
        if (argument == "--disable-animations") {
            options.Preparation.Changes.DisableAnimations = true;
            continue;
        }
        if (argument == "--dark-mode") {
            options.Preparation.Changes.DarkMode = true;
            continue;
        }
        if (argument == "--no-default-background") {
            options.NoDefaultBackground = true;
            continue;
        }
        if (argument == "--skip-existing") {
            options.SkipExisting = true;
            continue;
        }
        if (argument == "--timings") {
            options.Timings = true;
            continue;
        }
        if (argument == "--ignore-robots") {
            options.IgnoreRobots = true;
            continue;
        }
        // value is empty when the argument holds the name alone; it is then taken from the next
        // argument below.
        auto [name, value] = SplitOptionArgument(argument);
        const auto setter = valued.find(name);
        if (setter == valued.end()) {
            throw Error("unknown option " + name);
        }
        // The places of these options are noted so that a caller can find the arguments that hold
        // secrets. They are indexes into arguments: when the option is argument 2 and its value
        // argument 3, both 2 and 3 are recorded; when one argument holds both, just its own index
        // is.
        const bool secret = name == "--authentication" || name == "--http-header";
        if (secret) {
            options.SecretArguments.push_back(i);
        }
        if (!value) {
            // The next argument is taken as the value whatever it looks like. That lets "--report
            // -" and "--list -" work without the "-" being counted as an address, but it also
            // means that "--delay --timings" is reported as a wrong delay.
            if (i + 1 >= arguments.size()) {
                throw Error(name + " wants a value");
            }
            // i is moved on first, so the loop does not see the value again as an argument, and
            // the index noted below is the value's own.
            value = arguments[++i];
            if (secret) {
                options.SecretArguments.push_back(i);
            }
        }
        // The setter checks and stores the value. An Error it throws ends the parsing, and the
        // partly filled options are dropped with it.
        setter->second(*value);
    }

    // Help and version need no address, so they leave before the checks that would ask for one.
    if (options.Help || options.Version) {
        return options;
    }
    // Standard input can be read once. Without --list one "-" is allowed as a page; with --list
    // there may be none. This comes before the general test for addresses beside a list, so that
    // the message names "-" as the cause.
    if (std::count(options.Addresses.begin(), options.Addresses.end(), "-") > (listGiven ? 0 : 1)) {
        throw Error(listGiven ? "- (standard input) cannot be combined with --list"
                              : "- (standard input) can be given once");
    }
    if (listGiven && !options.Addresses.empty()) {
        throw Error("give addresses or --list, not both");
    }
    // CheckCrawl goes before the test for a missing address: crawl options without --crawl are
    // then reported as such, and a valid crawl has no addresses, which the next test allows for
    // through CrawlStart.
    CheckCrawl(options, listGiven);
    if (!listGiven && options.Addresses.empty() && options.CrawlStart.empty()) {
        throw Error("no address given");
    }
    // These checks need the final state of several options at once. CheckNaming refuses -o beside
    // --output-dir, and CheckFileArguments, which looks at the disk, comes last, so mistakes in
    // the options are reported before missing files.
    CheckNaming(options);
    CheckComparison(options);
    CheckHeaderFields(options.Header);
    CheckFileArguments(options.Addresses);
    return options;
}

// Returns a string literal, which lives as long as the program and must not be freed. The compiler
// joins the lines into one text, so each needs its own line break. Descriptions start in column
// 25, below option names that are too long to share a line with them.
const char* GrabUsage() {
    // Numbers repeated here come from the code above and have to be changed together with it: 1 to
    // 32 jobs, for example, is enforced by the --jobs setter, and the 500 pages of a crawl appear
    // again in CheckCrawl.
    return "Usage: quoralt-grab [options] (URL... | FILE... | - | --list FILE | --crawl URL)\n"
           "Captures whole web pages without a window, as the Save of Quoralt writes them.\n"
           "\n"
           "  --viewport WxH|NAME   size of the browser's client area (default 1280x800),\n"
           "                        or a preset: phone 390x844, tablet 820x1180, desktop\n"
           "                        1280x800, wide 1920x1080; may be repeated: each page\n"
           "                        is then captured at each size, into files of their\n"
           "                        own (_390x844 before the extension, or [viewport] in\n"
           "                        --name; one PDF page each), e.g. --viewport phone\n"
           "                        --viewport desktop\n"
           "  --format jpg|png|bmp|gif|webp|pdf\n"
           "                        output format (default: the extension of -o, otherwise jpg)\n"
           "  --quality N           JPEG and WebP quality 1 to 100, also for PDF pages\n"
           "                        (default 75), e.g. --quality 90 -o page.webp\n"
           "  --lossless            WebP with the exact pixels instead of --quality; WebP\n"
           "                        holds at most 16,383 pixels a side, e.g.\n"
           "                        --lossless -o page.webp\n"
           "  --paper capture|a3|a4|a5|a6\n"
           "                        PDF page size (default capture: the image's own size)\n"
           "  --paper-split         a page taller than the paper's proportion continues on\n"
           "                        further sheets at full width (default: fit on one sheet)\n"
           "  --no-pdf-text         PDF pages are pictures only: no searchable text, links\n"
           "                        or bookmarks (default: each page's words lie invisibly\n"
           "                        over its picture, its links work, and its title and\n"
           "                        headings are bookmarks)\n"
           "  --header TEXT         header line above each page; [url], [title], [date] and\n"
           "                        [time] are replaced (default: no header)\n"
           "  --font NAME           header font (default Verdana)\n"
           "  --font-size N         header font size in points (default 12)\n"
           "  --selection X1,Y1,X2,Y2\n"
           "                        keep only this rectangle of each page, in page pixels\n"
           "  --timeout S           capture a page still loading as it stands S seconds after\n"
           "                        its first transfer completed, though more data may come\n"
           "                        (default 0: wait for the page to complete)\n"
           "  --max-wait S          hard limit per address from the start of its loading;\n"
           "                        the page is then captured as it stands (default 120)\n"
           "  --scale N             device pixels per CSS pixel, 1 or 2 (default 1); 2 gives\n"
           "                        twice the pixels each way and a header drawn as large\n"
           "  --max-height PX       capture at most this many CSS pixels from the top of a\n"
           "                        page (default 250000); also less when half the free\n"
           "                        memory would not hold it. The line says where it was\n"
           "                        cut, e.g. --max-height 20000 -o top.png\n"
           "  --max-width PX        the same for the width (default 32767)\n"
           "  --no-preload          capture the page as it is, without first scrolling\n"
           "                        through it to load lazy images and content\n"
           "  --preload-wait S      longest time to load lazy content before the capture,\n"
           "                        counted inside --max-wait (default 10)\n"
           "  --timings             end each address's line with its phases and their times\n"
           "                        (load, consent, preparation, preload, drawing, saving);\n"
           "                        --report records get a \"timings\" object\n"
           "  --no-sandbox          run pages unconfined; by default they run in the\n"
           "                        engine's sandbox (bubblewrap), which keeps them from\n"
           "                        the files and programs of this machine\n"
           "  -o OUTPUT             pdf: the document (or a folder for an automatic name);\n"
           "                        otherwise the folder for automatically named files\n"
           "                        (default: the current folder), or the file itself when\n"
           "                        one address is given (with several --viewport sizes,\n"
           "                        each size's file gets _390x844 before the extension)\n"
           "  --output-dir DIR      the folder for the files, one per page (made when\n"
           "                        missing); not for pdf\n"
           "  --name TEMPLATE       name the files by [host], [path], [n] (the line in the\n"
           "                        list or the argument's place), [title], [date],\n"
           "                        [time] and [viewport] (such as 390x844); the\n"
           "                        extension is added, characters a file\n"
           "                        name cannot hold become _ (default: QOR_ with the\n"
           "                        date, time and title); e.g. --name \"[n]-[host]\"\n"
           "  --skip-existing       leave out an address whose file is there already; needs\n"
           "                        a --name of [host], [path], [n] and [viewport] only\n"
           "  --compare-with DIR    compare each page with the file of the same name in DIR,\n"
           "                        from an earlier run (needs --output-dir and a --name\n"
           "                        without [date] and [time]; jpg, png or bmp); a page\n"
           "                        that changed gets NAME.diff.png beside its file, and\n"
           "                        the exit status is 3; e.g. --name \"[n]-[host]\"\n"
           "                        --output-dir today --compare-with yesterday\n"
           "  --change-threshold T  how far a colour may move, 0 to 1, before a pixel counts\n"
           "                        as changed (default 0.1; 0: any difference)\n"
           "  --ignore-elements SELECTOR\n"
           "                        with --compare-with, what the CSS selector matches (a\n"
           "                        clock, an ad slot) does not count; may be repeated\n"
           "  --gallery FILE.html   when the run ends (also when stopped), one HTML page\n"
           "                        showing it: a thumbnail of each page (NAME.thumb.png\n"
           "                        beside its file), its address, title, status and\n"
           "                        message, changes with --compare-with, filters, and\n"
           "                        pages alike grouped; not for pdf;\n"
           "                        e.g. --output-dir shots --gallery shots/index.html\n"
           "  --list FILE           the addresses, one per line, or a sitemap.xml; - reads\n"
           "                        them from standard input\n"
           "  --crawl URL           capture URL and every page reached from it by links, on\n"
           "                        its host and at or below its folder, each page once,\n"
           "                        breadth-first; in a PDF the links between the pages\n"
           "                        jump inside it; robots.txt is obeyed and sitemap.xml\n"
           "                        read; e.g. --crawl https://example.org/manual/ -o m.pdf\n"
           "  --crawl-scope folder|host\n"
           "                        how far a crawl goes: the start's folder and below\n"
           "                        (default) or the whole host\n"
           "  --max-pages N         a crawl takes at most N pages (default 500)\n"
           "  --max-depth N         a crawl follows links at most N steps from the start\n"
           "                        page (default: no limit)\n"
           "  --ignore-robots       a crawl goes where robots.txt bars quoralt-grab too\n"
           "  --jobs N              capture up to N addresses at once, each in a worker\n"
           "                        process of its own (default 1, at most 32); a PDF keeps\n"
           "                        the order of the list\n"
           "  --report FILE         one JSON object per address as it ends, one a line;\n"
           "                        - for standard output (see the manual page)\n"
           "  --retries N           try an address up to N times more after a network error,\n"
           "                        a time-out, an ended page process or a capture of one\n"
           "                        colour (default 0); e.g. --retries 2\n"
           "  --shard K/N           take only the addresses whose place in the list,\n"
           "                        counted from 0, modulo N is K, so N machines share a\n"
           "                        list; e.g. --shard \"$JOB_COMPLETION_INDEX/8\"\n"
           "  --allow-file-urls     let lines of the list open files (file: or /path);\n"
           "                        without it such a line fails and the run goes on\n"
           "  --cookies FILE        cookies in Netscape cookies.txt format (as curl and wget\n"
           "                        read it), given to the browser before the first address;\n"
           "                        without it nothing is kept from earlier runs\n"
           "  --user-agent TEXT     the browser's User-Agent header\n"
           "  --authentication USER:PASSWORD | @FILE\n"
           "                        answer the sign-in (HTTP authentication) of the\n"
           "                        address's own host; @FILE reads USER:PASSWORD from the\n"
           "                        file's first line, which keeps it out of ps:\n"
           "                        --authentication @login.txt\n"
           "  --http-header \"NAME: VALUE\"\n"
           "                        send this header with every request of each page (not\n"
           "                        those of workers and WebSockets); may be repeated:\n"
           "                        --http-header \"Authorization: Bearer abc123\"\n"
           "  --insecure            accept TLS certificates that fail the check (self-signed,\n"
           "                        expired, another host's); each such address's line says\n"
           "                        so: --insecure https://127.0.0.1:8443/\n"
           "  --keep-cookie-popups  leave cookie pop-ups as the page shows them (default:\n"
           "                        answer them with \"reject all\" before the capture)\n"
           "  --no-block-ads        let ads load and show (default: EasyList's ads blocked)\n"
           "  --hide-elements SELECTOR\n"
           "                        hide what the CSS selector matches, keeping its space;\n"
           "                        may be repeated\n"
           "  --remove-elements SELECTOR\n"
           "                        take what the CSS selector matches out of the page;\n"
           "                        may be repeated\n"
           "  --style CSS           CSS for every page from its start; a value ending in\n"
           "                        .css names a file; may be repeated\n"
           "  --click-element SELECTOR\n"
           "                        once a page has loaded, click the first element the\n"
           "                        selector matches; may be repeated, clicked in order\n"
           "  --script JS           run on every page after the clicks, as the body of an\n"
           "                        async function (a promise it returns is awaited); a\n"
           "                        value ending in .js names a file\n"
           "  --wait-for-element SELECTOR\n"
           "                        after the script, wait until an element matches and is\n"
           "                        visible, within --max-wait;\n"
           "                        e.g. --wait-for-element \"#chart svg\"\n"
           "  --wait-for-script EXPR\n"
           "                        then wait until the JavaScript expression is true (a\n"
           "                        promise is awaited); e.g. --wait-for-script \"app.ready\"\n"
           "  --delay S             then wait S seconds more, fractions allowed;\n"
           "                        e.g. --delay 1.5\n"
           "  --element SELECTOR    capture only the first element the selector matches,\n"
           "                        whole, waited for within --max-wait;\n"
           "                        e.g. --element \"main article\"\n"
           "  --inset N             with --element, N CSS pixels more on each side, within\n"
           "                        the page; e.g. --inset 10\n"
           "  --fail-on-http-error  an address whose server answers 4xx or 5xx fails and\n"
           "                        writes nothing;\n"
           "                        e.g. --fail-on-http-error --list urls.txt\n"
           "  --base URL            what the links of a page read from standard input (-)\n"
           "                        are relative to (default: the current folder);\n"
           "                        e.g. --base https://example.org/docs/\n"
           "  --disable-animations  animations and transitions end at once, and pages see\n"
           "                        prefers-reduced-motion: reduce\n"
           "  --dark-mode           pages see prefers-color-scheme: dark\n"
           "  --no-default-background\n"
           "                        no white under the page: where it paints no background,\n"
           "                        a PNG is transparent (other formats stay on white),\n"
           "                        e.g. --no-default-background -o logo.png URL\n"
           "  --version             print the version and stop\n"
           "  -h, --help            show this text\n"
           "\n"
           "An argument without :// that names an existing file is that file; - reads the\n"
           "page's HTML from standard input. One line per address goes to standard error,\n"
           "with the HTTP status the server answered. Exit status: 0 when every address\n"
           "was captured, 1 when some failed, 2 for a wrong command line (also a selector\n"
           "that does not parse), 3 with --compare-with when every address was captured\n"
           "and some page changed.\n";
}

}  // namespace quoralt
