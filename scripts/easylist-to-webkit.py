#!/usr/bin/env python3
"""Converts an ad-blocking filter list in EasyList's syntax into the JSON rule list
that WebKit's content blockers compile (WebKitUserContentFilterStore).

    easylist-to-webkit.py [--generic-hiding table|all] INPUT OUTPUT

Network filters become "block" rules, "@@" exceptions "ignore-previous-rules" rules
after them, "##" element hiding "css-display-none" rules (for the pages of each site
the filter names, or for every page) and a "#@#" exception turns its generic rule
into one with "unless-domain". What the format cannot say is skipped and counted;
the counts are printed. A list over WebKit's limit of rules fails the conversion.

Generic hiding ("##.ad" for every site) that requires a class or an id goes into a
table beside the lists (OUTPUT-hiding.txt, see write_table), keyed by that class or
id: the program's own script looks up the names a document holds and hides what
matches, where WebKit would weigh every one of EasyList's 13,700 generic selectors in
every document (that added 37 to 55% to a page load, bench/rows/adblock).

The main list (OUTPUT) holds everything but the generic hiding, which goes into a
list of its own beside it (OUTPUT-generic.json): its exceptions for pages must name
the top-level page's address (if-top-url), since one that names the document's own
load left WebKit's generic hiding in place, and in the main list that would undo the
blocks too. The rules of a list are in this order, because "ignore-previous-rules"
undoes every earlier rule of its own list that matched the same load:
  main list:     1. network blocks
                 2. the top-level page itself is never blocked: the user asked for it
                 3. network exceptions
                 4. element hiding for named sites
                 5. exceptions that keep element hiding off on pages ($elemhide)
                 6. exceptions for whole pages ($document)
  generic list:  1. generic element hiding without a class or id to key on
                 2. exceptions for pages that keep it off ($generichide, $elemhide, $document)
"""
import argparse
import json
import os
import re
import sys
from collections import Counter

# WebKit refuses to compile a list with more rules than this.
WEBKIT_RULE_LIMIT = 150000

# WebKit's resource types in the order rules name them; "document" covers frames too.
RESOURCE_TYPES = ("document", "image", "style-sheet", "script", "font", "media", "popup",
                  "fetch", "websocket", "ping", "other")
# What a filter that excepts types ("$~script") still blocks: every request, never a popup.
REQUEST_TYPES = tuple(kind for kind in RESOURCE_TYPES if kind != "popup")

# Filter options that name request types, and the resource types they stand for.
TYPE_OPTIONS = {
    "script": ("script",),
    "image": ("image",),
    "stylesheet": ("style-sheet",),
    "font": ("font",),
    "media": ("media",),
    "subdocument": ("document",),
    "xmlhttprequest": ("fetch",),
    "websocket": ("websocket",),
    "ping": ("ping",),
    "object": ("other",),
    "other": ("other",),
    "popup": ("popup",),
}

# Options that change nothing WebKit can act on and may be dropped safely.
IGNORED_OPTIONS = {"collapse"}

# Pseudo-classes that only an ad blocker's own script understands (procedural
# filters); a browser's CSS engine knows none of them.
PROCEDURAL_MARKERS = (":-abp-", ":has-text(", ":contains(", ":xpath(", ":matches-css", ":style(",
                      ":remove(", ":upward(", ":min-text-length(", ":watch-attr(", ":others(",
                      ":matches-path(", ":matches-attr(", ":matches-prop(", ":matches-media(",
                      ":if(", ":if-not(", ":nth-ancestor(", ":remove-attr(", ":remove-class(",
                      ":shadow(", ":spath(")

# A cosmetic filter: optional sites, a separator such as "##" or "#@#", the body.
COSMETIC = re.compile(r"^([^/|@\"!\[\]#]*?)(#@?#|#@?\?#|#@?\$#|#@?%#)(.*)$")
# The options after the last "$" of a network filter.
OPTIONS = re.compile(r"\$(~?[\w-]+(?:=[^,]*)?(?:,~?[\w-]+(?:=[^,]*)?)*)$")

