"""The EasyList converter (scripts/easylist-to-webkit.py): filters in, WebKit rules out.
Usage: python3 EasyListConverterTest.py CONVERTER"""
import importlib.util
import io
import json
import os
import sys
import tempfile
import unittest
from contextlib import redirect_stderr, redirect_stdout

CONVERTER = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "..", "scripts", "easylist-to-webkit.py")
module_source = importlib.util.spec_from_file_location("easylist_to_webkit", CONVERTER)
converter = importlib.util.module_from_spec(module_source)
module_source.loader.exec_module(converter)

HOST = r"^[a-z][a-z0-9.+-]*://([^/:]*\.)?"
SEP = "[^a-zA-Z0-9_.%-]"
TOP_PAGE = {"trigger": {"url-filter": ".*", "resource-type": ["document"], "load-context": ["top-frame"]},
            "action": {"type": "ignore-previous-rules"}}


def block(trigger):
    return {"trigger": trigger, "action": {"type": "block"}}


def ignore(trigger):
    return {"trigger": trigger, "action": {"type": "ignore-previous-rules"}}


def hide(selector, trigger=None):
    return {"trigger": trigger or {"url-filter": ".*"}, "action": {"type": "css-display-none", "selector": selector}}


def site_page(pattern):
    return {"url-filter": HOST + pattern + "[:/]", "resource-type": ["document"]}


def rules_of(*lines):
    """The rules of the main list and the generic one, without the rule that keeps
    the top-level page loading."""
    main, generic = converter.convert(lines, "all")[0]
    return [rule for rule in main + generic if rule != TOP_PAGE]


def top_url(pattern):
    return {"url-filter": ".*", "if-top-url": [HOST + pattern + SEP]}


def skips_of(*lines):
    return dict(converter.convert(lines)[2])


class NetworkFilters(unittest.TestCase):
    def test_filters_become_rules(self):
        cases = [
            ("||ads.example.com^",
             [block({"url-filter": HOST + r"ads\.example\.com" + SEP})]),
            ("/banner/ad.$image,third-party",
             [block({"url-filter": r"/banner/ad\.", "load-type": ["third-party"], "resource-type": ["image"]})]),
            ("|https://x.com/ad*.js|",
             [block({"url-filter": r"^https://x\.com/ad.*\.js$"})]),
            # A closing "^" is a separator or the end of the address: two rules.
            ("/ads/leaderboard^",
             [block({"url-filter": "/ads/leaderboard" + SEP}), block({"url-filter": "/ads/leaderboard$"})]),
            ("*/adserver/*",
             [block({"url-filter": "/adserver/"})]),
            ("/promo?id=(1)+$script,~third-party",
             [block({"url-filter": r"/promo\?id=\(1\)\+", "load-type": ["first-party"],
                     "resource-type": ["script"]})]),
            ("-ad-$~script,~image,domain=a.com|b.org",
             [block({"url-filter": "-ad-", "if-domain": ["*a.com", "*b.org"],
                     "resource-type": ["document", "style-sheet", "font", "media", "fetch", "websocket", "ping",
                                       "other"]})]),
            ("/sponsor/*$subdocument,xmlhttprequest,domain=~a.com",
             [block({"url-filter": "/sponsor/", "unless-domain": ["*a.com"], "resource-type": ["document", "fetch"]})]),
            ("/AdUnit.$match-case",
             [block({"url-filter": r"/AdUnit\.", "url-filter-is-case-sensitive": True})]),
            ("/^https?:\\/\\/\\d+\\.cdn\\.example\\.com\\/ad\\w*\\.js/$script",
             [block({"url-filter": r"^https?://[0-9]+\.cdn\.example\.com/ad[a-zA-Z0-9_]*\.js",
                     "resource-type": ["script"]})]),
            ("$popup,domain=pop.example",
             [block({"url-filter": ".*", "if-domain": ["*pop.example"], "resource-type": ["popup"]})]),
            ("@@||cdn.example.com/ads.js$script",
             [ignore({"url-filter": HOST + r"cdn\.example\.com/ads\.js", "resource-type": ["script"]})]),
            # Exceptions for pages: in the generic list by the top-level page's address ...
            ("@@||news.example^$generichide", [ignore(top_url(r"news\.example"))]),
            ("@@$generichide,domain=news.example|blog.example",
             [ignore({"url-filter": ".*", "if-domain": ["*news.example", "*blog.example"]})]),
            ("@@||shop.example^$document", [ignore(top_url(r"shop\.example"))] * 2),
            # ... and in the main list by the page's own load, which leaves its blocks alone.
            ("@@||mail.example^$elemhide",
             [ignore({"url-filter": HOST + r"mail\.example" + SEP, "resource-type": ["document"]}),
              ignore(top_url(r"mail\.example"))]),
        ]
        for line, expected in cases:
            with self.subTest(line=line):
                self.assertEqual(rules_of(line), expected)

    def test_what_webkit_cannot_say_is_skipped_and_counted(self):
        cases = [
            ("/^https?:\\/\\/\\d+\\.ads\\.(?:net|com)\\//", "regular expressions WebKit cannot compile"),
            ("/^https?:\\/\\/[a-z]{8}\\.xyz\\//$script", "regular expressions WebKit cannot compile"),
            ("/(?!safe)ads\\//", "regular expressions WebKit cannot compile"),
            ("/ad$csp=script-src 'none'", "option $csp"),
            ("||tracker.example^$rewrite=abp-resource:blank-js", "option $rewrite"),
            ("||scam.example^$document", "blocks of whole pages"),
            ("/banner/*$domain=a.com|~b.a.com", "sites both named and excepted"),
            ("/banner/*$domain=shop.*", "site names with wildcards"),
            ("/werbung/anzeige-ä.gif", "addresses with characters outside ASCII"),
            ("/ad/*$~script,~image,~stylesheet,~font,~media,~subdocument,~xmlhttprequest,~websocket,~ping,~other",
             "filters that leave no request type"),
            ("@@||a.example^$document,subdocument", "page exceptions mixed with request types"),
            ("@@||a.example/x^$generichide,domain=b.example", "page exceptions limited to sites"),
            # One rule that does not compile would make WebKit refuse the whole list.
            ("/ads(/", "regular expressions WebKit cannot compile"),
            ("/ads)x/", "regular expressions WebKit cannot compile"),
            ("/(*ads)/", "regular expressions WebKit cannot compile"),
            ("/banner/*$domain=a(b.com", "site names that are no host names"),
        ]
        for line, reason in cases:
            with self.subTest(line=line):
                self.assertEqual(rules_of(line), [])
                self.assertEqual(skips_of(line), {reason: 1})


