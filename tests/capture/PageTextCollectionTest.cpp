#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "capture/PageTextCollection.h"
#include "capture/WholePageCapture.h"
#include "tests/capture/BrowserTestKit.h"
#include "tests/support/LoopbackServer.h"

namespace quoralt {
namespace {

using testing::BrowserWindow;
using testing::LoopbackServer;

// Every box the tests check is placed by the page itself, in CSS pixels of the
// document, so a word's place is known without asking the browser.
constexpr char TextPage[] = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>Words here</title>
<style>
  body { margin: 0; font: 16px/20px "DejaVu Sans", sans-serif; height: 5000px; }
  .at { position: absolute; white-space: nowrap; margin: 0; }
</style></head><body>
<p class="at" style="left: 40px; top: 100px">alpha beta gamma</p>
<div class="at" style="left: 300px; top: 2000px; margin: 0">placed</div>
<div class="at" style="left: 40px; top: 300px; visibility: hidden">hidden <span style="visibility: visible">shown</span></div>
<div class="at" style="left: 40px; top: 340px; display: none">gone</div>
<div class="at" style="left: 40px; top: 380px; opacity: 0">faded</div>
<div class="at" style="left: 40px; top: 420px; width: 100px; height: 20px; overflow: hidden">
  <div style="margin-top: 40px">clipped</div></div>
<div class="at" style="left: 40px; top: 500px; width: 60px; white-space: normal; word-break: break-all">abcdefghijklmnopqrstuvwxyz</div>
<div class="at" style="left: 400px; top: 600px; width: 300px" dir="rtl">مرحبا</div>
<div class="at" style="left: 40px; top: 700px">日本語のテキストです</div>
<div class="at" style="left: 40px; top: 800px; width: 80px; white-space: normal">
  <a id="wrapped" href="/next/page.html">two line link</a></div>
<a class="at" style="left: 40px; top: 900px" href="#target">down</a>
<a class="at" style="left: 140px; top: 900px" href="javascript:void 0">script</a>
<a class="at" style="left: 240px; top: 900px" href="#">up</a>
<h1 class="at" style="left: 40px; top: 1000px; margin: 0; font-size: 16px">First heading</h1>
<h2 class="at" style="left: 40px; top: 1100px; margin: 0; font-size: 16px">Second   heading</h2>
<h4 class="at" style="left: 40px; top: 1200px; margin: 0">Not a bookmark</h4>
<div id="target" class="at" style="left: 40px; top: 3000px">target</div>
<iframe class="at" style="left: 500px; top: 1500px; width: 200px; height: 100px; border: 5px solid"
  srcdoc="<body style='margin:0;font:16px/20px sans-serif'><div style='position:absolute;left:10px;top:20px'>framed</div></body>"></iframe>
<div style="position: fixed; bottom: 0; left: 0; height: 20px">footer</div>
</body></html>)";

// Paragraphs laid out every way the engine lays out words on a line: justified, centred,
// over several inline boxes, in other fonts and sizes, broken inside words.
constexpr char ParagraphsPage[] = R"(<!DOCTYPE html><html lang="en"><head><meta charset="utf-8">
<title>Paragraphs</title><style>
body { width: 520px; margin: 10px; font: 15px/1.35 'DejaVu Serif', serif }
</style></head><body>
<p style="text-align: justify">Justified text is spread over the line so that both edges are straight, and
  the gaps between the words grow wider than one space wherever a line has room to spare.</p>
<p style="text-align: center">Centred lines stand in the middle of the box, and the left edge of each
  line moves as the words are shared out between them.</p>
<p style="text-align: right">Right aligned text hangs from the right edge, with <b>bold words</b>,
  <i>italic words</i> and <code>code spans</code> among the plain ones.</p>
<p style="font: bold 22px/1.2 'DejaVu Sans', sans-serif">A larger sans serif paragraph that wraps over
  a few lines of the box as well.</p>
<p style="letter-spacing: 2px">Letter spaced words are wider than their font alone makes them.</p>
<p style="text-transform: uppercase">upper case shown from lower case letters.</p>
<p style="font-variant: small-caps">Small capitals are drawn smaller than capitals.</p>
<p style="word-spacing: 6px">Wider gaps between every pair of words on these lines of text.</p>
<p>Non&nbsp;breaking&nbsp;&nbsp;spaces and a soft&shy;hyphen, with hyphen-joined-words-that-may-break-at-any-of-their-hyphens-when-the-line-is-full.</p>
<p style="hyphens: auto; width: 160px">Extraordinarily incomprehensible institutionalisation.</p>
<pre style="font-size: 13px">preformatted   text keeps
  its    spaces   and lines</pre>
<p style="width: 200px; overflow-wrap: anywhere">Averyveryverylongwordwithoutanyspacethatmustbreak somewhere.</p>
</body></html>)";

