#!/usr/bin/env bash
# Replaces the cookie pop-up script and rules in data/autoconsent with those of
# the given version of @duckduckgo/autoconsent from the npm registry.
set -euo pipefail
version=${1:?usage: update-autoconsent.sh VERSION}
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent "@duckduckgo/autoconsent@$version" >/dev/null && tar -xzf ./*.tgz)
cp "$work/package/dist/autoconsent.playwright.js" "$work/package/rules/rules.json" \
   "$work/package/LICENSE" data/autoconsent/
sed -i "s/version [0-9][0-9.]*/version $version/" data/autoconsent/README.md
echo "data/autoconsent now holds @duckduckgo/autoconsent $version"
