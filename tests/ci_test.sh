#!/bin/bash
# SPDX-License-Identifier: ISC
# The harness's own guard for CI: the functions of .ci/readme on which
# CI's verdicts rest, each run as CI runs it (a new bash with .ci/lib and
# .ci/readme sourced, errexit on) on a small README.md and
# CMakePresets.json of its own.  Each row gives the code, the status it
# must end with (3 is a failure that CI reports) and a text that it must
# say.
# usage: ci_test.sh TOP    (the top of ruvok's source tree)
set -u
if (($# != 1)); then
	echo "usage: ci_test.sh TOP" >&2
	exit 2
fi
top=$(cd "$1" && pwd) || exit 1
fixture=$(mktemp -d) || exit 1
trap 'rm -rf "$fixture"' EXIT
mkdir -p "$fixture/tests" "$fixture/build/release"
cp "$top/tests/inches_3.tail" "$fixture/tests/"
fault=0

# A README.md of the lines given.
readme() {
	printf '%s\n' "$@" >"$fixture/README.md"
}

# A stand-in for ruvok that reads its answers and writes TEXT.
standin() {
	printf '%s' "$1" >"$fixture/build/answer"
	printf '#!/bin/sh\ncat >/dev/null\ncat "%s"\n' "$fixture/build/answer" \
		>"$fixture/build/release/ruvok"
	chmod +x "$fixture/build/release/ruvok"
}

# WHAT, the STATUS and a TEXT that CODE, run as CI runs it, must give.
row() {
	local what=$1 want=$2 text=$3 code=$4 said status
	said=$(cd "$fixture" && bash -c '
		set -eEuo pipefail
		. "$0/.ci/lib"
		. "$0/.ci/readme"
		eval "$1"' "$top" "$code" 2>&1)
	status=$?
	if [[ $status != "$want" || $said != *"$text"* ]]; then
		echo "$what: status $status, expected $want, and it said:"
		echo "$said"
		echo "where it should have said: $text"
		echo
		fault=1
	fi
}

# The result of 3 inches, to its last newline.
tail_text=$(cat "$top/tests/inches_3.tail" && echo x)
tail_text=${tail_text%x}

echo "readme_tags, readme_command and readme_block"
readme '<!-- ci: first -->' '```sh' 'echo 1' '```' 'text' \
	'<!-- ci: second -->' '```sh' 'echo 2' '```' \
	'<!-- ci: last -->' '```sh' 'echo 3' '```'
row "every tag, in order" 0 "tags: first second last" \
	'echo "tags:" $(readme_tags)'
row "a block" 0 "<echo 2>" 'echo "<$(readme_command second)>"'
readme '<!-- ci: build -->' '' '```sh' 'echo taken' '```'
row "a block a line late" 3 \
	"README.md: the line after <!-- ci: build --> does not start a fenced block" \
	'readme_block build'
readme '<!-- ci: build -->' '```sh' 'echo taken'
row "a block not closed" 3 "the block after <!-- ci: build --> is not closed" \
	'readme_block build'
readme '<!-- ci: build -->' '```sh' '```'
row "an empty block" 3 "the block after <!-- ci: build --> is empty" \
	'readme_block build'
row "no such tag" 3 "README.md has no line <!-- ci: other -->" \
	'readme_block other'

echo "readme_starts_ruvok"
while IFS='|' read -r starts command; do
	readme '<!-- ci: t -->' '```sh' "$command" '```'
	row "$command: $starts" 0 "starts: $starts" \
		'if readme_starts_ruvok t; then echo starts: yes; else echo starts: no; fi'
done <<'EOF'
yes|build/release/ruvok
yes|cmake --build --preset release && build/release/ruvok
yes|cd build && ./ruvok
yes|ruvok
no|man ruvok
no|sudo apt remove ruvok
no|build/release/ruvok --help
no|build/release/ruvok > out && man ruvok
no|cmake --workflow --preset test
EOF

echo "ends_with_result"
# WANT, yes or no, for WHAT, whose output is TEXT.
ends() {
	printf '%s' "$3" >"$fixture/build/t.out"
	row "$2" 0 "ends: $1" \
		'if ends_with_result build/t.out; then echo ends: yes; else echo ends: no; fi'
}
ends yes "the result alone" "$tail_text"
ends yes "the result after a screen" "screen$tail_text"
ends no "the result with one more byte" "${tail_text}x"
ends no "the result less its last byte" "${tail_text%?}"
ends no "the result less its first byte" "${tail_text#?}"
ends no "nothing" ""

echo "run_block"
readme '<!-- ci: plain -->' '```sh' 'echo made' '```' \
	'<!-- ci: start -->' '```sh' 'true && build/release/ruvok' '```' \
	'<!-- ci: broken -->' '```sh' \
	"echo 'src/main.cpp:1: error: no compiler today' && false && build/release/ruvok" \
	'```'
row "a block that starts nothing" 0 "ran: plain" \
	'run_block plain; echo "ran: ${ran[*]}"'
standin "$tail_text"
row "ruvok ending with the result" 0 "ran: start" \
	'run_block start; echo "ran: ${ran[*]}"'
standin "${tail_text/76.2/76.3}"
row "ruvok ending with another result" 3 \
	"it did not end with the result of 3 inches" 'run_block start'
row "a failing build shows its error" 3 "no compiler today" \
	'run_block broken'
row "a failing build is reported" 3 "ci: starting: it failed" \
	'run_block broken'

echo "json_values"
printf '%s' '{"a": [1, {"b": "x\"y,z"}],' '"c":{"d":true}}' \
	>"$fixture/CMakePresets.json"
row "a value in an array" 0 "a/0	1" 'json_values CMakePresets.json'
row "a string with a quote and a comma" 0 'a/1/b	x\"y,z' \
	'json_values CMakePresets.json'
row "a value after a nested object" 0 "c/d	true" \
	'json_values CMakePresets.json'

echo "readme_lint"
presets() {
	printf '{"version":6,"workflowPresets":[%s]}\n' "$1" \
		>"$fixture/CMakePresets.json"
}
two='{"name":"w1","steps":[{"type":"configure","name":"w1"}]},
 {"name": "w2", "steps": [{"type": "configure", "name": "w2"},
  {"type": "test", "name": "w2"}]}'
presets "$two"
block() {
	printf '%s\n' "<!-- ci: $1 -->" '```sh' "$2" '```' ''
}
good=("$(block quickstart-test 'x && cmake --workflow --preset w1')"
	"$(block one 'cmake --workflow --preset w1')"
	"$(block two 'apt-get install -y x && cmake --workflow --preset w2')")
readme "${good[@]}"
row "every workflow run once" 0 "" 'readme_lint'
row "the workflows read from the presets" 0 "w1 w2" \
	'echo $(workflow_presets)'
readme "${good[@]}" '<!-- ci: three --> ' '```sh' 'true' '```'
row "a tag with a trailing blank" 3 "line 13: '<!-- ci: three --> ' looks like a tag" \
	'readme_lint'
readme "${good[@]}" '<!--ci: three-->' '```sh' 'true' '```'
row "a tag without its blanks" 3 "looks like a tag but is not one" 'readme_lint'
readme "${good[@]}" "$(block one 'true')"
row "a tag twice" 3 "the tag one stands twice" 'readme_lint'
readme "${good[0]}" "${good[1]}" '```sh' 'cmake --workflow --preset w2' '```'
row "a block that lost its tag" 3 \
	"the workflow preset w2 is run by 0 README blocks" 'readme_lint'
readme "${good[@]}" "$(block three 'cmake --workflow --preset w2')"
row "a workflow run twice" 3 "the workflow preset w2 is run by 2" 'readme_lint'
readme "${good[@]}" "$(block three 'cmake --workflow --preset w3')"
row "a workflow that is not there" 3 \
	"README block three runs the workflow w3, which CMakePresets.json does not have" \
	'readme_lint'
readme "${good[0]}" "${good[1]}"
row "a workflow left out, with the reason" 0 "" \
	'readme_not_run=("w2: it needs a machine that CI has not"); readme_lint'
row "a workflow left out without one" 3 "'w2' gives no reason" \
	'readme_not_run=(w2); readme_lint'
readme "${good[@]}"
row "a workflow left out and run" 3 "runs the workflow w2, which readme_not_run leaves out" \
	'readme_not_run=("w2: why"); readme_lint'
echo "workflow_builds"
mkdir -p "$fixture/build/w1"
: >"$fixture/build/w1/CMakeCache.txt"
row "a workflow that left no build" 3 "the workflow w2 left no build/w2" \
	'builds=$(workflow_builds)'
row "a workflow left out needs none" 0 "builds: build/w1" \
	'readme_not_run=("w2: why"); builds=$(workflow_builds); echo builds: $builds'

presets '{"name":"w1","steps":[{"type":"configure","name":"w1"}]},
 {"name":"w2","steps":[{"type":"configure","name":"other"}]}'
row "a workflow whose build lies elsewhere" 3 \
	"the workflow w2 has a step named other" 'readme_lint'

exit $fault