// An application-like page: the document stays put and a scroll area below a banner
// holds the content, scrolled part of the way down.
constexpr char ScrollAreaPage[] = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>Area</title>
<style>
body { margin: 0; height: 100vh; overflow: hidden; font: 16px/20px sans-serif }
#banner { height: 50px }
#area { position: absolute; top: 50px; bottom: 0; left: 0; right: 0; overflow: auto }
#content { position: relative; height: 3000px }
#content > * { position: absolute; white-space: nowrap }
</style></head><body>
<div id="banner">banner</div>
<div id="area"><div id="content">
<div style="left: 40px; top: 100px">first</div>
<a style="left: 40px; top: 200px" href="#spot">jump</a>
<div id="spot" style="left: 100px; top: 2000px">spot</div>
<h2 style="left: 100px; top: 2500px; margin: 0; font-size: 16px">deep</h2>
</div></div>
<script>document.getElementById('area').scrollTop = 700</script>
</body></html>)";

// Custom elements drawing their content from open shadow trees: one of their own words
// and a slotted one, one hidden with its host, and a link and heading inside.
constexpr char ShadowPage[] = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>Shadow</title>
<style>body { margin: 0; height: 3000px; font: 16px/20px sans-serif } .at { position: absolute; white-space: nowrap }</style>
</head><body>
<div class="at" id="card" style="left: 40px; top: 100px"><span>slotted</span></div>
<div class="at" id="hiddenCard" style="left: 40px; top: 300px; visibility: hidden"></div>
<script>
  const card = document.getElementById('card').attachShadow({mode: 'open'});
  card.innerHTML = '<div style="margin-left: 200px">inside</div><slot></slot>' +
      '<a href="#below" style="position: absolute; left: 0; top: 100px">onward</a>' +
      '<h2 id="below" style="position: absolute; left: 0; top: 1900px; margin: 0; font-size: 16px">Shadowed heading</h2>';
  document.getElementById('hiddenCard').attachShadow({mode: 'open'}).innerHTML = '<div>unseen</div>';
</script>
</body></html>)";

// Form controls showing text: typed values, a placeholder, a button's label, a chosen
// option; and a password, whose value must never be taken.
constexpr char FormPage[] = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>Form</title>
<style>body { margin: 0; font: 16px/20px sans-serif } .at { position: absolute; font: 16px sans-serif;
  width: 300px; height: 30px; padding: 0 4px; border: 1px solid; box-sizing: border-box }</style>
</head><body>
<input class="at" style="left: 40px; top: 100px" value="typed words here">
<input class="at" style="left: 40px; top: 200px" placeholder="search the site">
<input class="at" type="password" style="left: 40px; top: 300px" value="secretvalue">
<input class="at" type="submit" style="left: 40px; top: 400px; text-align: center" value="Send">
<select class="at" style="left: 40px; top: 500px"><option>first choice</option><option selected>second choice</option></select>
</body></html>)";

class PageTextCollection : public ::testing::Test {
protected:
    PageTextCollection()
        : server_([](const std::string& path, int connection) {
              if (path == "/text") {
                  LoopbackServer::Respond(connection, "200 OK", "text/html; charset=utf-8", TextPage);
              } else if (path == "/shadow") {
                  LoopbackServer::Respond(connection, "200 OK", "text/html; charset=utf-8", ShadowPage);
              } else if (path == "/form") {
                  LoopbackServer::Respond(connection, "200 OK", "text/html; charset=utf-8", FormPage);
              } else if (path == "/area") {
                  LoopbackServer::Respond(connection, "200 OK", "text/html; charset=utf-8", ScrollAreaPage);
              } else if (path == "/paragraphs") {
                  LoopbackServer::Respond(connection, "200 OK", "text/html; charset=utf-8", ParagraphsPage);
              } else {
                  LoopbackServer::Respond(connection, "404 Not Found", "text/html", "");
              }
          }) {}

