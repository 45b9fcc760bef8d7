#!/usr/bin/env bash
# Fetches and unpacks the upstream source of a Debian source package, for a
# library the cross build compiles itself because Debian ships it built for
# the build machine only.
# Usage: cmake/fetch-source.sh PACKAGE DEST   (unpacks into DEST/PACKAGE)
#
# The system's apt configuration is left as it is: the source lines are made
# from its binary lines in a private state folder under DEST, and nothing
# runs as root or takes apt's locks.
set -euo pipefail

package=${1:?usage: fetch-source.sh PACKAGE DEST}
dest=${2:?usage: fetch-source.sh PACKAGE DEST}
[[ -f "$dest/$package/.fetched" ]] && exit 0

state="$dest/apt-$package"
rm -rf "$state" "$dest/$package"
mkdir -p "$state/sources.list.d" "$state/lists/partial" "$state/cache/archives/partial" \
         "$state/download" "$dest/$package"

# The system's own archives, as source lines: deb822 files and one-line lists.
found=0
for file in /etc/apt/sources.list.d/*.sources; do
  [[ -f "$file" ]] || continue
  sed 's/^Types:.*$/Types: deb-src/' "$file" > "$state/sources.list.d/$(basename "$file")"
  found=1
done
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [[ -f "$file" ]] || continue
  sed -n 's/^deb \(.*\)$/deb-src \1/p' "$file" > "$state/sources.list.d/$(basename "$file")"
  found=1
done
[[ $found -eq 1 ]] || { echo "fetch-source: no apt sources on this system" >&2; exit 1; }

apt=(apt-get -q
     -o Dir::Etc::SourceList=/dev/null
     -o Dir::Etc::SourceParts="$(realpath "$state/sources.list.d")"
     -o Dir::State::Lists="$(realpath "$state/lists")"
     -o Dir::Cache="$(realpath "$state/cache")"
     -o Debug::NoLocking=1
     -o APT::Sandbox::User=root)
echo "fetch-source: fetching the source of $package"
"${apt[@]}" update -qq
(cd "$state/download" && "${apt[@]}" source --download-only "$package" >/dev/null)
orig=$(ls "$state/download"/*.orig.tar.* | head -n 1)
tar -xf "$orig" -C "$dest/$package" --strip-components=1
rm -rf "$state"
touch "$dest/$package/.fetched"
