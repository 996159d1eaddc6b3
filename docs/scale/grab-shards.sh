#!/usr/bin/env bash
# Captures one list on several machines with GNU parallel: each login takes one shard
# of the list (--shard K/N), so no address is taken twice, and the shards' files and
# reports come back into one folder, named by their line in the whole list.
#
# Usage: grab-shards.sh LIST OUTPUT_FOLDER SSHLOGINS SHARDS [quoralt-grab options...]
#   LIST        the list, a path relative to the current folder (it is copied to the
#               same place under each remote home)
#   SSHLOGINS   GNU parallel's --sshlogin, such as "2/alice@h1,2/alice@h2" (slots/login)
#               or ":" for this machine alone
#   SHARDS      how many parts the list is cut into, usually one per machine
# Each machine needs quoralt-grab on its PATH (the .deb) and ssh without a password.
# The default name is [n]-[host]-[path]; a --name given must hold [n], or two shards
# could name different pages alike. Exit status: 0 when every shard captured every
# address, otherwise the number of shards that did not.
set -euo pipefail
if [ $# -lt 4 ]; then
    sed -n '2,/^set/p' "$0" | sed '$d' >&2
    exit 2
fi
list=$1 out=$2 logins=$3 shards=$4
shift 4
case $list in /*) echo "grab-shards.sh: give the list as a relative path" >&2; exit 2 ;; esac
names=(--name "[n]-[host]-[path]")
for option in "$@"; do
    case $option in --name | --name=*) names=() ;; esac
done
mkdir -p "$out"

status=0
# -q keeps each option one word on the remote shell; --return brings each shard's
# folder back (with the local login ":" nothing is copied), --cleanup removes it there.
seq 0 $((shards - 1)) | parallel -q -j1 --sshlogin "$logins" --basefile "$list" \
    --return "$out/shard-{}" --cleanup \
    quoralt-grab --shard "{}/$shards" --list "$list" --output-dir "$out/shard-{}" \
    --report "$out/shard-{}/report.jsonl" "${names[@]}" "$@" || status=$?

# The reports are JSON lines: put together, they are one report.
for ((k = 0; k < shards; k++)); do
    shard=$out/shard-$k
    [ -d "$shard" ] || continue
    [ -f "$shard/report.jsonl" ] && cat "$shard/report.jsonl" >>"$out/report.jsonl"
    rm -f "$shard/report.jsonl"
    find "$shard" -maxdepth 1 -type f -exec mv -n -t "$out" {} +
    rmdir "$shard" 2>/dev/null || echo "grab-shards.sh: $shard keeps files whose names were taken" >&2
done
exit "$status"