class ElementHiding(unittest.TestCase):
    def test_filters_become_rules(self):
        cases = [
            (["##.ad-banner"], [hide(".ad-banner")]),
            (["###AdBanner", "###AdBanner"], [hide("#AdBanner")]),  # once
            (["news.example##.promo"], [hide(".promo", site_page(r"news\.example"))]),
            (["a.example,b.example##div > .sponsor"],
             [hide("div > .sponsor", site_page(r"a\.example")), hide("div > .sponsor", site_page(r"b\.example"))]),
            (["shop.*##.spon"], [hide(".spon", site_page(r"shop\.[^/:]+"))]),
            # An exception for sites keeps the generic rule, excepting them.
            (["##.ad-banner", "news.example,blog.example#@#.ad-banner"],
             [hide(".ad-banner", {"url-filter": ".*", "unless-domain": ["*blog.example", "*news.example"]})]),
            (["~news.example##.ad-box"],
             [hide(".ad-box", {"url-filter": ".*", "unless-domain": ["*news.example"]})]),
            # Each "~site" filter hides where the other one does: together, everywhere but on c.
            (["~a.example,~c.example##.ad-box", "~b.example,~c.example##.ad-box"],
             [hide(".ad-box", {"url-filter": ".*", "unless-domain": ["*c.example"]})]),
            (["##.ad-box", "~a.example##.ad-box"], [hide(".ad-box")]),
            (["##.gone", "#@#.gone"], []),
            (["Bücher.example##.werbung"], [hide(".werbung", site_page(r"xn--bcher-kva\.example"))]),
        ]
        for lines, expected in cases:
            with self.subTest(lines=lines):
                self.assertEqual(rules_of(*lines), expected)

    def test_what_webkit_cannot_say_is_skipped_and_counted(self):
        cases = [
            ("example.com#?#div:-abp-has(.ad)", "procedural element hiding"),
            ("##div:-abp-contains(Sponsored)", "procedural element hiding"),
            ("shop.example##.tile:has-text(Anzeige)", "procedural element hiding"),
            ("example.com#$#abort-on-property-read adsbygoogle", "scripts and styles injected into pages"),
            ("example.com##+js(nobab)", "scripts and styles injected into pages"),
            ("a.example,~b.a.example##.ad", "sites both named and excepted"),
            ("ex(ample.com##.ad", "site names that are no host names"),
        ]
        for line, reason in cases:
            with self.subTest(line=line):
                self.assertEqual(rules_of(line), [])
                self.assertEqual(skips_of(line), {reason: 1})

    def test_native_has_is_kept(self):
        self.assertEqual(rules_of("##div:has(> .ad-label)"), [hide("div:has(> .ad-label)")])


