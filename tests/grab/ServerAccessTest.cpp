/*
 * Checks how sign-in data and extra HTTP headers are read from the command line, refused when
 * malformed, and handed over as text. The refusal tests compare whole messages and also make sure
 * that the secret part of the input does not show up in them. The hand-over tests encode a set of
 * secrets and decode it again, then feed the decoder damaged text. The last test ties this to the
 * argument parser, which records the positions of the arguments that carry secrets.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/Error.h"
#include "cli/grab/GrabOptions.h"
#include "cli/grab/ServerAccess.h"

namespace quoralt {
namespace {

namespace fs = std::filesystem;

// The message of the Error that call throws; empty when it throws none.
template <typename Call>
std::string ErrorOf(Call call) {
    // Only the project's Error is turned into text. Any other exception passes through and fails
    // the test that called.
    try {
        call();
    } catch (const Error& error) {
        return error.what();
    }
    return {};
}

TEST(Authentication, SplitsAtTheFirstColonAndReadsAFilesFirstLine) {
    // The process id in the name keeps test programs running at the same time off each other's
    // file.
    const fs::path file = fs::temp_directory_path() / ("quoralt-login-" + std::to_string(::getpid()));
    {
        // The inner block closes the stream, so the text is on disk before ParseAuthentication
        // opens the file.
        std::ofstream out(file);
        out << "ann:pa:ss word\r\nsecond line\n";
    }
    struct Case {
        std::string Value;
        std::string User;
        std::string Password;
    };
    // "ann:pa:ss word" is split at its first colon only, so the password keeps the second one.
    // "ann:" is a valid sign-in with an empty password. The file must give the same as the first
    // case, without its carriage return or second line.
    for (const Case& c : {Case{"ann:pa:ss word", "ann", "pa:ss word"}, Case{"ann:", "ann", ""},
                          Case{"@" + file.string(), "ann", "pa:ss word"}}) {
        SCOPED_TRACE(c.Value);
        const SignIn signIn = ParseAuthentication(c.Value);
        EXPECT_EQ(signIn.User, c.User);
        EXPECT_EQ(signIn.Password, c.Password);
    }
    fs::remove(file);
}

TEST(Authentication, RefusesWhatItCannotTakeWithoutShowingTheSecret) {
    struct Case {
        std::string Value;
        std::string Message;
    };
    // The values that hold a password or a malformed sign-in contain the word "secret", so one
    // search of the message shows whether any of it leaked.
    for (const Case& c : {
             Case{"secret", "--authentication wants USER:PASSWORD or @FILE"},
             Case{":secret", "--authentication wants USER:PASSWORD or @FILE"},
             Case{"ann:sec\nret", "--authentication cannot hold control characters"},
             Case{"@/nonexistent/login", "--authentication cannot read /nonexistent/login"},
         }) {
        SCOPED_TRACE(c.Value);
        const std::string message = ErrorOf([&] { ParseAuthentication(c.Value); });
        EXPECT_EQ(message, c.Message);
        EXPECT_EQ(message.find("secret"), std::string::npos);
    }
}

TEST(HttpHeaders, NameAndTrimmedValue) {
    // The value keeps its inner colon and space; only the blanks around it go. A name with nothing
    // after the colon is a header with an empty value.
    const HttpHeader header = ParseHttpHeader("X-Api-Key:   abc: def  ");
    EXPECT_EQ(header.Name, "X-Api-Key");
    EXPECT_EQ(header.Value, "abc: def");
    EXPECT_EQ(ParseHttpHeader("DNT:").Value, "");
}

TEST(HttpHeaders, RefusesBrokenHeadersNamingOnlyTheName) {
    struct Case {
        std::string Value;
        std::string Message;
    };
    // Without a colon there is no telling name from value, so that message quotes nothing at all.
    // With one, the message may quote what stands before it.
    for (const Case& c : {
             Case{"Bearer secret", "--http-header wants \"Name: value\""},
             Case{": secret", "--http-header wants a name of letters, digits and -, not \"\""},
             Case{"Bad Name: secret",
                  "--http-header wants a name of letters, digits and -, not \"Bad Name\""},
             Case{"X-Token: secret\r\nHost: elsewhere",
                  "--http-header X-Token cannot hold control characters in its value"},
         }) {
        SCOPED_TRACE(c.Value);
        const std::string message = ErrorOf([&] { ParseHttpHeader(c.Value); });
        EXPECT_EQ(message, c.Message);
        EXPECT_EQ(message.find("secret"), std::string::npos);
    }
}

TEST(SecretHandOver, ComesBackAsItWent) {
    ServerSecrets secrets;
    // The password ends in the very words that close the encoded text, so a decoder that merely
    // searched for them would cut it short.
    secrets.Authentication = SignIn{"ann", "pa:ss word end of secrets"};
    // A repeated name has to survive with both values in order, and an empty value must not drop
    // its header.
    secrets.Headers = {{"Cookie", "a=1; b=2"}, {"X-Empty", ""}, {"Cookie", "c=3"}};
    const ServerSecrets back = DecodeSecrets(EncodeSecrets(secrets));
    ASSERT_TRUE(back.Authentication);
    EXPECT_EQ(back.Authentication->User, "ann");
    EXPECT_EQ(back.Authentication->Password, "pa:ss word end of secrets");
    ASSERT_EQ(back.Headers.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back.Headers[i].Name, secrets.Headers[i].Name);
        EXPECT_EQ(back.Headers[i].Value, secrets.Headers[i].Value);
    }
    EXPECT_FALSE(DecodeSecrets(EncodeSecrets({})).Authentication);
}

TEST(SecretHandOver, RefusesACutOrForeignText) {
    const std::string whole = EncodeSecrets(ServerSecrets{SignIn{"ann", "pw"}, {{"X-A", "1"}}});
    // In turn: the closing mark cut off by four characters, a user without a password, an unknown
    // entry, and no text at all.
    for (const std::string& text :
         {whole.substr(0, whole.size() - 4), std::string("user ann\nend of secrets\n"),
          std::string("cookie x\nend of secrets\n"), std::string()}) {
        SCOPED_TRACE(text);
        EXPECT_NE(ErrorOf([&] { DecodeSecrets(text); }), "");
    }
}

// The relay leaves exactly these arguments off the worker's command line.
TEST(SecretArguments, AreTheSecretOptionsAndTheirValuesOnly) {
    // Index 1 looks like the option but is the value of --header, and index 9 follows "--" and is
    // an address, so neither is listed. Indexes 2 and 3 are an option and its value, 4 holds both
    // in one argument, and 6 and 7 are a pair again.
    const GrabOptions options = ParseGrabArguments({"--header", "--authentication", "--authentication",
                                                    "ann:pw", "--http-header=X-A: 1", "--insecure",
                                                    "--http-header", "X-B: 2", "--", "--http-header"});
    EXPECT_EQ(options.SecretArguments, (std::vector<std::size_t>{2, 3, 4, 6, 7}));
    EXPECT_EQ(options.Header, "--authentication");
    EXPECT_TRUE(options.Insecure);
    ASSERT_TRUE(options.Secrets.Authentication);
    EXPECT_EQ(options.Secrets.Headers.size(), 2u);
    EXPECT_EQ(options.Addresses, std::vector<std::string>{"--http-header"});
    EXPECT_EQ(ErrorOf([] {
                  ParseGrabArguments({"--authentication", "a:1", "--authentication", "b:2", "x"});
              }),
              "--authentication can be given once");
}

}  // namespace
}  // namespace quoralt
