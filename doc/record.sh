#!/bin/bash
# SPDX-License-Identifier: ISC
# Makes doc/ruvok.svg, the README's picture of a run, again: builds ruvok
# afresh, records a session in which 3 inches are converted (record.py
# types the answers into a pseudo-terminal and keeps ruvok's own timing),
# and renders the recording with svg-term-cli from npm, which keeps the
# text as text.
#
# usage: doc/record.sh
# needs: cmake, ninja, a C++ compiler, python3, Node.js and npm
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/doc
cmake --preset release -B "$build" >/dev/null
cmake --build "$build" --target ruvok >/dev/null
python3 doc/record.py "$PWD/$build" "$build/ruvok.cast"
# The picture takes its size from the recording.
npx --yes svg-term-cli@2.1.1 --in "$build/ruvok.cast" --out doc/ruvok.svg \
	--window
echo "doc/ruvok.svg made from $build/ruvok.cast"
