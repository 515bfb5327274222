#!/bin/sh
# check_zip.sh ZIP PACKAGED_EXE OBJDUMP EPOCH: the portable download holds one folder with the
# program and its readme, nothing else; the program is the packaged one, without debug
# information and stamped with the build's time; the readme has Windows' line ends; every time
# in the zip is the build's, so that two builds of one commit give the same bytes.
set -eu
zip=$1 exe=$2 objdump=$3 epoch=$4
for tool in unzip "$objdump"; do
  command -v "$tool" >/dev/null || { echo "check_zip: $tool is missing (./dev build --windows installs it)"; exit 1; }
done
status=0
fail() { echo "check_zip: $*"; status=1; }

names=$(unzip -Z1 "$zip") || { echo "check_zip: unzip cannot read $zip"; exit 1; }
expected="orvane-1.0/orvane.exe
orvane-1.0/readme.txt"
[ "$names" = "$expected" ] || fail "entries are:
$names
wanted:
$expected"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
unzip -q -d "$tmp" "$zip"
cmp -s "$tmp/orvane-1.0/orvane.exe" "$exe" || fail "the zip's program is not $exe"
if "$objdump" -h "$tmp/orvane-1.0/orvane.exe" | grep -q '\.debug_'; then
  fail "the zip's program carries debug sections"
fi
stamp=$("$objdump" -p "$tmp/orvane-1.0/orvane.exe" | sed -n 's/^Time\/Date[[:space:]]*//p')
want=$(LC_ALL=C TZ=UTC date -d "@$epoch" '+%a %b %e %H:%M:%S %Y')
[ "$(echo $stamp)" = "$(echo $want)" ] || fail "PE time stamp is '$stamp', wanted '$want'"
lines=$(wc -l <"$tmp/orvane-1.0/readme.txt")
crlf=$(grep -c "$(printf '\r')\$" "$tmp/orvane-1.0/readme.txt" || true)
[ "$lines" -gt 0 ] && [ "$lines" -eq "$crlf" ] || fail "readme.txt: $crlf of $lines lines end in CR LF"
grep -q 'orvane.exe' "$tmp/orvane-1.0/readme.txt" || fail "readme.txt does not say which file to run"

# zipinfo's times are the stored local ones, which the build writes in UTC. A zip stores
# times to two seconds, and zip rounds an odd second up (59 s into the next minute).
want_time=$(TZ=UTC date -d "@$(( (epoch + 1) / 2 * 2 ))" '+%Y%m%d.%H%M%S')
for name in $expected; do
  time=$(unzip -Z -T "$zip" "$name" | awk '{print $7}')
  [ "$time" = "$want_time" ] ||
    fail "$name has time $time, wanted $want_time (the build's SOURCE_DATE_EPOCH, to two seconds)"
done
[ $status -eq 0 ] && echo "check_zip: $(basename "$zip") holds $(echo $names)"
exit $status