    PageText Collect() {
        const std::string address = server_.Url("/text");
        EXPECT_EQ(window_.Load(address), address);
        // The page's frame loads on its own; its words are wanted.
        EXPECT_TRUE(window_.WaitUntil([&] {
            return window_.Browser.EvaluateScript(
                       "String(document.querySelector('iframe').contentDocument?.readyState)") == "complete";
        }));
        window_.Browser.EvaluateScript("scrollTo(0, 1500)");
        PageText text = CollectPageText(window_.Browser);
        // Looked at from the top, then left where the user had it.
        EXPECT_EQ(window_.Browser.EvaluateScript("scrollY"), "1500");
        return text;
    }

    static const PageWord* Find(const PageText& text, const std::string& word) {
        const auto found = std::find_if(text.Words.begin(), text.Words.end(),
                                        [&](const PageWord& w) { return w.Text == word; });
        return found == text.Words.end() ? nullptr : &*found;
    }

    LoopbackServer server_;
    BrowserWindow window_;
};

TEST_F(PageTextCollection, WordsComeInTheirOrderAtTheirPlaceInTheDocument) {
    const PageText text = Collect();
    EXPECT_EQ(text.Title, "Words here");
    ASSERT_GE(text.Words.size(), 3u);
    // One run per word, in the document's order, left to right on their line.
    EXPECT_EQ(text.Words[0].Text, "alpha");
    EXPECT_EQ(text.Words[1].Text, "beta");
    EXPECT_EQ(text.Words[2].Text, "gamma");
    EXPECT_NEAR(text.Words[0].Box.Left, 40, 0.5);
    EXPECT_NEAR(text.Words[0].Box.Top, 100, 3);
    EXPECT_GT(text.Words[1].Box.Left, text.Words[0].Box.Left + text.Words[0].Box.Width);
    EXPECT_GT(text.Words[2].Box.Left, text.Words[1].Box.Left + text.Words[1].Box.Width);
    // Document coordinates, whatever the scroll position.
    const PageWord* placed = Find(text, "placed");
    ASSERT_NE(placed, nullptr);
    EXPECT_NEAR(placed->Box.Left, 300, 0.5);
    EXPECT_NEAR(placed->Box.Top, 2000, 3);
    EXPECT_NEAR(placed->Box.Height, 20, 3);
    // A frame's words at the frame's place: its content starts inside the 5 px border.
    const PageWord* framed = Find(text, "framed");
    ASSERT_NE(framed, nullptr);
    EXPECT_NEAR(framed->Box.Left, 515, 0.5);
    EXPECT_NEAR(framed->Box.Top, 1525, 3);
    // A box fixed to the bottom of the view is drawn at the end of the page.
    const PageWord* footer = Find(text, "footer");
    ASSERT_NE(footer, nullptr);
    EXPECT_NEAR(footer->Box.Top + footer->Box.Height, 5000, 3);
}

// The engine's own box for every word on one line, asked word by word, against what was
// collected: the same words in the same order, each within a pixel and a half.
TEST_F(PageTextCollection, EveryWordLiesWhereTheEngineDrawsIt) {
    const std::string address = server_.Url("/paragraphs");
    ASSERT_EQ(window_.Load(address), address);
    const std::string engine = window_.Browser.EvaluateScript(R"(
        const found = [];
        const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
        const range = document.createRange();
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
          for (const m of node.data.matchAll(/\S+/g)) {
            range.setStart(node, m.index);
            range.setEnd(node, m.index + m[0].length);
            const rects = Array.from(range.getClientRects()).filter(r => r.width > 0);
            if (rects.length === 1) {
              const r = rects[0];
              found.push([m[0].replace(/\u00AD/g, ''), r.left + scrollX, r.top + scrollY, r.width, r.height].join(' '));
            }
          }
        }
        found.join('\n'))");
    const PageText text = CollectPageText(window_.Browser);

    std::istringstream lines(engine);
    std::string line;
    std::size_t next = 0;
    int checked = 0;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string word;
        TextBox box;
        fields >> word >> box.Left >> box.Top >> box.Width >> box.Height;
        SCOPED_TRACE(word);
        while (next < text.Words.size() && text.Words[next].Text != word) {
            ++next;
        }
        ASSERT_LT(next, text.Words.size()) << "not collected, or out of order";
        const TextBox& got = text.Words[next++].Box;
        EXPECT_NEAR(got.Left, box.Left, 1.5);
        EXPECT_NEAR(got.Left + got.Width, box.Left + box.Width, 1.5);
        EXPECT_NEAR(got.Top, box.Top, 0.5);
        EXPECT_NEAR(got.Height, box.Height, 0.5);
        ++checked;
    }
    EXPECT_GT(checked, 120);
}

