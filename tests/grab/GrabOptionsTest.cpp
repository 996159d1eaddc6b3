/*
 * Checks how a quoralt-grab command line becomes options, an output plan and report lines, and how
 * wrong ones are refused. Most tests call the parser directly; those on plans pass its options on
 * to PlanOutput, or let PrepareGrab do both and collect the addresses, inside a temporary folder
 * the fixtures make and remove. Refusals are tables of UsageCase rows whose DIR is replaced by
 * that folder just before use. One table is checked in this process through the thrown Error, the
 * other by running the built program and looking at its exit status, its standard error and the
 * files left behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/Error.h"
#include "cli/grab/AddressReport.h"
#include "cli/grab/GrabOptions.h"
#include "cli/grab/GrabSetup.h"
#include "cli/grab/ListAddressRule.h"
#include "cli/grab/OutputPlan.h"
#include "tests/grab/ToolRun.h"

namespace quoralt {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

TEST(GrabOptions, DefaultsAreTheMainProgramsDefaults) {
    const GrabOptions options = ParseGrabArguments({"example.org"});
    // The inner parentheses are for the macro: the preprocessor does not see braces as grouping,
    // so the comma in {1280, 800} would otherwise split the argument in two.
    EXPECT_EQ(options.Viewports, std::vector<ViewportSize>{(ViewportSize{1280, 800})});
    // Left unset rather than set to JPG, so that planning can tell a format that was asked for
    // from none and take it from the name given to -o instead.
    EXPECT_FALSE(options.Format.has_value());
    EXPECT_EQ(options.Quality, 75);
    EXPECT_EQ(options.PaperSizeIndex, 0);
    EXPECT_EQ(options.Header, "");
    EXPECT_EQ(options.FontName, "Verdana");
    EXPECT_EQ(options.FontSize, 12);
    EXPECT_FALSE(options.Selection.has_value());
    EXPECT_EQ(options.TimeoutSeconds, 0);
    EXPECT_EQ(options.MaxWaitSeconds, 120);
    EXPECT_TRUE(options.Preload);
    EXPECT_EQ(options.PreloadWaitSeconds, 10);
    EXPECT_EQ(options.Addresses, Args{"example.org"});
    // The page as it comes.
    EXPECT_TRUE(options.Preparation.Changes.HideElements.empty());
    EXPECT_TRUE(options.Preparation.Changes.RemoveElements.empty());
    EXPECT_TRUE(options.Preparation.Changes.ClickElements.empty());
    EXPECT_EQ(options.Preparation.Changes.Style, "");
    EXPECT_EQ(options.Preparation.Changes.Script, "");
    EXPECT_FALSE(options.Preparation.Changes.DisableAnimations);
    EXPECT_FALSE(options.Preparation.Changes.DarkMode);
    EXPECT_FALSE(options.NoDefaultBackground);
    EXPECT_TRUE(options.PdfText);
}

// Mixes a value in the next argument, a value after an equals sign and a value attached to the
// short option, as in -oshots. Values that start with a dash, such as -3, are still taken as
// values and not as options.
TEST(GrabOptions, EveryOptionInBothSpellings) {
    const GrabOptions options = ParseGrabArguments({"--viewport",
                                                    "800X600",
                                                    "--format=GIF",
                                                    "--quality",
                                                    "90",
                                                    "--paper=A5",
                                                    "--header",
                                                    "[url] at [time]",
                                                    "--font=DejaVu Sans",
                                                    "--font-size",
                                                    "9",
                                                    "--selection=300,200,100,-50",
                                                    "--timeout",
                                                    "-3",
                                                    "--max-wait=7",
                                                    "--no-preload",
                                                    "--preload-wait",
                                                    "4",
                                                    "-oshots",
                                                    "--cookies=jar.txt",
                                                    "--user-agent",
                                                    "Tester/2",
                                                    "--",
                                                    "--odd-address",
                                                    "b"});
    EXPECT_EQ(options.Viewports, std::vector<ViewportSize>{(ViewportSize{800, 600})});
    EXPECT_EQ(options.Format, OutputFormat::Gif);
    EXPECT_EQ(options.Quality, 90);
    EXPECT_EQ(options.PaperSizeIndex, 3);
    EXPECT_EQ(options.Header, "[url] at [time]");
    EXPECT_EQ(options.FontName, "DejaVu Sans");
    EXPECT_EQ(options.FontSize, 9);
    ASSERT_TRUE(options.Selection.has_value());
    // The four numbers are kept in the order given and the negative one is neither refused nor
    // turned round by parsing.
    EXPECT_EQ(*options.Selection, (PixelRect{300, 200, 100, -50}));
    // A timeout of -3 is accepted and becomes 0, the same as when it is not given, whereas a
    // negative --delay or --preload-wait is refused.
    EXPECT_EQ(options.TimeoutSeconds, 0);
    EXPECT_EQ(options.MaxWaitSeconds, 7);
    // The ceiling's defaults, when not given.
    EXPECT_EQ(options.MaxHeight, 250000);
    EXPECT_EQ(options.MaxWidth, 32767);
    EXPECT_FALSE(options.Preload);
    EXPECT_EQ(options.PreloadWaitSeconds, 4);
    EXPECT_EQ(options.Output, "shots");
    EXPECT_EQ(options.CookiesFile, "jar.txt");
    EXPECT_EQ(options.UserAgent, "Tester/2");
    // After -- the rest are addresses, so --odd-address is not reported as an unknown option.
    EXPECT_EQ(options.Addresses, (Args{"--odd-address", "b"}));
    // --version, like --help, needs no address.
    EXPECT_TRUE(ParseGrabArguments({"--version"}).Version);
}

// --viewport: sizes and presets in the order given; the first takes the default's place.
TEST(GrabOptions, ViewportSizesAndPresets) {
    struct Case {
        Args Given;
        std::vector<ViewportSize> Sizes;
    };
    // Each row holds the viewport arguments alone and the sizes expected from them, in order.
    // Preset names and the x between the numbers are taken in any letter case.
    const Case cases[] = {
        {{}, {{1280, 800}}},
        {{"--viewport", "phone"}, {{390, 844}}},
        {{"--viewport=Tablet"}, {{820, 1180}}},
        {{"--viewport", "DESKTOP"}, {{1280, 800}}},
        {{"--viewport", "wide"}, {{1920, 1080}}},
        {{"--viewport", "64x8192"}, {{64, 8192}}},
        // The default size given again is a size of its own, not a repeat of the default.
        {{"--viewport", "1280x800"}, {{1280, 800}}},
        {{"--viewport", "phone", "--viewport", "1280x800"}, {{390, 844}, {1280, 800}}},
        {{"--viewport", "wide", "--viewport", "375x800", "--viewport=tablet"},
         {{1920, 1080}, {375, 800}, {820, 1180}}},
    };
    for (const Case& c : cases) {
        // The address goes on a copy, because the parser refuses a command line without one and
        // the row itself is printed when a check fails.
        Args arguments = c.Given;
        arguments.push_back("a");
        EXPECT_EQ(ParseGrabArguments(arguments).Viewports, c.Sizes) << ::testing::PrintToString(c.Given);
    }
}

// A size's capture gets its own file: the suffix goes before the extension, and only
// when there are several sizes.
TEST(GrabOptions, ViewportSuffixKeepsEachSizesFile) {
    EXPECT_EQ(WithViewportSuffix("shots/page.png", {390, 844}), "shots/page_390x844.png");
    // Only the last dot after the last slash starts an extension: QOR_x.y.jpg keeps its first dot
    // in the stem, and the dot of dir.v2 in the next case belongs to the folder, so the suffix
    // simply goes at the end.
    EXPECT_EQ(WithViewportSuffix("a.b/QOR_x.y.jpg", {1280, 800}), "a.b/QOR_x.y_1280x800.jpg");
    EXPECT_EQ(WithViewportSuffix("dir.v2/page", {820, 1180}), "dir.v2/page_820x1180");
    OutputPlan plan;
    plan.Format = OutputFormat::Png;
    // The folder ends in a slash, the form PlanOutput gives it, and the expanded name follows it
    // directly.
    plan.Folder = "out/";
    plan.Names.emplace("[n]-[host]");
    FileNameValues values = AddressFields("https://a.org/x");
    values.Number = 3;
    values.Viewport = "390x844";
    // The values carry a viewport, yet no suffix appears, because the plan does not hold several
    // sizes at this point.
    EXPECT_EQ(NamedFile(plan, values), "out/3-a.org.png");
    EXPECT_EQ(plan.ForViewport("out/page.png", 0), "out/page.png");
    plan.Viewports = {{390, 844}, {1280, 800}};
    EXPECT_EQ(NamedFile(plan, values), "out/3-a.org_390x844.png");
    // The number is an index into the plan's sizes, so 1 picks 1280x800, the second.
    EXPECT_EQ(plan.ForViewport("out/page.png", 1), "out/page_1280x800.png");
    // Replaces the earlier template. One that names [viewport] itself already keeps the sizes
    // apart, so no suffix is added even with two sizes; the slash written in the template becomes
    // an underscore and makes no subfolder.
    plan.Names.emplace("[viewport]/[n]");
    EXPECT_EQ(NamedFile(plan, values), "out/390x844_3.png");
    EXPECT_TRUE(FileNameTemplate("[host]-[VIEWPORT]").KnownBeforeLoading());
}

// --list takes the place of the addresses, so an empty address list is accepted here, where the
// same command line without it would be refused with "no address given".
TEST(GrabOptions, ListFileInsteadOfAddresses) {
    const GrabOptions options = ParseGrabArguments({"--list", "pages.txt", "--output=doc.pdf"});
    EXPECT_EQ(options.ListFile, "pages.txt");
    EXPECT_EQ(options.Output, "doc.pdf");
    EXPECT_TRUE(options.Addresses.empty());
}

// A list's line may open a file of this machine only with --allow-file-urls; an
// absolute path counts, as the browser would open it as a file.
TEST(GrabListLines, FileAddressesNeedTheUsersWord) {
    const std::string refused = "file addresses in a list need --allow-file-urls";
    const std::pair<const char*, bool> lines[] = {
        {"file:///home/user/secret.html", true},
        {"FILE:///etc/passwd", true},
        {"  /etc/passwd", true},
        {"https://example.org/", false},
        {"http://127.0.0.1:8080/file:///x", false},
        {"data:text/html,<p>hi", false},
        {"example.org/file.html", false},
        {"", false},
    };
    for (const auto& [line, isFile] : lines) {
        const std::optional<std::string> reason = ReasonListLineRefused(line, false);
        EXPECT_EQ(reason.has_value(), isFile) << line;
        if (reason) {
            EXPECT_EQ(*reason, refused);
        }
        EXPECT_FALSE(ReasonListLineRefused(line, true).has_value()) << line;
    }
    EXPECT_TRUE(ParseGrabArguments({"--allow-file-urls", "--list", "l.txt"}).AllowFileUrls);
    EXPECT_FALSE(ParseGrabArguments({"--list", "l.txt"}).AllowFileUrls);
}

TEST(GrabOptions, WaitsElementAndInputs) {
    const GrabOptions options =
        ParseGrabArguments({"--wait-for-element", "#app .ready", "--wait-for-script=window.ready === true",
                            "--delay", "1.5", "--element", "main > article", "--inset=12",
                            "--fail-on-http-error", "--base", "https://example.org/docs/", "-"});
    EXPECT_EQ(options.Preparation.Waits.ForElement, "#app .ready");
    EXPECT_EQ(options.Preparation.Waits.ForScript, "window.ready === true");
    // Seconds may have a fraction and are kept as milliseconds, so 1.5 becomes 1500.
    EXPECT_EQ(options.Preparation.Waits.Delay, std::chrono::milliseconds(1500));
    EXPECT_EQ(options.Element, "main > article");
    EXPECT_EQ(options.Inset, 12);
    EXPECT_TRUE(options.FailOnHttpError);
    EXPECT_EQ(options.Base, "https://example.org/docs/");
    EXPECT_EQ(options.Addresses, Args{"-"});
    const GrabOptions plain = ParseGrabArguments({"a"});
    EXPECT_EQ(plain.Preparation.Waits.Delay, std::chrono::milliseconds(0));
    EXPECT_EQ(plain.Element, "");
    EXPECT_FALSE(plain.FailOnHttpError);
}

TEST(GrabOptions, RunsOfManyAddresses) {
    const GrabOptions options =
        ParseGrabArguments({"--jobs", "4", "--retries=2", "--report", "-", "--shard", "2/5", "--list", "-"});
    EXPECT_EQ(options.Jobs, 4);
    EXPECT_EQ(options.Retries, 2);
    EXPECT_EQ(options.ReportFile, "-");
    // Shards count from 0, so 2/5 is the third of five, and 5/5 would be refused. Without --shard
    // the count is 1, which leaves the list whole.
    EXPECT_EQ(options.ShardIndex, 2);
    EXPECT_EQ(options.ShardCount, 5);
    EXPECT_EQ(options.ListFile, "-");
    const GrabOptions plain = ParseGrabArguments({"a"});
    EXPECT_EQ(plain.Jobs, 1);
    EXPECT_EQ(plain.Retries, 0);
    EXPECT_EQ(plain.ReportFile, "");
    EXPECT_EQ(plain.ShardCount, 1);
}

// The extension is looked for after the last slash, in any letter case: x.y/page has none and
// dir.jpg/shot.WebP is WebP. No extension, or a dot with nothing after it, gives no format, so
// that a default or --format can decide, but an unknown one such as .tiff throws.
TEST(GrabOptions, FormatFromFileName) {
    EXPECT_EQ(FormatOfFileName("a/b.JPEG"), OutputFormat::Jpg);
    EXPECT_EQ(FormatOfFileName("b.bmp"), OutputFormat::Bmp);
    EXPECT_EQ(FormatOfFileName("x.y/page"), std::nullopt);
    EXPECT_EQ(FormatOfFileName("page."), std::nullopt);
    EXPECT_EQ(FormatOfFileName("shot.PNG"), OutputFormat::Png);
    EXPECT_EQ(FormatOfFileName("dir.jpg/shot.WebP"), OutputFormat::Webp);
    EXPECT_THROW(FormatOfFileName("page.tiff"), Error);
}

TEST(GrabOptions, PngAndPaperSplit) {
    const GrabOptions options = ParseGrabArguments({"--format", "png", "--paper=a6", "--paper-split", "a"});
    EXPECT_EQ(options.Format, OutputFormat::Png);
    // The index is a place in the paper size list, in which a6 follows a5, expected as 3 above;
    // changing the order of that list breaks both checks.
    EXPECT_EQ(options.PaperSizeIndex, 4);
    EXPECT_TRUE(options.ContinueLongPages);
    EXPECT_FALSE(ParseGrabArguments({"a"}).ContinueLongPages);
}

TEST(GrabOptions, NoPdfTextLeavesPicturesOnly) {
    EXPECT_FALSE(ParseGrabArguments({"--no-pdf-text", "--paper=a4", "--paper-split", "a"}).PdfText);
    // This calls the usage function from the included headers; the fixture of the same name is
    // declared further down.
    EXPECT_NE(std::string(GrabUsage()).find("--no-pdf-text"), std::string::npos);
}

// WebP is lossy at --quality unless --lossless is given.
TEST(GrabOptions, WebpQualityAndLossless) {
    const struct {
        Args Arguments;
        int Quality;
        bool Lossless;
    } cases[] = {
        {{"--format", "WEBP", "a"}, 75, false},
        {{"--format=webp", "--quality=40", "a"}, 40, false},
        {{"--lossless", "--format", "webp", "a"}, 75, true},
        {{"--format", "webp", "--quality", "1", "--lossless", "a"}, 1, true},
    };
    // --lossless does not touch the quality: the third row keeps the default 75 and the last keeps
    // the 1 it was given. Whether the format allows --lossless is left to the refusal cases below,
    // which run the planning step as well.
    for (const auto& c : cases) {
        const GrabOptions options = ParseGrabArguments(c.Arguments);
        EXPECT_EQ(options.Format, OutputFormat::Webp) << c.Arguments[0];
        EXPECT_EQ(options.Quality, c.Quality) << c.Arguments[1];
        EXPECT_EQ(options.Lossless, c.Lossless) << c.Arguments[0];
        EXPECT_EQ(options.Addresses, Args{"a"});
    }
    EXPECT_FALSE(ParseGrabArguments({"a"}).Lossless);
}

// Gives a test a temporary folder, which it names in full in its arguments. The name holds the
// process id alone, so tests in one process use the same path one after another, and each must
// have it removed before the next begins.
class GrabPlan : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("quoralt-grab-plan-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Parses and plans in one step. The number of addresses is passed separately because those in
    // a list file are not among the parsed options: a --list run can be planned for 20 addresses
    // without any file being read.
    OutputPlan Plan(const Args& arguments, std::size_t count) {
        return PlanOutput(ParseGrabArguments(arguments), count);
    }

    fs::path dir_;
};

// The same, run in the folder, for what reads relative file names.
class GrabPlanInFolder : public GrabPlan {
protected:
    void SetUp() override {
        // The base makes the folder first, as it must exist before it can become the current one.
        GrabPlan::SetUp();
        previous_ = fs::current_path();
        fs::current_path(dir_);
    }
    void TearDown() override {
        // Goes back before the folder is removed, since the current folder belongs to the whole
        // process and later tests would otherwise start in one that is gone.
        fs::current_path(previous_);
        GrabPlan::TearDown();
    }

private:
    fs::path previous_;
};

TEST_F(GrabPlan, PageChangesKeepTheirOrderAndReadFilesByTheirExtension) {
    // The temporary stream closes at the end of the statement, so the file is complete when it is
    // parsed. The upper-case extension shows that letter case does not matter.
    std::ofstream(dir_ / "Print.CSS") << "nav { display: none }";
    std::ofstream(dir_ / "more.js") << "document.querySelector('#more').click();\n";
    const std::string folder = dir_.string();
    const GrabOptions options =
        ParseGrabArguments({"--hide-elements", ".banner, #ad > div", "--remove-elements=footer",
                            "--hide-elements=[data-x=\"1\"]", "--style", "body { color: red }",
                            "--style=" + folder + "/Print.CSS", "--click-element", "#accept",
                            "--click-element", "button.more", "--script", folder + "/more.js",
                            "--disable-animations", "--dark-mode", "--no-default-background", "a"});
    // Each use of the option adds one entry, and the comma inside a selector does not split it, so
    // three selectors give two entries.
    EXPECT_EQ(options.Preparation.Changes.HideElements, (Args{".banner, #ad > div", "[data-x=\"1\"]"}));
    EXPECT_EQ(options.Preparation.Changes.RemoveElements, Args{"footer"});
    EXPECT_EQ(options.Preparation.Changes.ClickElements, (Args{"#accept", "button.more"}));
    // Style sheets add up in their order; a value is text unless it ends in .css or .js.
    EXPECT_EQ(options.Preparation.Changes.Style, "body { color: red }\nnav { display: none }\n");
    // The file already ends in a line end and gets no second one, while the two style texts above,
    // which have none, each gain one.
    EXPECT_EQ(options.Preparation.Changes.Script, "document.querySelector('#more').click();\n");
    EXPECT_TRUE(options.Preparation.Changes.DisableAnimations);
    EXPECT_TRUE(options.Preparation.Changes.DarkMode);
    EXPECT_TRUE(options.NoDefaultBackground);
}

// Goes through the ways -o and --format settle the plan. File and Folder are not both set in any
// of these cases: File is for one named file, Folder is for names made later, and both stay empty
// when no -o is given.
TEST_F(GrabPlan, WhereTheCapturesGo) {
    const std::string folder = dir_.string();
    OutputPlan plan = Plan({"a"}, 1);
    EXPECT_EQ(plan.Format, OutputFormat::Jpg);
    EXPECT_EQ(plan.File, "");
    EXPECT_EQ(plan.Folder, "");

    plan = Plan({"-o", folder, "a", "b"}, 2);
    EXPECT_EQ(plan.Format, OutputFormat::Jpg);
    EXPECT_EQ(plan.Folder, folder + "/");

    plan = Plan({"-o", folder + "/shot.bmp", "a"}, 1);
    EXPECT_EQ(plan.Format, OutputFormat::Bmp);
    EXPECT_EQ(plan.File, folder + "/shot.bmp");

    plan = Plan({"-o", folder + "/shot.webp", "--lossless", "a"}, 1);
    EXPECT_EQ(plan.Format, OutputFormat::Webp);
    EXPECT_EQ(plan.File, folder + "/shot.webp");

    // A path without an extension that is no existing folder is taken as a file name, used as it
    // stands with no .gif added, because --format already settles the type.
    plan = Plan({"-o", folder + "/shot", "--format", "gif", "a"}, 1);
    EXPECT_EQ(plan.Format, OutputFormat::Gif);
    EXPECT_EQ(plan.File, folder + "/shot");

    // Twenty addresses may share one file only because it is a PDF; an image name with several
    // addresses is refused with "-o must be a folder".
    plan = Plan({"-o", folder + "/all.pdf", "--list", "x"}, 20);
    EXPECT_EQ(plan.Format, OutputFormat::Pdf);
    EXPECT_EQ(plan.File, folder + "/all.pdf");

    plan = Plan({"-o", folder, "--format", "pdf", "a", "b"}, 2);
    EXPECT_EQ(plan.File, "");
    EXPECT_EQ(plan.Folder, folder + "/");
    // A PDF run has no name template, and giving --name with that format is refused.
    EXPECT_FALSE(plan.Names.has_value());
}

TEST_F(GrabPlan, NamedFilesGoToTheOutputFolderWhichIsMadeWhenMissing) {
    const std::string folder = (dir_ / "shots" / "today").string();
    OutputPlan plan = Plan({"--output-dir", folder, "--name", "[n]-[host]", "--skip-existing", "a"}, 1);
    // Planning itself makes the folder, here together with its missing parent shots, so a command
    // line has to be refused before that point to leave nothing behind.
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(plan.Folder, folder + "/");
    EXPECT_EQ(plan.File, "");
    ASSERT_TRUE(plan.Names.has_value());
    // The first value fills [host] and the third fills [n]; the others are not used by this
    // template.
    EXPECT_EQ(plan.Names->Expand({"a.org", "", 3, "", "", "", ""}), "3-a.org");
    EXPECT_TRUE(plan.SkipExisting);

    // -o FOLDER takes --name too; without --output-dir or -o, the current folder.
    plan = Plan({"-o", dir_.string(), "--name", "[title]", "--format", "png", "a", "b"}, 2);
    EXPECT_EQ(plan.Folder, dir_.string() + "/");
    EXPECT_EQ(plan.Format, OutputFormat::Png);
    EXPECT_TRUE(plan.Names.has_value());
    EXPECT_FALSE(plan.SkipExisting);
    plan = Plan({"--name", "[n]", "a"}, 1);
    // An empty folder stands for the current one, so a name can be put after it without a slash.
    EXPECT_EQ(plan.Folder, "");
    EXPECT_TRUE(plan.Names.has_value());
}

// An argument that names a file is that file; a list's line never is, whatever files
// the current folder holds.
TEST_F(GrabPlanInFolder, ArgumentsNamingFilesAreThoseFilesButListLinesAreNot) {
    std::ofstream(dir_ / "saved page.html") << "<p>saved";
    std::ofstream(dir_ / "list.txt") << "saved page.html\n";
    // A folder with a page's extension, for the check below that a matching name alone is not
    // enough.
    fs::create_directories(dir_ / "folder.html");
    const std::string fileAddress = "file://" + dir_.string() + "/saved%20page.html";
    const struct {
        Args Arguments;
        Args Addresses;
    } cases[] = {
        {{"saved page.html"}, {fileAddress}},
        {{"./saved page.html", "example.org", "-"}, {fileAddress, "example.org", "-"}},
        {{"http://saved page.html"}, {"http://saved page.html"}},
        {{"--list", "list.txt"}, {"saved page.html"}},
    };
    for (const auto& [arguments, expected] : cases) {
        GrabOptions options;
        std::vector<FedAddress> numbered;
        OutputPlan plan;
        // An empty result means the run can go on; otherwise it holds the exit status. The three
        // outputs are made anew for each case so that nothing carries over from the one before.
        EXPECT_EQ(PrepareGrab(arguments, options, numbered, plan), std::nullopt) << arguments[0];
        Args addresses;
        for (const FedAddress& address : numbered) {
            addresses.push_back(address.Address);
        }
        EXPECT_EQ(addresses, expected) << arguments[0];
    }
    // A saved page's name that names no file (a folder, a typing mistake) is said before
    // any page loads.
    for (const char* mistaken : {"folder.html", "missing.html"}) {
        GrabOptions options;
        std::vector<FedAddress> numbered;
        OutputPlan plan;
        // Compared with a status and not caught as an exception, because PrepareGrab turns a
        // refusal into its return value, unlike ParseGrabArguments, which throws.
        EXPECT_EQ(PrepareGrab({mistaken}, options, numbered, plan), GrabBadCommandLine) << mistaken;
    }
}

// Addresses without a scheme stay addresses where their first part can be a host; the
// header's fields are taken in any letter case, and brackets that hold no field name.
TEST(GrabOptions, AddressesWithoutASchemeAndHeaderFieldsThatAreTaken) {
    // example.org/docs/index.html stays an address although it ends like a saved page, because
    // example.org can be a host, as can localhost and a number with a port. The refusal table has
    // the other side: nothere/page and saved-page.htm are taken for files that do not exist.
    const Args addresses{"example.org/docs/index.html", "localhost/a", "127.0.0.1:8080/x.htm", "a",
                         "https://example.org/saved.html"};
    EXPECT_EQ(ParseGrabArguments(addresses).Addresses, addresses);
    // Field names match in any letter case, and a bracket that is never closed is plain text. A
    // closed one around an unknown word, such as [dat], is refused.
    for (const char* header : {"[URL] [Title] [date] [TIME]", "[[url]] costs [", "no fields"}) {
        EXPECT_EQ(ParseGrabArguments({"--header", header, "a"}).Header, header);
    }
}

// Builds one report up step by step, so each check shows what a single field adds to the line: the
// reason in brackets at the end, the HTTP status after the time, and the page size only once it
// differs from the size written.
TEST(GrabReport, OneLinePerAddress) {
    AddressReport report;
    report.Address = "http://a/";
    report.Captured = true;
    report.Destination = "out/QOR_x.jpg";
    report.PageWidth = report.Width = 1280;
    report.PageHeight = report.Height = 6000;
    report.Seconds = 1.234;
    EXPECT_EQ(ReportLine(report), "http://a/ -> out/QOR_x.jpg 1280x6000 1.23 s");
    report.Reason = "not complete after 2 s";
    EXPECT_EQ(ReportLine(report), "http://a/ -> out/QOR_x.jpg 1280x6000 1.23 s (not complete after 2 s)");
    report.HttpStatus = 404;
    EXPECT_EQ(ReportLine(report),
              "http://a/ -> out/QOR_x.jpg 1280x6000 1.23 s, HTTP 404 (not complete after 2 s)");
    // A selection or a header line: the size written, and the page's beside it.
    report.Width = 600;
    report.Height = 218;
    EXPECT_EQ(ReportLine(report),
              "http://a/ -> out/QOR_x.jpg 600x218 1.23 s, HTTP 404, page 1280x6000 (not complete after 2 s)");
    AddressReport failed;
    // Line ends in the address and in the reason become spaces, because whoever reads the output
    // counts on one line for each address.
    failed.Address = "http://b/\nc";
    failed.Seconds = 0.5;
    failed.Reason = "Could not connect:\nrefused";
    EXPECT_EQ(ReportLine(failed), "http://b/ c failed after 0.50 s: Could not connect: refused");
    AddressReport skipped;
    skipped.Address = "http://c/";
    skipped.Skipped = true;
    skipped.Destination = "out/1-c.jpg";
    EXPECT_EQ(ReportLine(skipped), "http://c/ skipped: out/1-c.jpg is there already");
    // A run of several sizes names the size in each line.
    for (AddressReport* each : {&report, &failed, &skipped}) {
        each->Viewport = "390x844";
        // Setting the viewport alone changes nothing: the size is printed only when the second
        // argument is true, and leaving that argument out means false.
        EXPECT_EQ(ReportLine(*each), ReportLine(*each, false));
    }
    EXPECT_EQ(ReportLine(report, true),
              "http://a/ at 390x844 -> out/QOR_x.jpg 600x218 1.23 s, HTTP 404, page 1280x6000 (not complete "
              "after 2 s)");
    EXPECT_EQ(ReportLine(failed, true),
              "http://b/ c at 390x844 failed after 0.50 s: Could not connect: refused");
    EXPECT_EQ(ReportLine(skipped, true), "http://c/ at 390x844 skipped: out/1-c.jpg is there already");
}

// Wrong command lines: each refused with a one-line reason.
struct UsageCase {
    // Becomes part of the test's name, so it must be unique within its table and hold only
    // letters, digits and underscores.
    const char* Name;
    Args Arguments;
    // A part of the expected message, not the whole, so that paths which differ from run to run
    // can be left out.
    const char* Message;
};

// Puts the test's folder in place of DIR. The tables are built before any test has its folder, so
// the rows can hold only the mark; DIR/x.jpg becomes the folder followed by /x.jpg. Only the first
// DIR in each argument is replaced, and arguments without it pass unchanged.
Args WithFolder(const Args& arguments, const fs::path& folder) {
    Args result;
    for (std::string text : arguments) {
        if (const std::size_t at = text.find("DIR"); at != std::string::npos) {
            text.replace(at, 3, folder.string());
        }
        result.push_back(text);
    }
    return result;
}

// GrabPlan is already a test class, so the parameter comes from the interface alone; deriving from
// TestWithParam as well would bring in a second test base.
class GrabRefuses : public GrabPlan, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(GrabRefuses, WithOneLineReason) {
    // The byte E9 is an accented letter in Latin-1, but in UTF-8 it opens a sequence of three
    // bytes, and the quote after it cannot continue one, so the file is not valid text. The table
    // also uses it as a plain file standing where a folder is wanted.
    std::ofstream(dir_ / "latin1.css", std::ios::binary) << "p::after { content: \"\xe9\" }";
    fs::create_directories(dir_ / "folder.js");
    try {
        const GrabOptions options = ParseGrabArguments(WithFolder(GetParam().Arguments, dir_));
        // Some rows parse well and fail only here, for instance a format that disagrees with the
        // file name or a folder that does not exist, so both steps belong in the try block.
        PlanOutput(options, options.Addresses.size());
        // Reached only when both steps accept the arguments; without it such a row would pass
        // without checking anything.
        FAIL() << "accepted";
    } catch (const Error& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find(GetParam().Message), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos);
    }
}

// Rows run from the parser's own checks to those of the planning step. Several sit just past a
// limit: 8193 when a viewport side may be 8192, 33 jobs when 32 are allowed, shard 3/3 when the
// last is 2/3. Repeated viewports are found by size and not by spelling, so phone after 390x844 is
// refused, and the message quotes the argument as it was typed. The last argument makes the test
// names from the Name of each row.
INSTANTIATE_TEST_SUITE_P(
    Table, GrabRefuses,
    ::testing::Values(
        UsageCase{"Nothing", {}, "no address given"},
        UsageCase{"UnknownOption", {"--colour", "red", "a"}, "unknown option --colour"},
        UsageCase{"MissingValue", {"a", "--quality"}, "--quality wants a value"},
        UsageCase{"QualityNotANumber", {"--quality", "high", "a"}, "--quality wants a whole number"},
        UsageCase{
            "QualityAbove100", {"--quality", "150", "a"}, "--quality wants a whole number from 1 to 100"},
        UsageCase{"QualityZero", {"--quality", "0", "a"}, "--quality wants a whole number from 1 to 100"},
        UsageCase{"FormatDisagreesWithTheFile",
                  {"--format", "png", "-o", "DIR/x.jpg", "a"},
                  "--format png disagrees with -o"},
        UsageCase{"FileInAMissingFolder", {"-o", "DIR/no/such/x.png", "a"}, "no such folder: "},
        UsageCase{"UnknownHeaderField", {"--header", "[url] [dat]", "a"}, "--header has no field [dat]"},
        UsageCase{"MistypedSavedPage",
                  {"-o", "DIR/t.png", "./nothere/saved-page.html"},
                  "no such file: ./nothere/saved-page.html"},
        UsageCase{"MissingPageFile", {"saved-page.htm"}, "no such file: saved-page.htm"},
        UsageCase{"MissingFileInAFolder", {"nothere/page"}, "no such file: nothere/page"},
        UsageCase{"MissingAbsoluteFile", {"/no/such/page"}, "no such file: /no/such/page"},
        UsageCase{"BadViewport", {"--viewport", "800", "a"}, "--viewport wants WIDTHxHEIGHT"},
        UsageCase{"TinyViewport", {"--viewport", "4x4", "a"}, "--viewport wants WIDTHxHEIGHT"},
        UsageCase{"HugeViewport", {"--viewport", "8193x600", "a"}, "not \"8193x600\""},
        UsageCase{"UnknownPreset",
                  {"--viewport", "watch", "a"},
                  "or phone, tablet, desktop or wide, not \"watch\""},
        UsageCase{
            "BadSecondViewport",
            {"--viewport", "phone", "--viewport", "1280x", "a"},
            "--viewport wants WIDTHxHEIGHT, each from 64 to 8192, or phone, tablet, desktop or wide, not "
            "\"1280x\""},
        UsageCase{"SameViewportTwice",
                  {"--viewport", "390x844", "--viewport", "phone", "a"},
                  "--viewport phone gives the size 390x844 a second time"},
        UsageCase{"SamePresetTwice",
                  {"--viewport", "wide", "--viewport", "desktop", "--viewport", "WIDE", "a"},
                  "--viewport WIDE gives the size 1920x1080 a second time"},
        UsageCase{"BadFormat", {"--format", "tiff", "a"}, "--format wants jpg, png, bmp, gif, webp or pdf"},
        UsageCase{"BadPaper", {"--paper", "letter", "a"}, "--paper wants capture"},
        UsageCase{"LosslessJpg", {"--lossless", "-o", "DIR/shot.jpg", "a"}, "--lossless is for WebP files"},
        UsageCase{"LosslessByDefault", {"--lossless", "a"}, "--lossless is for WebP files"},
        UsageCase{"ShortSelection", {"--selection", "1,2,3", "a"}, "--selection wants"},
        UsageCase{"LongSelection", {"--selection", "1,2,3,4,5", "a"}, "--selection wants"},
        UsageCase{"FontSizeText", {"--font-size", "abc", "a"}, "--font-size wants a whole number"},
        UsageCase{"MaxWaitZero", {"--max-wait", "0", "a"}, "--max-wait wants a whole number from 1"},
        UsageCase{"MaxHeightZero", {"--max-height", "0", "a"}, "--max-height wants a whole number from 1"},
        UsageCase{"MaxWidthText", {"--max-width", "wide", "a"}, "--max-width wants a whole number from 1"},
        UsageCase{
            "NegativePreloadWait", {"--preload-wait", "-1", "a"}, "--preload-wait wants a whole number"},
        UsageCase{"AddressesAndList", {"--list", "list.txt", "a"}, "not both"},
        UsageCase{"UnknownExtension", {"-o", "DIR/shot.tiff", "a"}, "cannot tell the format"},
        UsageCase{"FileForManyPages", {"-o", "DIR/shot.jpg", "a", "b"}, "-o must be a folder"},
        UsageCase{"MissingFolder", {"-o", "DIR/no/such/", "a"}, "no such folder"},
        UsageCase{"EmptySelector", {"--hide-elements", "", "a"}, "--hide-elements wants a CSS selector"},
        UsageCase{"BlankSelector", {"--click-element", " \t", "a"}, "--click-element wants a CSS selector"},
        UsageCase{
            "SelectorNotUtf8", {"--remove-elements", "#\xff", "a"}, "--remove-elements wants UTF-8 text"},
        UsageCase{"EmptyStyle", {"--style=", "a"}, "--style wants text or a .css file"},
        UsageCase{
            "MissingStyleFile", {"--style", "DIR/none.css", "a"}, "none.css: No such file or directory"},
        UsageCase{"StyleFileNotUtf8", {"--style", "DIR/latin1.css", "a"}, "latin1.css is not UTF-8 text"},
        UsageCase{"FolderAsScript", {"--script", "DIR/folder.js", "a"}, "folder.js: not a file"},
        // The rule is the extension alone, whatever the text looks like.
        UsageCase{"TextEndingInJs",
                  {"--script", "return window.lib.js", "a"},
                  "--script cannot read return window.lib.js: No such file"},
        UsageCase{
            "TwoScripts", {"--script", "one()", "--script", "two()", "a"}, "--script can be given once"},
        UsageCase{"DelayNotSeconds", {"--delay", "1,5", "a"}, "--delay wants seconds from 0 to 86400"},
        UsageCase{"NegativeDelay", {"--delay", "-1", "a"}, "--delay wants seconds"},
        UsageCase{"EndlessDelay", {"--delay", "inf", "a"}, "--delay wants seconds"},
        UsageCase{"BlankWaitSelector", {"--wait-for-element", " ", "a"}, "--wait-for-element wants a CSS"},
        UsageCase{"BlankExpression", {"--wait-for-script", "", "a"}, "--wait-for-script wants a JavaScript"},
        UsageCase{"NegativeInset", {"--inset", "-4", "a"}, "--inset wants a whole number from 0"},
        UsageCase{"BaseWithoutScheme", {"--base", "docs/", "-"}, "--base wants an address"},
        UsageCase{"StandardInputTwice", {"-", "-"}, "- (standard input) can be given once"},
        UsageCase{"StandardInputAndList", {"--list", "-", "-"}, "cannot be combined with --list"},
        UsageCase{"EmptyName", {"--name=", "a"}, "--name wants a template"},
        UsageCase{"MisspeltField", {"--name", "[n]-[hots]", "a"}, "--name knows no field [hots]"},
        UsageCase{"SkipWithoutName", {"--skip-existing", "a"}, "--skip-existing needs a --name"},
        UsageCase{"SkipByTitle", {"--skip-existing", "--name", "[n] [title]", "a"}, "--skip-existing needs"},
        UsageCase{"SkipByTime", {"--skip-existing", "--name", "[host]-[time]", "a"}, "--skip-existing needs"},
        UsageCase{"OutputDirAndO", {"--output-dir", "DIR", "-o", "DIR", "a"}, "give -o or --output-dir"},
        UsageCase{"NameForPdf", {"--name", "[n]", "--format", "pdf", "a"}, "a PDF document is one file"},
        UsageCase{"OutputDirForPdf", {"--output-dir", "DIR", "--format=pdf", "a"}, "a PDF document is one"},
        UsageCase{"NameForOneFile", {"--name", "[n]", "-o", "DIR/shot.png", "a"}, "shot.png names one file"},
        UsageCase{"OutputDirIsAFile", {"--output-dir", "DIR/latin1.css", "a"}, "cannot make the folder"},
        UsageCase{"NoJobs", {"--jobs", "0", "a"}, "--jobs wants a whole number from 1 to 32"},
        UsageCase{"TooManyJobs", {"--jobs", "33", "a"}, "--jobs wants a whole number from 1 to 32"},
        UsageCase{"NegativeRetries", {"--retries", "-1", "a"}, "--retries wants a whole number from 0"},
        UsageCase{"EmptyReport", {"--report=", "a"}, "--report wants a file name"},
        UsageCase{"ShardPastItsCount", {"--shard", "3/3", "a"}, "--shard wants K/N with 0 <= K < N"},
        UsageCase{"ShardWithoutCount", {"--shard", "1", "a"}, "--shard wants K/N"},
        UsageCase{"NoShards", {"--shard", "0/0", "a"}, "--shard wants K/N"},
        UsageCase{"NegativeShard", {"--shard", "-1/2", "a"}, "--shard wants K/N"},
        UsageCase{"ShardNotNumbers", {"--shard", "a/b", "a"}, "--shard wants K/N"}),
    [](const auto& test) { return std::string(test.param.Name); });

// The program itself: exit status 2, one line on standard error, nothing written.
class GrabUsage : public GrabRefuses {};

// Runs the built program on a table of its own, since each row starts a process. It checks what
// the in-process test cannot: the exit status, the prefix of the message, and that no file or
// folder was made before the refusal.
TEST_P(GrabUsage, ExitsWithTwoAndWritesNothing) {
    // Serves several rows: its two addresses make a single image file impossible, and its first
    // line is not a cookie line, so it is refused when given to --cookies.
    std::ofstream(dir_ / "list.txt") << "http://127.0.0.1:1/\nhttp://127.0.0.1:1/b\n";
    grabtest::ToolRunOptions run;
    run.WorkingFolder = dir_.string();
    // Bounds the wait if a row is wrongly accepted and the program starts loading the address.
    run.Limit = std::chrono::seconds(20);
    const grabtest::ToolResult result = grabtest::RunGrabTool(WithFolder(GetParam().Arguments, dir_), run);
    EXPECT_EQ(result.ExitCode, 2);
    ASSERT_EQ(result.ErrLines.size(), 1u) << result.Err;
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // line begins with the program's name.
    EXPECT_EQ(result.ErrLines[0].rfind("quoralt-grab: ", 0), 0u);
    EXPECT_NE(result.ErrLines[0].find(GetParam().Message), std::string::npos) << result.ErrLines[0];
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir_)) {
        left.push_back(entry.path().filename().string());
    }
    // Only the list written above may remain. DIR itself exists already, so a capture or a shots
    // folder made too early would show up as a second name.
    EXPECT_EQ(left, Args{"list.txt"});
}

// Relative names such as nowhere.txt and gone.js are looked up in the test's folder, because the
// program is started there, so these rows need DIR only for output. Reading the list and the
// cookies file happens in the program beyond parsing and planning, which is why those refusals
// appear in this table alone.
INSTANTIATE_TEST_SUITE_P(
    Table, GrabUsage,
    ::testing::Values(
        UsageCase{"Nothing", {}, "no address given"},
        UsageCase{"BadFormat", {"--format", "tiff", "-o", "DIR", "a"}, "--format wants"},
        UsageCase{
            "MissingList", {"--list", "nowhere.txt"}, "cannot read the list nowhere.txt: File not found"},
        UsageCase{"FileForAList", {"-o", "DIR/shot.bmp", "--list", "list.txt"}, "-o must be a folder"},
        UsageCase{"ViewportTwice",
                  {"--viewport", "tablet", "--viewport", "820X1180", "-o", "DIR", "a"},
                  "--viewport 820X1180 gives the size 820x1180 a second time"},
        UsageCase{"UnknownViewport", {"--viewport", "phablet", "-o", "DIR", "a"}, "not \"phablet\""},
        UsageCase{"MissingScriptFile",
                  {"--script", "gone.js", "-o", "DIR", "a"},
                  "--script cannot read gone.js: No such file or directory"},
        UsageCase{"SkipByTitle",
                  {"--skip-existing", "--output-dir", "DIR/shots", "--name", "[title]", "a"},
                  "--skip-existing needs a --name made of fields known before loading"},
        // Refused before its folder is made.
        UsageCase{"PdfInNamedFolder",
                  {"--output-dir", "DIR/shots", "--format", "pdf", "a"},
                  "a PDF document is one file"},
        UsageCase{"NotACookiesFile",
                  {"--cookies", "list.txt", "-o", "DIR", "a"},
                  "cannot read the cookies list.txt: line 1: 7 fields"}),
    [](const auto& test) { return std::string(test.param.Name); });

}  // namespace
}  // namespace quoralt