class WholeList(unittest.TestCase):
    # One filter of each kind, in an order that is not the rules' order.
    LINES = [
        "[Adblock Plus 2.0]",
        "! a comment",
        "shop.example##.promo",
        "@@||cdn.example/ads.js",
        "@@||mail.example^$elemhide",
        "##.ad-banner",
        "@@||news.example^$generichide",
        "/ads/*",
        "@@||bank.example^$document",
        "",
    ]

    PAGE_EXCEPTIONS = [ignore(top_url(r"news\.example")), ignore(top_url(r"mail\.example")),
                       ignore(top_url(r"bank\.example"))]

    def test_exceptions_follow_what_they_undo(self):
        (main, generic), counts, skipped, table = converter.convert(self.LINES)
        self.assertEqual(main, [
            block({"url-filter": "/ads/"}),
            TOP_PAGE,
            ignore({"url-filter": HOST + r"cdn\.example/ads\.js"}),
            hide(".promo", site_page(r"shop\.example")),
            ignore({"url-filter": HOST + r"mail\.example" + SEP, "resource-type": ["document"]}),
            ignore(top_url(r"bank\.example")),
        ])
        self.assertEqual(generic, self.PAGE_EXCEPTIONS)
        self.assertEqual(table, [("hide", ".ad-banner", ".ad-banner", "")] + self.TABLE_EXCEPTIONS)
        self.assertEqual(counts["filters"], 7)
        self.assertEqual(sum(skipped.values()), 0)

    TABLE_EXCEPTIONS = [("off", "url", HOST + r"news\.example" + SEP), ("off", "url", HOST + r"mail\.example" + SEP),
                        ("off", "url", HOST + r"bank\.example" + SEP)]

    def test_generic_hiding_goes_into_the_table_unless_it_has_no_class_or_id(self):
        lines = self.LINES + ["##ins.adsbygoogle[data-ad-client]", "##div[data-ad-slot]",
                              "~news.example,~b.example##.sponsor-box", "mail.example#@#.ad-banner",
                              "@@$generichide,domain=c.example", "@@$generichide,domain=~d.example"]
        (main, generic), counts, _, table = converter.convert(lines)
        self.assertEqual(main, converter.convert(self.LINES)[0][0])
        # Without a class or id to key on, a selector stays with WebKit.
        # Exceptions by kind: $generichide, $elemhide, $document.
        news, mail, bank = self.PAGE_EXCEPTIONS
        self.assertEqual(generic, [hide("div[data-ad-slot]"), news,
                                   ignore({"url-filter": ".*", "if-domain": ["*c.example"]}),
                                   ignore({"url-filter": ".*", "unless-domain": ["*d.example"]}), mail, bank])
        self.assertEqual(table, [
            ("hide", ".ad-banner", ".ad-banner", "mail.example"),
            ("hide", ".adsbygoogle", "ins.adsbygoogle[data-ad-client]", ""),
            ("hide", ".sponsor-box", ".sponsor-box", "b.example,news.example"),
        ] + self.TABLE_EXCEPTIONS[:1] + [("off", "sites", "c.example"), ("off", "unless-sites", "d.example")] +
            self.TABLE_EXCEPTIONS[1:])
        self.assertEqual((counts["generic hiding table"], counts["generic hiding"]), (3, 1))
        # All of it in WebKit's list, as the benchmark compares.
        (_, generic), _, _, table = converter.convert(lines, "all")
        self.assertEqual(table, [])
        self.assertEqual(len(generic), 4 + len(self.PAGE_EXCEPTIONS) + 2)

    def test_hiding_keys(self):
        cases = [
            ("#AdBanner", "#adbanner"), (".ad-slot", ".ad-slot"), ("ins.adsbygoogle[data-ad-client]", ".adsbygoogle"),
            (".ad.box", ".ad"), ("div.ad#top", "#top"),
            # The element itself, the last compound, before its ancestors.
            (".sidebar > .ad-unit", ".ad-unit"), ("#main .promo img", ".promo"), (".wrap > div", ".wrap"),
            # Nothing inside brackets or parentheses is required.
            (".AdBody:not(body)", ".adbody"), ("a[href*=\"#ad\"]", None), ("div:not(.ad)", None),
            ("[class^=\"ad-\"] .x", ".x"), ("[title=\"a]b\"].y", ".y"), (".ad-box:not(#ad-banner):not(:empty)", ".ad-box"),
            # Names found in every case, in any script.
            (".Werbung-Ünten", ".werbung-Ünten".replace("Ü", "ü")),
            # What the table cannot say or the engine would not read alike.
            (".a, .b", None), (".\\31 23", None), (".x\tad", None), ("AD-SLOT", None), ("[data-ad]", None),
        ]
        for selector, key in cases:
            with self.subTest(selector=selector):
                self.assertEqual(converter.hiding_key(selector), key)

    def test_the_table_names_what_each_line_holds(self):
        out = io.StringIO()
        converter.write_table([("hide", ".ad", ".ad.box", "a.example,b.example"), ("off", "url", "^https?://x/")], out)
        lines = out.getvalue().splitlines()
        self.assertTrue(all(line.startswith("!") for line in lines[:-2]))
        self.assertEqual(lines[-2:], ["hide\t.ad\t.ad.box\ta.example,b.example", "off\turl\t^https?://x/"])