# A URL's scheme and "://" followed by any subdomains, for "||".
HOST_START = r"^[a-z][a-z0-9.+-]*://([^/:]*\.)?"
# "^" in a filter: any character that cannot be part of a host, a path word or a
# number (or the end of the address, which needs a rule of its own).
SEPARATOR = "[^a-zA-Z0-9_.%-]"
REGEX_SPECIAL = set(".?+()[]{}\\$|")


HOST_NAME = re.compile(r"[a-z0-9_-]+(?:\.[a-z0-9_-]+)*\.?")


class Skipped(Exception):
    """A filter the content-blocker format cannot say; the text names the reason."""


def ascii_domain(domain):
    """A site name as WebKit takes it: lower case, punycode for the rest."""
    domain = domain.strip().lower()
    if not domain or "*" in domain or "/" in domain:
        raise Skipped("site names with wildcards")
    try:
        ascii_name = domain.encode("idna").decode("ascii")
    except UnicodeError as failure:
        raise Skipped("site names that are no host names") from failure
    # The codec lets through what no host name holds, such as brackets, which would
    # end up unescaped in a rule's regular expression.
    if not HOST_NAME.fullmatch(ascii_name):
        raise Skipped("site names that are no host names")
    return ascii_name


def site_condition(domains, separator):
    """The trigger key and values for a network filter's domain= option: if-domain
    for "a.com", unless-domain for "~a.com". One trigger cannot say both."""
    included, excluded = [], []
    for domain in filter(None, (part.strip() for part in domains.split(separator))):
        if domain.startswith("~"):
            excluded.append("*" + ascii_domain(domain[1:]))
        else:
            included.append("*" + ascii_domain(domain))
    if included and excluded:
        raise Skipped("sites both named and excepted")
    if included:
        return {"if-domain": included}
    if excluded:
        return {"unless-domain": excluded}
    return {}


def is_regex(pattern):
    return len(pattern) > 1 and pattern.startswith("/") and pattern.endswith("/")


def pattern_to_url_filters(pattern):
    """The url-filter regular expressions of a filter's address pattern. A "^" that
    ends the pattern also matches the end of the address, which WebKit's patterns
    cannot say together with a character, so that gives a second expression."""
    if is_regex(pattern):
        return [regex_to_url_filter(pattern[1:-1])]
    if any(ord(c) > 127 for c in pattern):
        raise Skipped("addresses with characters outside ASCII")
    out = ""
    rest = pattern
    if rest.startswith("||"):
        out, rest = HOST_START, rest[2:]
    elif rest.startswith("|"):
        out, rest = "^", rest[1:]
    end_anchor = rest.endswith("|")
    if end_anchor:
        rest = rest[:-1]
    trailing_separator = rest.endswith("^") and not end_anchor
    body = []
    for c in rest:
        if c == "*":
            if not body or body[-1] != ".*":
                body.append(".*")
        elif c == "^":
            body.append(SEPARATOR)
        elif c in REGEX_SPECIAL:
            body.append("\\" + c)
        else:
            body.append(c)
    # Patterns are found anywhere in the address, so a leading or trailing
    # wildcard adds nothing.
    if not out and body and body[0] == ".*":
        body.pop(0)
    if not end_anchor and body and body[-1] == ".*":
        body.pop()
    text = out + "".join(body)
    if not text or text == "^":
        return [".*"]
    if end_anchor:
        return [text + "$"]
    if trailing_separator and not ends_a_host(pattern):
        return [text, text[: -len(SEPARATOR)] + "$"]
    return [text]


def ends_a_host(pattern):
    """Whether the pattern is "||host^": after a host, an address always goes on
    with ":" or "/", so the end of the address needs no rule of its own."""
    return pattern.startswith("||") and re.fullmatch(r"\|\|[a-z0-9.-]+\^", pattern, re.I) is not None


