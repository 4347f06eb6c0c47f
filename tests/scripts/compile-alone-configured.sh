#!/usr/bin/env bash
# scripts/compile-alone on a build folder that is only configured, as its usage invites: the
# files the build generates (moc's, the build's name) are there before a file is checked, so a
# sound file that includes one compiles alone.
#
#   compile-alone-configured.sh <source tree>
set -euo pipefail
source=$1
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cmake -S "$source" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_WERROR=ON >/dev/null
# It includes the header that names the build, which a build step writes.
"$source/scripts/compile-alone" "$folder" app/updates/UpdateSetup.cpp
