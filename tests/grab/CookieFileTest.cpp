#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Error.h"
#include "cli/grab/CookieFile.h"

namespace quoralt {
namespace {

// What curl -c writes, with its comment lines and an HttpOnly cookie.
TEST(CookieFile, ReadsTheLinesCurlWrites) {
    const std::string text =
        "# Netscape HTTP Cookie File\n"
        "# https://curl.se/docs/http-cookies.html\n"
        "\n"
        ".example.org\tTRUE\t/\tFALSE\t4102444800\ttheme\tdark\n"
        "#HttpOnly_shop.example.org\tFALSE\t/cart\tTRUE\t0\tsession\ta=b;c\r\n"
        "127.0.0.1\tTRUE\t\tFALSE\t0\tempty\t\n";
    const std::vector<CookieEntry> expected{
        {".example.org", "/", false, false, 4102444800, "theme", "dark"},
        {"shop.example.org", "/cart", true, true, 0, "session", "a=b;c"},
        // The subdomain flag is what the leading dot says to the browser; a missing path is "/".
        {".127.0.0.1", "/", false, false, 0, "empty", ""},
    };
    EXPECT_EQ(ParseCookieText(text), expected);
}

TEST(CookieFile, AHostOnlyLineLosesALeadingDot) {
    EXPECT_EQ(ParseCookieText(".example.org\tFALSE\t/\tFALSE\t0\tn\tv\n").at(0).Domain, "example.org");
}

TEST(CookieFile, ABadLineIsNamedWithItsNumber) {
    struct Case {
        const char* Line;
        const char* Reason;
    };
    for (const Case& c : std::vector<Case>{
             {"example.org TRUE / FALSE 0 n v", "7 fields separated by tabs expected, found 1"},
             {"example.org\tyes\t/\tFALSE\t0\tn\tv", "the subdomain flag is TRUE or FALSE"},
             {"example.org\tTRUE\t/\tno\t0\tn\tv", "the secure flag is TRUE or FALSE"},
             {"example.org\tTRUE\t/\tFALSE\tsoon\tn\tv", "the expiry is a whole number"},
             {"example.org\tTRUE\t/\tFALSE\t-5\tn\tv", "the expiry is a whole number"},
             {"\tTRUE\t/\tFALSE\t0\tn\tv", "the domain is empty"},
             {"example.org\tTRUE\t/\tFALSE\t0\t\tv", "the cookie has no name"},
         }) {
        SCOPED_TRACE(c.Line);
        try {
            ParseCookieText("# comment\n" + std::string(c.Line) + "\n");
            ADD_FAILURE() << "accepted";
        } catch (const Error& error) {
            const std::string message = error.what();
            EXPECT_EQ(message.rfind("line 2: ", 0), 0u) << message;
            EXPECT_NE(message.find(c.Reason), std::string::npos) << message;
        }
    }
}

TEST(CookieFile, AMissingFileNamesTheFile) {
    try {
        ReadCookieFile("/nonexistent/cookies.txt");
        ADD_FAILURE() << "accepted";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find("/nonexistent/cookies.txt"), std::string::npos);
    }
}

}  // namespace
}  // namespace quoralt
