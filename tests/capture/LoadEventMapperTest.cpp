/*
 * Feeds a LoadEventMapper the steps of a page load by hand, without a browser, and compares the
 * events it returns; a table of typed addresses then checks CompleteAddress. The order of calls is
 * Started, then Committed or Failed or both, then Finished, and the mapper carries state from one
 * load to the next, so each sequence has to be read from its start. An undisturbed load gives two
 * begin and complete pairs and then one document event.
 */
#include <gtest/gtest.h>

#include "capture/AddressCompletion.h"
#include "capture/LoadEventMapper.h"

namespace quoralt {
namespace {

constexpr auto Begin = BrowserEventKind::DownloadBegin;
constexpr auto Complete = BrowserEventKind::DownloadComplete;
constexpr auto Document = BrowserEventKind::DocumentComplete;

// Joins the events of successive calls, so that a test can compare a whole load as one list. The
// left list is taken by value, extended and returned.
std::vector<BrowserEvent> operator+(std::vector<BrowserEvent> a, const std::vector<BrowserEvent>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The rare paths the browser tests cannot provoke on demand.
TEST(LoadEventMapper, LoadReplacedBeforeItFinishedClosesItsTransfer) {
    // The first load never gets a Finished call, so its open transfer has to be closed when the
    // second one starts. That makes three pairs, one for the abandoned load and two for the other,
    // and a single document event.
    LoadEventMapper mapper;
    auto events = mapper.Started("http://a/");
    events = events + mapper.Started("http://b/");
    events = events + mapper.Committed("http://b/");
    events = events + mapper.Finished("http://b/", false).Events;
    const std::vector<BrowserEvent> expected = {
        {Begin, {}},    {Complete, {}},         {Begin, {}}, {Complete, {}}, {Begin, {}},
        {Complete, {}}, {Document, "http://b/"}};
    EXPECT_EQ(events, expected);
    EXPECT_TRUE(mapper.Finished("http://b/", false).Events.empty());  // a stray second finish adds nothing
}

TEST(LoadEventMapper, RefusedAddressAsksForAnErrorPageOnlyOnce) {
    LoadEventMapper mapper;
    mapper.Started("http://127.0.0.1:9/");
    mapper.Committed("about:blank");
    // The finish asks for the blocked page and holds back the document event, because the load is
    // not over for the listener until that page has been tried.
    auto first = mapper.Finished("about:blank", false);
    EXPECT_EQ(first.ShowBlockedPageFor, "http://127.0.0.1:9/");
    EXPECT_EQ(first.Events, (std::vector<BrowserEvent>{{Complete, {}}}));
    // The error page is refused as well: report the address instead of asking again.
    mapper.Started("http://127.0.0.1:9/");
    mapper.Committed("about:blank");
    // The mapper remembers that it has already asked for this address. Without that memory, a
    // refused error page would be asked for again without end.
    auto second = mapper.Finished("about:blank", false);
    EXPECT_FALSE(second.ShowBlockedPageFor);
    EXPECT_EQ(second.Events, (std::vector<BrowserEvent>{{Complete, {}}, {Document, "http://127.0.0.1:9/"}}));
    // Asking for about:blank itself is an ordinary page.
    mapper.Started("about:blank");
    mapper.Committed("about:blank");
    // Here the requested and the committed address are the same, so the blank page is reported
    // under its own name, even straight after a refusal.
    EXPECT_EQ(mapper.Finished("about:blank", false).Events.back(), (BrowserEvent{Document, "about:blank"}));
}

TEST(LoadEventMapper, StopBeforeCommitGivesNoDocumentAndAfterCommitOne) {
    LoadEventMapper mapper;
    mapper.Started("http://a/");
    mapper.Failed(LoadFailure::Cancelled);
    // Nothing was committed, so the view still has the earlier page's address. The transfer is
    // closed, but that old page must not be reported as completed again.
    EXPECT_EQ(mapper.Finished("http://old/", false).Events, (std::vector<BrowserEvent>{{Complete, {}}}));
    mapper.Started("http://a/");
    mapper.Committed("http://a/");
    mapper.Failed(LoadFailure::Cancelled);
    // After a commit there is a page to show, even if only part of it arrived, so the stop still
    // ends in a document event.
    EXPECT_EQ(mapper.Finished("http://a/", false).Events.back(), (BrowserEvent{Document, "http://a/"}));
}

// WebKit cancels the old load and finishes it with the newer address already
// in place and the newer load pending.
TEST(LoadEventMapper, LoadCutShortByANewerNavigationCompletesNoDocument) {
    // With about:blank as the newer address, the finish of the old load looks much like a refusal;
    // it must not ask for a blocked page.
    for (const std::string newer : {"http://b/", "about:blank"}) {
        SCOPED_TRACE(newer);
        LoadEventMapper mapper;
        mapper.Started("http://a/");
        mapper.Committed("http://a/");
        mapper.Failed(LoadFailure::Cancelled);
        // The true says that another load is pending, so the address given belongs to that load
        // and not to the one being finished.
        const LoadEventMapper::FinishOutcome cut = mapper.Finished(newer, true);
        EXPECT_EQ(cut.Events, (std::vector<BrowserEvent>{{Complete, {}}}));
        EXPECT_FALSE(cut.ShowBlockedPageFor);
        // The load cut short must leave nothing behind: the newer one gives the same five events
        // as on a fresh mapper.
        auto events = mapper.Started(newer);
        events = events + mapper.Committed(newer);
        events = events + mapper.Finished(newer, false).Events;
        EXPECT_EQ(events, (std::vector<BrowserEvent>{
                              {Begin, {}}, {Complete, {}}, {Begin, {}}, {Complete, {}}, {Document, newer}}));
    }
}

// Only a load that asked for another address and committed about:blank was refused.
TEST(LoadEventMapper, BlankAddressAtTheFinishAloneIsNoRefusal) {
    LoadEventMapper mapper;
    mapper.Started("http://a/");
    mapper.Committed("http://a/");
    const LoadEventMapper::FinishOutcome outcome = mapper.Finished("about:blank", false);
    EXPECT_FALSE(outcome.ShowBlockedPageFor);
    // Only the kind is checked, which leaves open the address that the event carries.
    EXPECT_EQ(outcome.Events.back().Kind, Document);
}

TEST(LoadEventMapper, FailureWithAnErrorPageLeavesTheDocumentToThatPage) {
    LoadEventMapper mapper;
    mapper.Started("http://a/");
    mapper.Failed(LoadFailure::ErrorPageFollows);
    EXPECT_EQ(mapper.Finished("http://a/", false).Events, (std::vector<BrowserEvent>{{Complete, {}}}));
    // The error page runs as a second load under the same address, and its finish gives the one
    // document event of the pair.
    mapper.Started("http://a/");
    mapper.Committed("http://a/");
    EXPECT_EQ(mapper.Finished("http://a/", false).Events.back(), (BrowserEvent{Document, "http://a/"}));
}

// What is typed and the address it must become; Name is used as the test's suffix, so it must be
// unique and made of letters, digits or underscores.
struct AddressCase {
    const char* Name;
    const char* Typed;
    const char* Expected;
};

class AddressCompletionTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(AddressCompletionTest, CompletesLikeABrowser) {
    EXPECT_EQ(CompleteAddress(GetParam().Typed), GetParam().Expected);
}

// The cases with a port matter because the colon in localhost:8080 could be taken for the end of a
// scheme. In a file path the space becomes %20 and the # becomes %23, since a bare # would start a
// fragment and cut the file name short.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddressCompletionTest,
    ::testing::Values(AddressCase{"Host", "example.com", "http://example.com"},
                      AddressCase{"HostWithSpacesAndPath", "  example.com/a?b=c  ",
                                  "http://example.com/a?b=c"},
                      AddressCase{"HostWithPort", "localhost:8080/x", "http://localhost:8080/x"},
                      AddressCase{"AddressWithPort", "127.0.0.1:9/", "http://127.0.0.1:9/"},
                      AddressCase{"Https", "https://example.com/", "https://example.com/"},
                      AddressCase{"AboutBlank", "about:blank", "about:blank"},
                      AddressCase{"FileAddress", "file:///tmp/x.html", "file:///tmp/x.html"},
                      AddressCase{"AbsolutePath", "/tmp/a b#1.html", "file:///tmp/a%20b%231.html"},
                      AddressCase{"Empty", "", ""}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.Name); });

}  // namespace
}  // namespace quoralt