def regex_to_url_filter(regex):
    """A filter's own regular expression in the subset WebKit compiles: no
    alternatives, counted repetitions, look-arounds or word boundaries."""
    out = []
    i = 0
    in_class = False
    while i < len(regex):
        c = regex[i]
        if ord(c) > 127:
            raise Skipped("addresses with characters outside ASCII")
        if c == "\\":
            if i + 1 >= len(regex):
                raise Skipped("regular expressions WebKit cannot compile")
            n = regex[i + 1]
            if n == "d":
                out.append("0-9" if in_class else "[0-9]")
            elif n == "w":
                out.append("a-zA-Z0-9_" if in_class else "[a-zA-Z0-9_]")
            elif n in "/-":
                out.append(n if not in_class or n == "/" else "\\-")
            elif n in REGEX_SPECIAL or n in "^*":
                out.append("\\" + n)
            else:
                raise Skipped("regular expressions WebKit cannot compile")
            i += 2
            continue
        if in_class:
            if c == "]":
                in_class = False
            out.append(c)
        elif c == "[":
            in_class = True
            out.append(c)
        elif c == "|" or c == "{":
            raise Skipped("regular expressions WebKit cannot compile")
        elif c == "(":
            if regex.startswith("(?", i):
                if not regex.startswith("(?:", i):
                    raise Skipped("regular expressions WebKit cannot compile")
                i += 3
                out.append("(")
                continue
            out.append(c)
        elif c == "^" and i != 0:
            raise Skipped("regular expressions WebKit cannot compile")
        elif c == "$" and i != len(regex) - 1:
            raise Skipped("regular expressions WebKit cannot compile")
        elif c in "*+?" and i + 1 < len(regex) and regex[i + 1] == "?":
            out.append(c)  # a lazy repetition matches the same addresses
            i += 2
            continue
        else:
            out.append(c)
        i += 1
    if in_class:
        raise Skipped("regular expressions WebKit cannot compile")
    text = "".join(out) or ".*"
    # One rule that does not compile (an unbalanced bracket, a repetition of nothing)
    # would make WebKit refuse the whole list.
    try:
        re.compile(text)
    except re.error as failure:
        raise Skipped("regular expressions WebKit cannot compile") from failure
    return text


def network_rule(line):
    """The kind ("block", "exception", "generichide", "elemhide", "document") and
    the rules of one network filter."""
    exception = line.startswith("@@")
    text = line[2:] if exception else line
    options = []
    # A regular expression ("/.../") may hold a "$" of its own; its options follow the last "/".
    match = None if is_regex(text) else OPTIONS.search(text)
    if match:
        options = match.group(1).split(",")
        text = text[: match.start()]
    trigger = {}
    types = None  # None: every type
    excluded_types = set()
    page_options = set()
    for option in options:
        name, _, value = option.partition("=")
        name = name.lower()
        negated = name.startswith("~")
        bare = name[1:] if negated else name
        if bare in TYPE_OPTIONS:
            if negated:
                excluded_types.update(TYPE_OPTIONS[bare])
            else:
                types = (types or set()) | set(TYPE_OPTIONS[bare])
        elif bare == "third-party":
            trigger["load-type"] = ["first-party" if negated else "third-party"]
        elif bare == "first-party" and not negated:
            trigger["load-type"] = ["first-party"]
        elif bare == "domain" and not negated:
            trigger.update(site_condition(value, "|"))
        elif bare == "match-case" and not negated:
            trigger["url-filter-is-case-sensitive"] = True
        elif bare in ("document", "elemhide", "generichide") and exception and not negated:
            page_options.add(bare)
        elif bare in IGNORED_OPTIONS:
            pass
        elif bare == "document" and not negated:
            # The page the user asked for is never blocked.
            raise Skipped("blocks of whole pages")
        else:
            raise Skipped(f"option ${bare}")
    if excluded_types:
        types = (types or set(REQUEST_TYPES)) - excluded_types
        if not types:
            raise Skipped("filters that leave no request type")
    if types is not None:
        trigger["resource-type"] = [kind for kind in RESOURCE_TYPES if kind in types]
    url_filters = pattern_to_url_filters(text)

    if page_options:
        # Exceptions for pages: they undo every earlier rule of their list on the pages
        # the filter names, by the top-level page's address or by its site.
        if len(page_options) > 1 or types is not None:
            raise Skipped("page exceptions mixed with request types")
        sites = {key: value for key, value in trigger.items() if key in ("if-domain", "unless-domain")}
        if sites and url_filters != [".*"]:
            raise Skipped("page exceptions limited to sites")
        rules = [{"trigger": {"url-filter": ".*", **(sites or {"if-top-url": [url_filter]})},
                  "action": {"type": "ignore-previous-rules"}} for url_filter in url_filters]
        return page_options.pop(), rules
    action = {"type": "ignore-previous-rules" if exception else "block"}
    return ("exception" if exception else "block"), [
        {"trigger": {"url-filter": url_filter, **trigger}, "action": dict(action)}
        for url_filter in url_filters]


