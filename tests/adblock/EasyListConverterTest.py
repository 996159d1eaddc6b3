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
spec = importlib.util.spec_from_file_location("easylist_to_webkit", CONVERTER)
converter = importlib.util.module_from_spec(spec)
spec.loader.exec_module(converter)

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
    """The rules of a list, without the one that keeps the top-level page loading."""
    rules, _, _ = converter.convert(lines)
    return [rule for rule in rules if rule != TOP_PAGE]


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
            ("@@||news.example^$generichide",
             [ignore({"url-filter": HOST + r"news\.example" + SEP, "resource-type": ["document"]})]),
            ("@@||shop.example^$document",
             [ignore({"url-filter": ".*", "if-top-url": [HOST + r"shop\.example" + SEP]})]),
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

    def test_exceptions_follow_what_they_undo(self):
        rules, counts, skipped = converter.convert(self.LINES)
        kinds = [(rule["action"]["type"], rule["trigger"]["url-filter"]) for rule in rules]
        self.assertEqual(kinds, [
            ("block", "/ads/"),
            ("ignore-previous-rules", ".*"),  # the top-level page is never blocked
            ("ignore-previous-rules", HOST + r"cdn\.example/ads\.js"),
            ("css-display-none", ".*"),
            ("ignore-previous-rules", HOST + r"news\.example" + SEP),
            ("css-display-none", HOST + r"shop\.example[:/]"),
            ("ignore-previous-rules", HOST + r"mail\.example" + SEP),
            ("ignore-previous-rules", ".*"),  # the whole page of bank.example
        ])
        self.assertEqual(rules[1], TOP_PAGE)
        self.assertEqual(rules[-1]["trigger"]["if-top-url"], [HOST + r"bank\.example" + SEP])
        self.assertEqual(counts["filters"], 7)
        self.assertEqual(sum(skipped.values()), 0)

    def test_generic_hiding_can_be_left_out(self):
        rules, counts, _ = converter.convert(self.LINES, generic_hiding="none")
        self.assertNotIn(hide(".ad-banner"), rules)
        self.assertEqual(counts["generic hiding left out"], 1)
        self.assertIn(hide(".promo", site_page(r"shop\.example")), rules)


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
        written = None
        if os.path.exists(target):
            with open(target, encoding="ascii") as rules:
                written = json.load(rules)
        for name in os.listdir(folder):
            os.remove(os.path.join(folder, name))
        os.rmdir(folder)
        return status, written, printed.getvalue(), errors.getvalue()

    def test_writes_the_rules_and_prints_the_counts(self):
        status, written, printed, _ = self.run_converter(
            "! list\n/ads/*\n##.ad-banner\nexample.com#?#div:-abp-has(.ad)\n/a$csp=x\n/b$csp=y\n")
        self.assertEqual(status, 0)
        self.assertEqual(written, converter.convert(["/ads/*", "##.ad-banner"])[0])
        self.assertIn("5 filters: 3 rules (1 block, 1 ignore-previous-rules, 1 css-display-none", printed)
        self.assertIn("skipped 3: 2 option $csp, 1 procedural element hiding", printed)

    def test_a_list_over_webkits_limit_fails(self):
        status, written, _, errors = self.run_converter("/a/*\n/b/*\n/c/*\n", limit=3)
        self.assertEqual(status, 1)
        self.assertIsNone(written)
        self.assertIn("4 rules, more than WebKit's limit of 3", errors)

    def test_a_list_without_filters_fails(self):
        status, written, _, errors = self.run_converter("! only a comment\n")
        self.assertEqual(status, 1)
        self.assertIsNone(written)
        self.assertIn("holds no filters", errors)


if __name__ == "__main__":
    unittest.main()
