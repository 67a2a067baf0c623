#!/usr/bin/env bash
# veltrane-cli's bash completion, as bash runs it at a Tab: the commands, each command's options
# as its own --help lists them (so that the two do not drift apart), the values of options, and
# the entries of the archive named, quoted, where a name that bash would expand runs nothing.
#   check_bash_completion.sh <completion file> <veltrane-cli> <work folder, emptied first>
set -uo pipefail
completion=$1 cli=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
# shellcheck source=/dev/null
source "$completion"
failed=0

# What the completion offers for the words of a line, the last being the one completed.
offered() {
    COMP_WORDS=("$cli" "$@")
    COMP_CWORD=$#
    COMPREPLY=()
    _veltrane_cli
    [[ ${#COMPREPLY[@]} -gt 0 ]] && printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd ' ' 
}

expect() {
    local wanted=$1
    shift
    local got
    got=$(offered "$@")
    if [[ "$got" != "$wanted" ]]; then
        echo "For \"veltrane-cli $*\" the completion offers \"$got\", not \"$wanted\""
        failed=1
    fi
}

expect "--help --version cat check extract list" ""
expect "extract" "ex"
expect "json text tsv" list --format ""
expect "65001" list --names-as 65

# Each command's options, as its --help has them.
for command in list check cat extract; do
    listed=$("$cli" "$command" --help | grep -oE '^  (-[a-z], )?--[a-z-]+' | tr -d ',' | tr -s ' ' '\n' |
        grep . | LC_ALL=C sort | paste -sd ' ')
    expect "$listed" "$command" -
done

# The archive's entries: "/" between folders, without the leading backslash, quoted for the
# shell. An archive of four entries, each the one byte after the index, at offset 328 (0x148).
mkdir sub
printf 'x' >sub/inside
{
    printf 'VARC\x00\x00\x04\x00'
    for name in 'data\maps\level1.map' 'data\read me.txt' '$(touch pwned)' 'other.bin'; do
        printf '%s' "$name"
        head -c $((64 - ${#name})) /dev/zero
        printf '\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x48\x01\x00\x00'
    done
    printf 'x'
} >game.arc
expect 'data/maps/level1.map data/read\ me.txt' cat game.arc da
expect 'game.arc sub' extract ""
expect '\$\(touch\ pwned\)' extract game.arc '$'
expect 'sub' extract game.arc -o s
if [[ -e pwned ]]; then
    echo "A name of the archive ran a command in the shell"
    failed=1
fi
[[ $failed -eq 0 ]] && echo "The completion offers the commands, their options and the archive's entries"
exit $failed