def cosmetic_filter(match):
    """(sites, exception, selector) of a "##" or "#@#" filter."""
    sites, separator, body = match.groups()
    if separator in ("#?#", "#@?#"):
        raise Skipped("procedural element hiding")
    if separator not in ("##", "#@#"):
        raise Skipped("scripts and styles injected into pages")
    if body.startswith("^") or body.startswith("+js("):
        raise Skipped("scripts and styles injected into pages")
    if any(marker in body for marker in PROCEDURAL_MARKERS):
        raise Skipped("procedural element hiding")
    if not body.strip():
        raise Skipped("filters without a selector")
    return sites, separator == "#@#", body.strip()


def site_url_filter(site):
    """A url-filter for the pages of a site and its subdomains; "name.*" stands for the
    site under any top-level domain. After a host a canonical address always goes on
    with ":" or "/"."""
    if site.endswith(".*"):
        return HOST_START + ascii_domain(site[:-2]).replace(".", "\\.") + "\\.[^/:]+[:/]"
    return HOST_START + ascii_domain(site).replace(".", "\\.") + "[:/]"


def split_sites(sites):
    """The named and the excepted ("~") sites of a cosmetic filter."""
    named, excepted = [], []
    for site in filter(None, (part.strip().lower() for part in sites.split(","))):
        if site.startswith("~"):
            excepted.append(site[1:])
        else:
            named.append(site)
    return named, excepted


class ElementHiding:
    """Collects "##" and "#@#" filters. Hiding for named sites is keyed by the page's
    own address (url-filter, documents only): WebKit then looks at those rules only
    for that site's pages, where "if-domain" rules with ".*" are weighed on every
    load of every page, which added 45% to a page load (bench/rows/adblock pages)."""

    def __init__(self):
        self.generic = {}  # selector -> sites excepted, None for none; in list order
        self.plain = set()  # selectors with a plain "##" filter, which no "~site" narrows
        self.excepted = {}  # selector -> sites where a "#@#" filter turns it off
        self.removed = set()  # selectors a "#@#" filter without sites turns off everywhere
        self.site_rules = []

    def add(self, sites, exception, selector):
        named, excepted = split_sites(sites)
        if named and excepted:
            raise Skipped("sites both named and excepted")
        if exception:
            if excepted:
                raise Skipped("sites both named and excepted")
            if not named:
                self.removed.add(selector)
                return
            self.excepted.setdefault(selector, set()).update(domain_of(site) for site in named)
        elif named:
            self.site_rules.extend(
                {"trigger": {"url-filter": site_url_filter(site), "resource-type": ["document"]},
                 "action": {"type": "css-display-none", "selector": selector}} for site in named)
        elif excepted:
            # Hidden everywhere but there: generic, with those sites excepted. Two such
            # filters for one selector hide wherever either of them does.
            sites = {domain_of(site) for site in excepted}
            known = self.generic.get(selector)
            self.generic[selector] = sites if selector not in self.generic else (known or set()) & sites
        else:
            self.plain.add(selector)
            self.generic[selector] = None

    def generic_selectors(self):
        """(selector, sites where it is off as "*site") of the generic hiding, in list order."""
        for selector, sites in self.generic.items():
            if selector in self.removed:
                continue
            unless = set() if selector in self.plain else set(sites or ())
            yield selector, sorted(unless | self.excepted.get(selector, set()))


def domain_of(site):
    """A site as an if-domain/unless-domain value: it and its subdomains."""
    return "*" + ascii_domain(site)


def hide_rule(selector, condition):
    return {"trigger": {"url-filter": ".*", **condition},
            "action": {"type": "css-display-none", "selector": selector}}