TEST_F(PageTextCollection, OnlyWhatIsSeenCountsAndEveryScriptHasItsWords) {
    const PageText text = Collect();
    for (const char* unseen : {"hidden", "gone", "faded", "clipped"}) {
        EXPECT_EQ(Find(text, unseen), nullptr) << unseen;
    }
    EXPECT_NE(Find(text, "shown"), nullptr);
    // A word broken over lines is one run per line, its letters all there.
    std::string broken;
    double lastTop = -1;
    int lines = 0;
    for (const PageWord& word : text.Words) {
        if (word.Text.find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos &&
            word.Box.Top >= 495 && word.Box.Top < 600) {
            broken += word.Text;
            EXPECT_GT(word.Box.Top, lastTop);
            lastTop = word.Box.Top;
            ++lines;
        }
    }
    EXPECT_EQ(broken, "abcdefghijklmnopqrstuvwxyz");
    EXPECT_GE(lines, 2);
    // Right to left: the letters as they show, from the left.
    const PageWord* arabic = Find(text, "\xD8\xA7\xD8\xA8\xD8\xAD\xD8\xB1\xD9\x85");
    ASSERT_NE(arabic, nullptr) << "no reversed word";
    EXPECT_TRUE(arabic->RightToLeft);
    // Japanese has no spaces: it comes in several words that together make the line.
    std::string japanese;
    int runs = 0;
    for (const PageWord& word : text.Words) {
        if (word.Box.Top >= 695 && word.Box.Top < 720) {
            japanese += word.Text;
            ++runs;
        }
    }
    EXPECT_EQ(japanese, "日本語のテキストです");
    EXPECT_GE(runs, 3);
}

TEST_F(PageTextCollection, LinksHaveABoxPerLineAndHeadingsTheirRows) {
    const PageText text = Collect();
    const auto link = [&](const std::string& uri) -> const PageLink* {
        for (const PageLink& l : text.Links) {
            if (l.Uri == uri) return &l;
        }
        return nullptr;
    };
    const PageLink* wrapped = link(server_.Url("/next/page.html"));
    ASSERT_NE(wrapped, nullptr) << "the address is made absolute";
    EXPECT_GE(wrapped->Boxes.size(), 2u);
    EXPECT_FALSE(wrapped->TargetRow.has_value());
    // Same-page places: the target's row, and the top for "#".
    std::vector<double> rows;
    for (const PageLink& l : text.Links) {
        if (l.TargetRow) rows.push_back(*l.TargetRow);
    }
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NEAR(rows[0], 3000, 0.5);
    EXPECT_EQ(rows[1], 0);
    EXPECT_EQ(text.Links.size(), 3u) << "a javascript: link is no link";

    ASSERT_EQ(text.Headings.size(), 2u);
    EXPECT_EQ(text.Headings[0].Level, 1);
    EXPECT_EQ(text.Headings[0].Text, "First heading");
    EXPECT_NEAR(text.Headings[0].Row, 1000, 0.5);
    EXPECT_EQ(text.Headings[1].Level, 2);
    EXPECT_EQ(text.Headings[1].Text, "Second heading");
    EXPECT_NEAR(text.Headings[1].Row, 1100, 0.5);
}

// The window's capture and quoralt-grab's take the text from the same page as the picture.
TEST_F(PageTextCollection, AWholePageCaptureTakesTheTextOnlyWhenAskedAndScalesIt) {
    const std::string address = server_.Url("/text");
    ASSERT_EQ(window_.Load(address), address);
    WholePageOptions options;
    WholePage without = CaptureWholePage(window_.Browser, options);
    EXPECT_TRUE(without.Text.Empty());
    options.CollectText = true;
    options.Scale = WholePageOptions::Pixels::Device;
    WholePage with = CaptureWholePage(window_.Browser, options);
    EXPECT_EQ(with.Text.Title, "Words here");
    EXPECT_NE(Find(with.Text, "placed"), nullptr);
    EXPECT_DOUBLE_EQ(with.TextScale, static_cast<double>(with.Image.Width()) / 800);
}