class CommandLine(unittest.TestCase):
    def run_converter(self, text, limit=None):
        folder = tempfile.mkdtemp()
        source, target = os.path.join(folder, "list.txt"), os.path.join(folder, "rules.json")
        with open(source, "w", encoding="utf-8") as out:
            out.write(text)
        saved = converter.WEBKIT_RULE_LIMIT
        if limit is not None:
            converter.WEBKIT_RULE_LIMIT = limit
        printed, errors = io.StringIO(), io.StringIO()
        try:
            with redirect_stdout(printed), redirect_stderr(errors):
                status = converter.main([source, target])
        finally:
            converter.WEBKIT_RULE_LIMIT = saved
        written = []
        for path in (target, os.path.join(folder, "rules-generic.json")):
            if os.path.exists(path):
                with open(path, encoding="ascii") as rules:
                    written.append(json.load(rules))
        table = os.path.join(folder, "rules-hiding.txt")
        if os.path.exists(table):
            with open(table, encoding="utf-8") as lines:
                written.append([line.rstrip("\n").split("\t") for line in lines if not line.startswith("!")])
        for name in os.listdir(folder):
            os.remove(os.path.join(folder, name))
        os.rmdir(folder)
        return status, written, printed.getvalue(), errors.getvalue()

    def test_writes_the_rules_and_prints_the_counts(self):
        status, written, printed, _ = self.run_converter(
            "! list\n/ads/*\n##.ad-banner\nexample.com#?#div:-abp-has(.ad)\n/a$csp=x\n/b$csp=y\n")
        self.assertEqual(status, 0)
        self.assertEqual(written, converter.convert(["/ads/*", "##.ad-banner"])[0] +
                         [[["hide", ".ad-banner", ".ad-banner", ""]]])
        self.assertIn("5 filters: 2 rules (1 block, 1 ignore-previous-rules, 0 css-display-none", printed)
        self.assertIn("generic hiding table: 1 selectors by class or id, 0 without either left to WebKit", printed)
        self.assertIn("skipped 3: 2 option $csp, 1 procedural element hiding", printed)

    def test_a_list_over_webkits_limit_fails(self):
        status, written, _, errors = self.run_converter("/a/*\n/b/*\n/c/*\n", limit=3)
        self.assertEqual(status, 1)
        self.assertEqual(written, [])
        self.assertIn("4 rules, more than WebKit's limit of 3", errors)

    def test_a_list_without_filters_fails(self):
        status, written, _, errors = self.run_converter("! only a comment\n")
        self.assertEqual(status, 1)
        self.assertEqual(written, [])
        self.assertIn("holds no filters", errors)


if __name__ == "__main__":
    unittest.main()
