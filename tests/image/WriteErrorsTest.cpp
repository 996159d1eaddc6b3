/*
 * Runs a table of paths and saved errno values through ShortWriteError and checks the message, the
 * kind and the path of the error that comes back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "base/Error.h"
#include "image/WriteErrors.h"

namespace quoralt {
namespace {

TEST(ShortWriteError, NamesTheFullPathAndTheReason) {
    // Read at run time, because the relative case is expected under the folder the test runs in:
    // from /work, out.bmp must be reported as /work/out.bmp.
    const std::string cwd = std::filesystem::current_path().string();
    const struct {
        std::string Given;
        int SavedErrno;
        std::string FullPath;
        std::string Reason;
    } cases[] = {
        {"/tmp/out.jpg", ENOSPC, "/tmp/out.jpg", "No space left on device"},
        {"/tmp/./sub/../out.png", EFBIG, "/tmp/out.png", "File too large"},
        {"out.bmp", EIO, cwd + "/out.bmp", "Input/output error"},
        // The output stopped taking bytes without a system reason.
        {"/tmp/out.gif", 0, "/tmp/out.gif", "The output accepted fewer bytes than given"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Given);
        const Error error = ShortWriteError(c.Given, c.SavedErrno);
        // Path and reason are compared as one whole sentence, so quotes, spacing and full stop are
        // checked too.
        EXPECT_EQ(std::string(error.what()), "Cannot write file \"" + c.FullPath + "\". " + c.Reason);
        EXPECT_EQ(error.Kind(), ErrorKind::FileAccess);
        EXPECT_EQ(error.Path(), c.FullPath);
    }
}

}  // namespace
}  // namespace quoralt