// The picture is the scroll area's content, and so is the text: placed on it from its
// top, whatever its scroll position, with the banner outside it left out.
TEST_F(PageTextCollection, APageCapturedAsItsScrollAreaHasThatAreasText) {
    const std::string address = server_.Url("/area");
    ASSERT_EQ(window_.Load(address), address);
    WholePageOptions options;
    options.CollectText = true;
    const WholePage page = CaptureWholePage(window_.Browser, options);
    EXPECT_EQ(page.Image.Height(), 3000);
    EXPECT_EQ(Find(page.Text, "banner"), nullptr);
    const PageWord* first = Find(page.Text, "first");
    const PageWord* deep = Find(page.Text, "deep");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(deep, nullptr);
    EXPECT_NEAR(first->Box.Left, 40, 0.5);
    EXPECT_NEAR(first->Box.Top, 100, 3);
    EXPECT_NEAR(deep->Box.Left, 100, 0.5);
    EXPECT_NEAR(deep->Box.Top, 2500, 3);
    ASSERT_EQ(page.Text.Links.size(), 1u);
    ASSERT_TRUE(page.Text.Links[0].TargetRow.has_value());
    EXPECT_NEAR(*page.Text.Links[0].TargetRow, 2000, 0.5);
    ASSERT_EQ(page.Text.Headings.size(), 1u);
    EXPECT_NEAR(page.Text.Headings[0].Row, 2500, 0.5);
    // The area is left where the user had it.
    EXPECT_EQ(window_.Browser.EvaluateScript("String(document.getElementById('area').scrollTop)"), "700");
}

TEST_F(PageTextCollection, OpenShadowTreesGiveTheirWordsLinksAndHeadings) {
    const std::string address = server_.Url("/shadow");
    ASSERT_EQ(window_.Load(address), address);
    const PageText text = CollectPageText(window_.Browser);
    const PageWord* inside = Find(text, "inside");
    const PageWord* slotted = Find(text, "slotted");
    ASSERT_NE(inside, nullptr);
    ASSERT_NE(slotted, nullptr);
    EXPECT_NEAR(inside->Box.Left, 240, 0.5);
    EXPECT_NEAR(inside->Box.Top, 100, 3);
    EXPECT_NEAR(slotted->Box.Left, 40, 0.5);
    EXPECT_NEAR(slotted->Box.Top, 120, 3);
    EXPECT_EQ(Find(text, "unseen"), nullptr) << "hidden with its host";
    ASSERT_EQ(text.Links.size(), 1u);
    ASSERT_TRUE(text.Links[0].TargetRow.has_value()) << "the anchor is found in its own tree";
    EXPECT_NEAR(*text.Links[0].TargetRow, 2000, 0.5);
    ASSERT_EQ(text.Headings.size(), 1u);
    EXPECT_EQ(text.Headings[0].Text, "Shadowed heading");
    EXPECT_NEAR(text.Headings[0].Row, 2000, 0.5);
}

TEST_F(PageTextCollection, FormControlsGiveTheTextTheyShowButNeverAPassword) {
    const std::string address = server_.Url("/form");
    ASSERT_EQ(window_.Load(address), address);
    const PageText text = CollectPageText(window_.Browser);
    EXPECT_EQ(Find(text, "secretvalue"), nullptr);
    EXPECT_EQ(Find(text, "first"), nullptr) << "only the option shown";
    struct Shown {
        const char* Word;
        double Top;  // of the control
    };
    for (const Shown& shown : {Shown{"typed", 100}, Shown{"here", 100}, Shown{"search", 200},
                               Shown{"Send", 400}, Shown{"second", 500}, Shown{"choice", 500}}) {
        SCOPED_TRACE(shown.Word);
        const PageWord* word = Find(text, shown.Word);
        ASSERT_NE(word, nullptr);
        // Inside the control's box, on its middle line.
        EXPECT_GE(word->Box.Left, 40);
        EXPECT_LE(word->Box.Left + word->Box.Width, 340);
        EXPECT_NEAR(word->Box.Top + word->Box.Height / 2, shown.Top + 15, 3);
    }
    // Words follow each other from the start of a field, and a centred label sits mid-way.
    EXPECT_NEAR(Find(text, "typed")->Box.Left, 45, 1.5);
    EXPECT_GT(Find(text, "words")->Box.Left, Find(text, "typed")->Box.Left + Find(text, "typed")->Box.Width);
    const PageWord* send = Find(text, "Send");
    EXPECT_NEAR(send->Box.Left + send->Box.Width / 2, 190, 3);
}

}  // namespace
}  // namespace quoralt
