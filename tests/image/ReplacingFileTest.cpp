/*
 * Exercises ReplacingFile, which writes under a temporary name and takes the target name only on
 * commit, together with the table of pending temporaries that an interrupt clears. Building a
 * ReplacingFile creates the temporary and takes a slot if one is free; committing or destroying it
 * gives the slot back. The slot count belongs to the whole process, so tests measure it against
 * its value at their start. Tests that raise a signal do so in a forked child, because the signal
 * ends the process.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <barrier>
#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/Error.h"
#include "image/PendingTemporaries.h"
#include "image/ReplacingFile.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/TempFolder.h"

namespace quoralt {
namespace {

namespace fs = std::filesystem;
using testing::RunInChild;
using testing::TempFolder;

std::string Contents(const std::string& path) {
    // A file that cannot be opened reads as an empty string, so a missing file shows up as a
    // mismatch with the expected text.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file the child process never finishes: an interrupt ends it while the file is open.
ReplacingFile& LeftOpen(const std::string& target) { return *new ReplacingFile(target); }

void Fill(const ReplacingFile& file, const std::string& text) {
    // The stream lives only for this statement, so the text is flushed and the file closed before
    // a commit that follows.
    std::ofstream(file.TemporaryPath(), std::ios::binary) << text;
}

TEST(ReplacingFile, SeveralAliveAtOnceKeepTheirOwnTemporaries) {
    TempFolder folder;
    const std::size_t pendingBefore = PendingTemporaryCount();
    // Held by pointer so that it can be destroyed halfway through, while the other two are still
    // alive.
    auto first = std::make_unique<ReplacingFile>(folder.File("a.png"));
    ReplacingFile second(folder.File("a.png"));  // the same target twice is allowed
    ReplacingFile third(folder.File("b.png"));
    EXPECT_EQ(PendingTemporaryCount(), pendingBefore + 3);
    // A set drops duplicates, so three entries prove that even the two files with the same target
    // have different temporaries.
    const std::set<std::string> temporaries{first->TemporaryPath(), second.TemporaryPath(),
                                            third.TemporaryPath()};
    EXPECT_EQ(temporaries.size(), 3u);
    for (const std::string& path : temporaries) {
        EXPECT_TRUE(fs::exists(path)) << path;
    }

    Fill(second, "second");
    // Commit gives the slot back at once, although the object lives on to the end of the test.
    second.Commit();
    EXPECT_EQ(PendingTemporaryCount(), pendingBefore + 2);
    const std::string firstTemporary = first->TemporaryPath();
    // Dropped without a commit: its temporary goes, but the a.png that second has just saved under
    // the same target must stay.
    first.reset();
    EXPECT_FALSE(fs::exists(firstTemporary));
    EXPECT_EQ(PendingTemporaryCount(), pendingBefore + 1);
    EXPECT_EQ(Contents(folder.File("a.png")), "second");
    EXPECT_TRUE(fs::exists(third.TemporaryPath()));
}

// Beyond the table's capacity a file is still written, only not tracked; the slots
// come back once files are done with.
TEST(ReplacingFile, MoreFilesThanTrackedSlotsStillWork) {
    TempFolder folder;
    const std::size_t pendingBefore = PendingTemporaryCount();
    {
        std::vector<std::unique_ptr<ReplacingFile>> files;
        for (std::size_t i = 0; i < MaxPendingTemporaries + 2; ++i) {
            files.push_back(std::make_unique<ReplacingFile>(folder.File("f" + std::to_string(i))));
        }
        EXPECT_EQ(PendingTemporaryCount(), MaxPendingTemporaries);
        Fill(*files.back(), "last");
        // This file was made when the table was already full, so it has no slot; its commit must
        // work all the same.
        files.back()->Commit();
        EXPECT_EQ(Contents(folder.File("f" + std::to_string(MaxPendingTemporaries + 1))), "last");
    }
    // Exactly the starting count: the two files without a slot must not give one back when they
    // are destroyed.
    EXPECT_EQ(PendingTemporaryCount(), pendingBefore);
    ReplacingFile again(folder.File("again"));
    EXPECT_EQ(PendingTemporaryCount(), pendingBefore + 1);
}

// Threads taking and giving back slots at the same time never share one.
TEST(ReplacingFile, ThreadsRegisterWithoutSharingSlots) {
    TempFolder folder;
    constexpr int Threads = 4;
    // Rounded down, so the threads together never ask for more than the table holds. With more,
    // the exact count below would not be reached.
    constexpr int FilesPerThread = MaxPendingTemporaries / Threads;
    const std::size_t pendingBefore = PendingTemporaryCount();
    // The extra place is for the main thread. The first barrier tells it that all files exist, and
    // the second keeps them alive until it has counted.
    std::barrier allAlive(Threads + 1);
    std::barrier mayFinish(Threads + 1);
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            // Takes and frees a slot twenty times while the other threads do the same, so that
            // claims and releases overlap.
            for (int round = 0; round < 20; ++round) {
                ReplacingFile churn(folder.File("churn" + std::to_string(t)));
            }
            std::vector<std::unique_ptr<ReplacingFile>> files;
            for (int i = 0; i < FilesPerThread; ++i) {
                files.push_back(std::make_unique<ReplacingFile>(
                    folder.File("t" + std::to_string(t) + "-" + std::to_string(i))));
            }
            allAlive.arrive_and_wait();
            mayFinish.arrive_and_wait();
        });
    }
    allAlive.arrive_and_wait();
    // If two threads had been given one slot, the count would fall short here.
    EXPECT_EQ(PendingTemporaryCount(), pendingBefore + Threads * FilesPerThread);
    mayFinish.arrive_and_wait();
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(PendingTemporaryCount(), pendingBefore);
    EXPECT_TRUE(folder.Names().empty());
}

// Names the program chose: writers racing for one name each end up with a file of
// their own, and a file already there is never replaced.
TEST(ReplacingFile, ANewFileNeverReplacesOneSavedAMomentBefore) {
    TempFolder folder;
    const std::string name = folder.File("page.png");
    std::ofstream(name, std::ios::binary) << "earlier";
    // The next numbered name not yet on disk, as the program's own names go.
    const auto freeName = [](const std::string& taken) {
        // Finds the bare name again from either form: "page.png" loses its last four characters,
        // "page (2).png" is cut at " (", and both give "page".
        const std::string base =
            taken.substr(0, taken.find(" (") == std::string::npos ? taken.size() - 4 : taken.find(" ("));
        for (int number = 2;; ++number) {
            const std::string candidate = base + " (" + std::to_string(number) + ").png";
            // Looking and committing are two steps, so several writers can be handed the same free
            // name. CommitAsNewFile has to notice that a name was taken in between.
            if (!fs::exists(candidate)) return candidate;
        }
    };
    constexpr int Writers = 8;
    std::barrier filled(Writers);
    std::vector<std::thread> writers;
    // Sized in advance so that each thread writes only its own element and no lock is needed; it
    // is read after the joins.
    std::vector<std::string> taken(Writers);
    for (int w = 0; w < Writers; ++w) {
        writers.emplace_back([&, w] {
            ReplacingFile file(name);
            Fill(file, "writer " + std::to_string(w));
            filled.arrive_and_wait();  // every one commits at once
            file.CommitAsNewFile(freeName);
            // The target may have changed during the commit, so the name the file really got is
            // asked for afterwards.
            taken[static_cast<std::size_t>(w)] = file.TargetPath();
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    EXPECT_EQ(Contents(name), "earlier");
    std::set<std::string> contents;
    for (int w = 0; w < Writers; ++w) {
        const std::string& path = taken[static_cast<std::size_t>(w)];
        EXPECT_NE(path, name);
        EXPECT_EQ(Contents(path), "writer " + std::to_string(w)) << path;
        contents.insert(Contents(path));
    }
    EXPECT_EQ(contents.size(), static_cast<std::size_t>(Writers));
    // Eight writers' files and the earlier page.png make nine; a forgotten temporary would be a
    // tenth.
    EXPECT_EQ(folder.Names().size(), static_cast<std::size_t>(Writers + 1)) << "no temporary left";
}

// What a child process does in the scratch folder before it is interrupted, and the
// names it must leave there.
struct InterruptCase {
    const char* Name;
    std::function<void(const TempFolder&)> Before;
    std::vector<std::string> Left;
};

const std::vector<InterruptCase>& InterruptCases() {
    static const std::vector<InterruptCase> cases = {
        {"two alive",
         [](const TempFolder& folder) {
             LeftOpen(folder.File("a.jpg"));
             LeftOpen(folder.File("b.jpg"));
         },
         {}},
        {"committed ones stay",
         [](const TempFolder& folder) {
             // Once committed, this file has no temporary left and its slot is free for c.jpg. The
             // interrupt must remove the temporaries of b.jpg and c.jpg and leave saved.jpg alone.
             ReplacingFile& saved = LeftOpen(folder.File("saved.jpg"));
             LeftOpen(folder.File("b.jpg"));
             Fill(saved, "saved");
             saved.Commit();
             LeftOpen(folder.File("c.jpg"));
         },
         {"saved.jpg"}},
        {"a slot given back and taken again",
         [](const TempFolder& folder) {
             // b.jpg gives its slot back between two files that stay open, and two more are opened
             // after it. The interrupt must still find all three, wherever the table put them.
             LeftOpen(folder.File("a.jpg"));
             { ReplacingFile dropped(folder.File("b.jpg")); }
             LeftOpen(folder.File("c.jpg"));
             LeftOpen(folder.File("d.jpg"));
         },
         {}},
    };
    return cases;
}

TEST(ReplacingFile, AnInterruptRemovesEveryPendingTemporary) {
    for (const int signalNumber : TerminationSignals) {
        for (const InterruptCase& c : InterruptCases()) {
            SCOPED_TRACE(std::string(c.Name) + ", signal " + std::to_string(signalNumber));
            TempFolder folder;
            const testing::ChildResult child = RunInChild([&](int) {
                // Installed inside the child, so the test process keeps its own signal handling.
                InstallOutputFileSignalHandlers();
                c.Before(folder);
                std::raise(signalNumber);
            });
            // The child has to die by the signal itself and not by a normal exit, so that whoever
            // started it can see it was interrupted.
            ASSERT_TRUE(WIFSIGNALED(child.Status)) << "status " << child.Status;
            EXPECT_EQ(WTERMSIG(child.Status), signalNumber);
            EXPECT_EQ(folder.Names(), c.Left);
            if (!c.Left.empty()) {
                EXPECT_EQ(Contents(folder.File("saved.jpg")), "saved");
            }
        }
    }
}

// With every slot taken, only the one file beyond them is left behind.
TEST(ReplacingFile, AnInterruptWithAFullTableLeavesOnlyTheUntrackedFile) {
    TempFolder folder;
    const testing::ChildResult child = RunInChild([&](int) {
        InstallOutputFileSignalHandlers();
        // One more than the slots: files 0 to MaxPendingTemporaries - 1 fill the table and the
        // last goes untracked. This needs a table with nothing pending when the child is forked.
        for (std::size_t i = 0; i < MaxPendingTemporaries + 1; ++i) {
            LeftOpen(folder.File("f" + std::to_string(i)));
        }
        std::raise(SIGTERM);
    });
    ASSERT_TRUE(WIFSIGNALED(child.Status));
    const std::vector<std::string> left = folder.Names();
    ASSERT_EQ(left.size(), 1u);
    // rfind with position 0 tests how the name begins: a dot, the target's name and another dot.
    // That closing dot keeps a longer number from matching.
    EXPECT_EQ(left.front().rfind(".f" + std::to_string(MaxPendingTemporaries) + ".", 0), 0u) << left.front();
}

TEST(ReplacingFile, CreationFailureIsAFileAccessErrorNamingTheTarget) {
    TempFolder folder;
    // The folder "missing" is never made, so the constructor already fails. The error must name
    // the file that was asked for, not the temporary.
    const std::string target = folder.File("missing/out.jpg");
    try {
        ReplacingFile file(target);
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot create file \"" + target + "\". No such file or directory");
        EXPECT_EQ(error.Kind(), ErrorKind::FileAccess);
        EXPECT_EQ(error.Path(), target);
    }
}

// A writer's error about the temporary file reaches the user about the target, and
// keeps what failed and where.
TEST(ReplacingFile, ErrorsAreRetoldInTermsOfTheTarget) {
    TempFolder folder;
    const ReplacingFile file(folder.File("page.pdf"));
    const std::string& temporary = file.TemporaryPath();
    const std::string target = folder.File("page.pdf");
    // Three kinds of error: one about the temporary, whose message and path both change to the
    // target; one without a path, which stays so; and one about some other file, which must not be
    // touched.
    const struct {
        Error Given;
        std::string Message;
        std::string Path;
    } cases[] = {
        {Error("Cannot write file \"" + temporary + "\". File too large", ErrorKind::FileAccess, temporary),
         "Cannot write file \"" + target + "\". File too large", target},
        {Error("Invalid JPEG data", ErrorKind::BadData), "Invalid JPEG data", ""},
        {Error("Cannot read image \"/in.png\": truncated", ErrorKind::BadData, "/in.png"),
         "Cannot read image \"/in.png\": truncated", "/in.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        const Error retold = file.InTermsOfTarget(c.Given);
        EXPECT_EQ(std::string(retold.what()), c.Message);
        EXPECT_EQ(retold.Kind(), c.Given.Kind());
        EXPECT_EQ(retold.Path(), c.Path);
    }
}

}  // namespace
}  // namespace quoralt