def convert(lines, generic_hiding="table"):
    """The WebKit rule lists of a filter list (the main one and the generic hiding),
    counts of what was written and skipped, and the generic hiding table. With
    generic_hiding "table" every generic selector that requires a class or an id goes
    into the table (see hiding_key) and the rest into the generic list; with "all"
    every one goes into the generic list and the table stays empty."""
    counts = Counter()
    skipped = Counter()
    network = {"block": [], "exception": [], "generichide": [], "elemhide": [], "document": []}
    hiding = ElementHiding()
    for raw in lines:
        line = raw.strip()
        if not line or line.startswith("!") or (line.startswith("[") and line.endswith("]")):
            continue
        counts["filters"] += 1
        try:
            match = COSMETIC.match(line)
            if match:
                hiding.add(*cosmetic_filter(match))
            else:
                kind, rules = network_rule(line)
                network[kind].extend(rules)
        except Skipped as reason:
            skipped[str(reason)] += 1

    generic, table = [], []
    for selector, unless in hiding.generic_selectors():
        key = hiding_key(selector) if generic_hiding == "table" else None
        if key:
            table.append(("hide", key, selector, ",".join(site.lstrip("*") for site in unless)))
        else:
            generic.append(hide_rule(selector, {"unless-domain": unless} if unless else {}))
    page_exceptions = network["generichide"] + network["elemhide"] + network["document"]
    if table:
        table.extend(table_page_exception(rule) for rule in page_exceptions)
    top_page = {"trigger": {"url-filter": ".*", "resource-type": ["document"], "load-context": ["top-frame"]},
                "action": {"type": "ignore-previous-rules"}}
    counts["generic hiding"] = len(generic)
    counts["generic hiding table"] = sum(entry[0] == "hide" for entry in table)
    # In the main list an exception for pages must leave the blocks alone: there it
    # names the pages' own loads instead.
    elemhide = [{"trigger": {"url-filter": rule["trigger"].get("if-top-url", [".*"])[0],
                             "resource-type": ["document"],
                             **{key: value for key, value in rule["trigger"].items()
                                if key not in ("url-filter", "if-top-url")}},
                 "action": rule["action"]} for rule in network["elemhide"]]
    lists = [network["block"] + [top_page] + network["exception"] + hiding.site_rules + elemhide +
             network["document"]]
    lists.append(generic + page_exceptions)
    for rules in lists:
        for rule in rules:
            counts[rule["action"]["type"]] += 1
    return lists, counts, skipped, table


# What may follow "." or "#" in a selector as part of the name: CSS's name characters.
NAME_CHARACTER = re.compile(r"[A-Za-z0-9_\-]|[^\x00-\x7f]")


def hiding_key(selector):
    """The class (".name") or id ("#name") that an element matching the selector, or one
    of its ancestors, must carry, in lower case (quirks-mode pages match them in any
    case); None when the selector requires none. The last compound's name is taken,
    an id before a class. What is inside brackets and parentheses (":not(.ad)")
    requires nothing; a list of selectors, an escaped name or a character that cannot
    stand in the table's lines leaves the selector without a key."""
    if any(ord(c) < 0x20 or ord(c) == 0x7f for c in selector):
        return None
    compounds = [[]]
    depth = 0
    quote = None
    i = 0
    while i < len(selector):
        c = selector[i]
        if quote:
            if c == "\\":
                i += 1
            elif c == quote:
                quote = None
        elif c in "\"'" and depth:
            quote = c
        elif c in "([":
            depth += 1
        elif c in ")]":
            depth = max(0, depth - 1)
        elif depth:
            pass
        elif c == ",":
            return None
        elif c in " >+~":
            if compounds[-1]:
                compounds.append([])
        elif c in ".#":
            end = i + 1
            while end < len(selector) and NAME_CHARACTER.fullmatch(selector[end]):
                end += 1
            name = selector[i + 1:end]
            if "\\" in name:
                return None
            if name:
                compounds[-1].append(c + name.lower())
            i = end
            continue
        elif c == "\\":
            return None
        i += 1
    for compound in reversed(compounds):
        names = sorted(compound, key=lambda name: name[0] != "#")
        if names:
            return names[0]
    return None


