"""Feeds the EasyList converter (scripts/easylist-to-webkit.py) generated filter lists,
built from the pieces of the filter syntax, and checks what it writes.

    EasyListConverterFuzz.py CONVERTER [--examples N] [--seconds S]

Every list must convert without an exception (a filter the format cannot say is
skipped, never fatal), and every rule written must be one WebKit can take: the keys
and action types it knows, ASCII url-filters that compile as regular expressions and
use none of the syntax WebKit refuses, non-empty selectors, site lists of host names;
and every line of the generic hiding table must read back as written, under a key
its selector requires.
--examples runs that many lists (the test); --seconds runs lists until the time is
up (the fuzzing). Prints "N runs, C crashes" and exits 1 when a list failed."""
import argparse
import atexit
import importlib.util
import io
import json
import re
import shutil
import sys
import tempfile
import time
import traceback

from hypothesis import HealthCheck, given, settings, strategies as st
from hypothesis.configuration import set_hypothesis_home_dir

# Hypothesis keeps a folder of its own; not in the source tree, and not after the run.
hypothesis_home = tempfile.mkdtemp(prefix="quoralt-hypothesis-")
atexit.register(shutil.rmtree, hypothesis_home, True)
set_hypothesis_home_dir(hypothesis_home)

parser = argparse.ArgumentParser()
parser.add_argument("converter")
parser.add_argument("--examples", type=int, default=300)
parser.add_argument("--seconds", type=float, default=0)
arguments = parser.parse_args()

converter_source = importlib.util.spec_from_file_location("easylist_to_webkit", arguments.converter)
converter = importlib.util.module_from_spec(converter_source)
converter_source.loader.exec_module(converter)

# Pieces filters are made of, so that most generated lines reach the converter's deeper paths.
PIECES = ["||", "ins.adsbygoogle", "[data-x]", ":not(", "\t", ".Ad", "#Top", ", ", "|", "^", "*", "@@", "$", ",", "~", "=", "/", ".", "-", "_", ":", "?", "&", "#", "##", "#@#",
          "#?#", "#$#", "#+js(", "domain=", "third-party", "script", "image", "stylesheet", "subdocument",
          "xmlhttprequest", "document", "elemhide", "generichide", "popup", "important", "match-case", "~script",
          "websocket", "ping", "object", "other", "font", "media", "csp=", "redirect=", "1p", "3p",
          "ads", "example.com", "a.b.c", "ex*ample.org", "xn--bcher-kva.de", "bücher.de", "ad", "banner",
          ".ad-box", "#top-ad", "div[id^=\"ad\"]", ":has(", ":-abp-contains(", ">", " ", "[", "]", "(", ")",
          "(?:", "(?=", "{2}", "\\d", "\\w", "\\/", "\\b", "\\", "+", "a", "z", "0", "9", "é", "\u4e2d", "|"]
piece = st.sampled_from(PIECES) | st.text(min_size=1, max_size=3)
line = st.lists(piece, max_size=12).map("".join)
filter_list = st.lists(line, min_size=1, max_size=25)

ACTIONS = {"block", "ignore-previous-rules", "css-display-none"}
TRIGGER_KEYS = {"url-filter", "resource-type", "load-type", "if-domain", "unless-domain", "if-top-url",
                "unless-top-url", "load-context", "url-filter-is-case-sensitive"}
RESOURCE_TYPES = set(converter.RESOURCE_TYPES)
# What WebKit's url-filter parser refuses: alternatives, counted repetitions,
# look-arounds, word boundaries and back references.
REFUSED = re.compile(r"(?<!\\)(?:\\\\)*(?:\||\{|\(\?[=!<]|\\[bB1-9])")


def check_rule(rule):
    assert set(rule) == {"trigger", "action"}, rule
    trigger, action = rule["trigger"], rule["action"]
    assert action["type"] in ACTIONS, rule
    if action["type"] == "css-display-none":
        assert isinstance(action["selector"], str) and action["selector"].strip(), rule
    assert set(trigger) <= TRIGGER_KEYS and "url-filter" in trigger, rule
    url_filter = trigger["url-filter"]
    assert url_filter.isascii() and url_filter, rule
    re.compile(url_filter)
    assert not REFUSED.search(url_filter), rule
    for key in ("if-top-url", "unless-top-url"):
        for pattern in trigger.get(key, []):
            re.compile(pattern)
    assert set(trigger.get("resource-type", [])) <= RESOURCE_TYPES, rule
    assert not ("if-domain" in trigger and "unless-domain" in trigger), rule
    for key in ("if-domain", "unless-domain"):
        for site in trigger.get(key, []):
            assert re.fullmatch(r"\*?[a-z0-9_.-]+", site), rule


def check_table(table):
    """Every line of the generic hiding table must read back as written: fields without
    tabs or line ends, a key the selector requires, address patterns that compile."""
    for entry in table:
        assert all("\t" not in field and "\n" not in field and "\r" not in field for field in entry), entry
        if entry[0] == "hide":
            kind, key, selector, sites = entry
            assert key[0] in ".#" and len(key) > 1 and key == key.lower(), entry
            assert key[1:] in selector.lower() and converter.hiding_key(selector) == key, entry
            assert all(re.fullmatch(r"[a-z0-9_.-]+", site) for site in sites.split(",") if sites), entry
        else:
            assert entry[0] == "off" and entry[1] in ("url", "sites", "unless-sites") and len(entry) == 3, entry
            if entry[1] == "url":
                re.compile(entry[2])
    out = io.StringIO()
    converter.write_table(table, out)
    lines = [line for line in out.getvalue().split("\n") if line and not line.startswith("!")]
    assert [tuple(line.split("\t")) for line in lines] == [tuple(entry) for entry in table]


def check(lines):
    lists, counts, skipped, table = converter.convert(lines)
    assert len(lists) == 2
    for rules in lists:
        for rule in rules:
            check_rule(rule)
        json.loads(json.dumps(rules))
    check_table(table)
    # Every generic selector is in the table or in WebKit's list, none in both.
    every = converter.convert(lines, "all")[0][1]
    hidden = [rule["action"]["selector"] for rule in every if rule["action"]["type"] == "css-display-none"]
    kept = [rule["action"]["selector"] for rule in lists[1] if rule["action"]["type"] == "css-display-none"]
    assert sorted(hidden) == sorted(kept + [entry[2] for entry in table if entry[0] == "hide"]), lines
    converter.summary(counts, skipped)


runs = 0
failures = []


# Timed runs go in batches of fresh random lists until the time is up.
@settings(max_examples=200 if arguments.seconds else arguments.examples, deadline=None, database=None,
          suppress_health_check=list(HealthCheck), derandomize=not arguments.seconds)
@given(filter_list)
def each_list(lines):
    global runs
    runs += 1
    try:
        check(lines)
    except Exception:  # every failure is counted and shown, the run goes on
        failures.append((lines, traceback.format_exc()))


stop_at = time.monotonic() + arguments.seconds
while True:
    each_list()
    if not arguments.seconds or time.monotonic() > stop_at:
        break
for lines, trace in failures[:3]:
    print(f"failed on {lines!r}:\n{trace}", file=sys.stderr)
kinds = sorted({trace.strip().splitlines()[-1] for _, trace in failures})
for kind in kinds:
    print(f"  {kind}", file=sys.stderr)
print(f"{runs} runs, {len(failures)} crashes")
sys.exit(1 if failures else 0)
