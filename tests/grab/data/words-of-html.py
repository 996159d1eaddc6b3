#!/usr/bin/python3
"""Prints the words an HTML page shows, one per line, in the document's order: its
text outside head, script and style, with block elements apart and entities decoded."""
import html.parser
import sys

BLOCKS = {"address", "blockquote", "br", "dd", "div", "dl", "dt", "h1", "h2", "h3", "h4", "h5", "h6", "hr",
          "li", "ol", "p", "pre", "table", "td", "th", "tr", "ul"}
UNSEEN = {"head", "script", "style"}


class Words(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.unseen = 0
        self.text = []

    def handle_starttag(self, tag, attrs):
        self.unseen += tag in UNSEEN
        if tag in BLOCKS:
            self.text.append(" ")

    def handle_endtag(self, tag):
        self.unseen -= tag in UNSEEN
        if tag in BLOCKS:
            self.text.append(" ")

    def handle_data(self, data):
        if not self.unseen:
            self.text.append(data)


parser = Words()
with open(sys.argv[1], encoding="utf-8") as page:
    parser.feed(page.read())
print("\n".join("".join(parser.text).split()))
