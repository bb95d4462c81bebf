#!/bin/bash
# SPDX-License-Identifier: ISC
# The harness's own guard for CI, which runs the commands that README.md
# gives through .ci/readme: a command is the fenced block on the line
# right after its tag, so a README whose block comes a line later must be
# refused, naming the tag, and not have that block taken instead.
# usage: readme_blocks.sh .ci/readme
set -u
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
# shellcheck source=../.ci/readme
. "$1"
cd "$work" || exit 1
printf '%s\n' '<!-- ci: build -->' '' '```sh' 'echo taken' '```' >README.md
if said=$(readme_command build 2>&1); then
	echo "a block a line after its tag was taken: $said"
	exit 1
fi
want="README.md: the line after <!-- ci: build --> does not start a fenced block"
if [[ $said != "$want" ]]; then
	echo "it said: $said"
	echo "instead of: $want"
	exit 1
fi