def table_page_exception(rule):
    """A table line for an exception that turns generic hiding off on pages: by the
    top-level page's address, on named sites, or everywhere but on named sites."""
    trigger = rule["trigger"]
    if "if-top-url" in trigger:
        return ("off", "url", trigger["if-top-url"][0])
    if "if-domain" in trigger:
        return ("off", "sites", ",".join(site.lstrip("*") for site in trigger["if-domain"]))
    if "unless-domain" in trigger:
        return ("off", "unless-sites", ",".join(site.lstrip("*") for site in trigger["unless-domain"]))
    return ("off", "url", ".*")


def write_table(table, out):
    """The generic hiding table, one tab-separated entry a line:
    hide KEY SELECTOR SITES   hides SELECTOR where KEY is in the document, except on
                              SITES (comma-separated, each with its subdomains)
    off url REGEX             no generic hiding on pages whose address matches
    off sites SITES           none on these sites
    off unless-sites SITES    none but on these sites"""
    out.write("! Generic element hiding, keyed by the class or id each selector requires;\n")
    out.write("! written by easylist-to-webkit.py.\n")
    for entry in table:
        out.write("\t".join(entry))
        out.write("\n")


def write_rules(rules, out):
    """One rule a line, so that a change of the list shows as a readable diff."""
    out.write("[\n")
    for index, rule in enumerate(rules):
        out.write(json.dumps(rule, separators=(",", ":")))
        out.write(",\n" if index + 1 < len(rules) else "\n")
    out.write("]\n")


def summary(counts, skipped):
    written = counts["block"] + counts["ignore-previous-rules"] + counts["css-display-none"]
    text = (f"{counts['filters']} filters: {written} rules ({counts['block']} block, "
            f"{counts['ignore-previous-rules']} ignore-previous-rules, "
            f"{counts['css-display-none']} css-display-none of which {counts['generic hiding']} generic)")
    if counts["generic hiding table"]:
        text += (f"; generic hiding table: {counts['generic hiding table']} selectors by class or id, "
                 f"{counts['generic hiding']} without either left to WebKit")
    text += f"; skipped {sum(skipped.values())}"
    if skipped:
        text += ": " + ", ".join(f"{count} {reason}" for reason, count in sorted(skipped.items()))
    return text


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--generic-hiding", choices=("table", "all"), default="table",
                        help="where generic element hiding goes: into the table by class or id, or all "
                             "of it into WebKit's list")
    parser.add_argument("input")
    parser.add_argument("output")
    arguments = parser.parse_args(argv)
    try:
        with open(arguments.input, encoding="utf-8") as source:
            lists, counts, skipped, table = convert(source, arguments.generic_hiding)
    except (OSError, UnicodeDecodeError) as failure:
        print(f"easylist-to-webkit: cannot read {arguments.input}: {failure}", file=sys.stderr)
        return 1
    if counts["filters"] == 0:
        print(f"easylist-to-webkit: {arguments.input} holds no filters", file=sys.stderr)
        return 1
    largest = max(len(rules) for rules in lists)
    if largest > WEBKIT_RULE_LIMIT:
        print(f"easylist-to-webkit: {largest} rules, more than WebKit's limit of {WEBKIT_RULE_LIMIT} "
              "for one list", file=sys.stderr)
        return 1
    stem = arguments.output[:-5] if arguments.output.endswith(".json") else arguments.output
    outputs = [arguments.output, f"{stem}-generic.json"]
    writes = [(output, "ascii", lambda out, rules=rules: write_rules(rules, out))
              for rules, output in zip(lists, outputs)]
    writes.append((f"{stem}-hiding.txt", "utf-8", lambda out: write_table(table, out)))
    for output, encoding, write in writes:
        temporary = output + ".part"
        try:
            with open(temporary, "w", encoding=encoding) as out:
                write(out)
            os.replace(temporary, output)
        except OSError as failure:
            print(f"easylist-to-webkit: cannot write {output}: {failure}", file=sys.stderr)
            return 1
    print(f"easylist-to-webkit: {summary(counts, skipped)}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
