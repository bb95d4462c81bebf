#!/bin/bash
# SPDX-License-Identifier: ISC
# The harness's own guard for CI: the functions of .ci/lib and .ci/docs on
# which CI's verdicts rest, each run as CI runs it (a new bash with both
# sourced, errexit on) on a small README.md, CONTRIBUTING.md and
# CMakePresets.json of its own, or on a small build, git tree or root.  Each row
# gives the code, the status it must end with (1 is a failure, which CI
# reports once) and a text that it must say.  A row is a run of its own:
# it never shares the file in which a CI run that runs these tests keeps
# whether it has reported a failure.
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

# A README.md of the lines given, and an empty CONTRIBUTING.md.
readme() {
	printf '%s\n' "$@" >"$fixture/README.md"
	: >"$fixture/CONTRIBUTING.md"
}

# A CONTRIBUTING.md of the lines given.
contributing() {
	printf '%s\n' "$@" >"$fixture/CONTRIBUTING.md"
}

# A stand-in for ruvok that reads its answers and writes TEXT.
standin() {
	printf '%s' "$1" >"$fixture/build/answer"
	printf '#!/bin/sh\ncat >/dev/null\ncat "%s"\n' "$fixture/build/answer" \
		>"$fixture/build/release/ruvok"
	chmod +x "$fixture/build/release/ruvok"
}

# WHAT, the STATUS and a TEXT that CODE, run as CI runs it, must give,
# and a text that it must not, if one is given.
row() {
	local what=$1 want=$2 text=$3 code=$4 never=${5:-} said status
	said=$(cd "$fixture" && env -u CI_REPORTED bash -c '
		set -eEuo pipefail
		. "$0/.ci/lib"
		. "$0/.ci/docs"
		eval "$1"' "$top" "$code" 2>&1)
	status=$?
	if [[ $status != "$want" || $said != *"$text"* ||
		(-n $never && $said == *"$never"*) ]]; then
		echo "$what: status $status, expected $want, and it said:"
		echo "$said"
		echo "where it should have said: $text"
		[[ -z $never ]] || echo "and not: $never"
		echo
		fault=1
	fi
}

# The result of 3 inches, to its last newline.
tail_text=$(cat "$top/tests/inches_3.tail" && echo x)
tail_text=${tail_text%x}

echo "block_tags and block_command"
readme '<!-- ci: first -->' '```sh' 'echo 1' '```' 'text' \
	'<!-- ci: second -->' '```sh' 'echo 2' '```'
contributing '<!-- ci: last -->' '```sh' 'echo 3' '```'
row "every tag, in order, the README's first" 0 "tags: first second last" \
	'echo "tags:" $(block_tags)'
row "a block" 0 "<echo 2>" 'echo "<$(block_command second)>"'
row "a block of CONTRIBUTING.md" 0 "<echo 3>" 'echo "<$(block_command last)>"'
readme '<!-- ci: build -->' '' '```sh' 'echo taken' '```'
row "a block a line late" 1 "the docs have no sh block tagged build" \
	'block_command build'
row "a block a line late, in the lint" 1 \
	"README.md line 3: an sh block with no tag line right above it" 'docs_lint'
readme '<!-- ci: build -->' '```sh' 'echo taken'
row "a block not closed" 1 "README.md: the sh block of line 2 is not closed" \
	'block_command build'
readme '<!-- ci: build -->' '```sh' '```'
row "an empty block" 1 "README.md: the sh block tagged build is empty" \
	'block_command build'
row "no such tag" 1 "the docs have no sh block tagged other" \
	'block_command other'
readme '<!-- ci: a -->' '```sh' 'echo a' '```' '```' '<!-- ci: b -->' \
	'```sh' 'echo inside another block' '```' '' '<!-- ci: c -->' \
	'~~~ sh' 'echo c' '~~~' '' '```bash' 'echo d' '```' '````' '```sh' \
	'````'
row "the sh blocks by their fences, and only those" 0 \
	"blocks: README.md 2 a 4 README.md 12 c 14." 'echo "blocks:" $(sh_blocks)"."'

echo "scan_fences: every line that may open a fence is read or refused"
# Each form, as the last but two of a README whose blocks are otherwise
# sound, and the fault that the lint must name on its line.
while IFS='|' read -r form message; do
	readme '<!-- ci: a -->' '```sh' 'echo a' '```' '1.  text' '' "$form" \
		'echo escaped' '```'
	row "'$form'" 1 "README.md line 7: $message" 'docs_lint'
done <<'EOF'
    ```sh|a fence that CI does not read
   ```sh|a fence that CI does not read
 ~~~sh|a fence that CI does not read
> ```sh|a fence that CI does not read
- ```sh|a fence that CI does not read
2) ```sh|a fence that CI does not read
```sh title="x"|an sh block with no tag line
~~~sh|an sh block with no tag line
```SH|an sh block with no tag line
``` Sh|an sh block with no tag line
EOF
echo "scan_fences: a block that a reader shows as shell, and a CRLF line"
# Each language, as the last block of a README whose blocks are otherwise
# sound, where the lint must name it on its line.
for language in bash BASH shell Shell zsh console ksh sh-session \
	shellsession; do
	readme '<!-- ci: a -->' '```sh' 'echo a' '```' '' "\`\`\`$language" \
		'echo never run' '```'
	row "a $language block" 1 \
		"README.md line 6: a $language block, which a Markdown reader shows as shell" \
		'docs_lint'
done
readme '<!-- ci: a -->' '```sh' 'echo a' '```' '' '~~~ Console title="x"' \
	'$ echo never run' '~~~'
row "a console block fenced with tildes, with more after its language" 1 \
	"README.md line 6: a Console block" 'docs_lint'
readme '<!-- ci: a -->' '```sh' 'echo a' '```' '' '```text' 'not shell' '```'
row "a block of another language" 0 "sh README.md 2 a 4" 'scan_fences' \
	"shell README.md"
readme '<!-- ci: a -->' $'```sh\r' 'echo a' '```'
row "an sh fence on a CRLF line" 1 \
	"README.md line 2 ends in a carriage return (a CRLF line end)" 'docs_lint'
readme '<!-- ci: a -->' '```sh' 'echo a' '```'
contributing 'text' $'more text\r'
row "a CRLF line in CONTRIBUTING.md" 1 \
	"CONTRIBUTING.md line 2 ends in a carriage return" 'docs_lint'

readme '<!-- ci: a -->' '```sh' 'echo a' '   ```' 'echo on' '```'
row "a fence closed after blanks" 1 \
	"README.md line 4: a fence that CI does not read" 'docs_lint'
readme '<!-- ci: a -->' '```sh' 'echo a' '```'
contributing 'text' '```sh' 'echo escaped' '```'
row "an sh block of CONTRIBUTING.md with no tag" 1 \
	"CONTRIBUTING.md line 2: an sh block with no tag line" 'docs_lint'
contributing '<!-- ci: quickstart-b -->' '```sh' 'echo b' '```'
row "the quick start in CONTRIBUTING.md" 1 \
	"CONTRIBUTING.md line 2: the block quickstart-b is a newcomer's, and belongs in README.md" \
	'docs_lint'
contributing '<!-- ci: test -->' '```sh' 'cmake --workflow --preset test' '```'
row "the test command in CONTRIBUTING.md" 1 \
	"CONTRIBUTING.md line 2: the block test is a newcomer's, and belongs in README.md" \
	'docs_lint'
contributing '<!-- ci: a -->' '```sh' 'echo a' '```'
row "a tag in both files" 1 "the tag a stands twice" 'docs_lint'

echo "require_ends_with_workflow"
# Each block, as WANT|OPTION|COMMAND: 0 where it passes, saying nothing,
# or 1 where it fails, saying the fault that follows the option.
while IFS='|' read -r want option command; do
	readme '<!-- ci: t -->' '```sh' "$command" '```'
	why=""
	if ((want == 1)) && [[ -n $option ]]; then
		why="README.md: the block t is not 'cmake --workflow --preset t' alone"
	elif ((want == 1)); then
		why="README.md: the block t does not end with"
	fi
	row "'$command' ${option:+$option }ends with the workflow t" "$want" \
		"$why" "require_ends_with_workflow $option t t"
done <<'EOF'
0||cmake --workflow --preset t
0||apt-get install -y x && cmake --workflow --preset t
1||cmake --workflow --preset tt
1||cmake --workflow --preset t && rm -rf build
1||true; cmake --workflow --preset t
0|--alone|cmake --workflow --preset t
1|--alone|apt-get install -y x && cmake --workflow --preset t
1|--alone|cmake --workflow --preset t --fresh
EOF

echo "starts_ruvok"
while IFS='|' read -r starts command; do
	readme '<!-- ci: t -->' '```sh' "$command" '```'
	row "$command: $starts" 0 "starts: $starts" \
		'if starts_ruvok t; then echo starts: yes; else echo starts: no; fi'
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
	"echo 'no compiler today' | tr a-z A-Z && false && build/release/ruvok" \
	'```' '<!-- ci: three -->' '```sh' 'sh -c "exit 3"' '```'
row "a block that starts nothing" 0 "ran: plain" \
	'run_block plain; echo "ran: ${ran[*]}"'
standin "$tail_text"
row "ruvok ending with the result" 0 "ran: start" \
	'run_block start; echo "ran: ${ran[*]}"'
standin "${tail_text/76.2/76.3}"
row "ruvok ending with another result" 1 \
	"it did not end with the result of 3 inches" 'run_block start'
row "a failing build shows what it wrote" 1 "NO COMPILER TODAY" \
	'run_block broken'
row "a failing build is reported" 1 "ci: starting: it failed" \
	'run_block broken'
row "a block that exits 3 is reported" 1 \
	"ci: README block three: it failed, with status 3" \
	'begin "README block three"; run_block three'

echo "json_values"
printf '%s' '{"a": [1, {"b": "x\"y,z"}],' '"c":{"d":true}}' \
	>"$fixture/CMakePresets.json"
row "a value in an array" 0 "a/0	1" 'json_values CMakePresets.json'
row "a string with a quote and a comma" 0 'a/1/b	x\"y,z' \
	'json_values CMakePresets.json'
row "a value after a nested object" 0 "c/d	true" \
	'json_values CMakePresets.json'

echo "docs_lint"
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
row "every workflow run once" 0 "" 'docs_lint'
row "the workflows read from the presets" 0 "w1 w2" \
	'echo $(workflow_presets)'
for tag in '<!-- ci: three --> ' '<!--ci: three-->' '<!-- CI: three -->' \
	'<!-- ci three -->' '<!-- ci= three -->' '<!-- ci - three -->' \
	'see <!-- ci: three -->'; do
	readme "${good[@]}" "$tag" '```sh' 'true' '```'
	row "'$tag' above a block" 1 \
		"line 14: an sh block with no tag line right above it" 'docs_lint'
	readme "${good[@]}" "$tag" 'text'
	row "'$tag' above text" 1 "line 13: '$tag' looks like a tag" 'docs_lint'
done
readme "${good[@]}" '<!-- ci: three -->' 'text'
row "a tag with no block" 1 "line 13: the tag three has no sh block right after it" \
	'docs_lint'
readme "${good[@]}" '```sh' 'true' '```'
row "an sh block with no tag" 1 "line 13: an sh block with no tag line" \
	'docs_lint'
readme "${good[@]}" "$(block one 'true')"
row "a tag twice" 1 "the tag one stands twice" 'docs_lint'
readme "${good[0]}" "${good[1]}" '```sh' 'cmake --workflow --preset w2' '```'
row "a block that lost its tag" 1 "an sh block with no tag line" 'docs_lint'
readme "${good[0]}" "${good[1]}"
row "a workflow that no block runs" 1 \
	"no block of the docs runs the workflow preset w2" 'docs_lint'
readme "${good[@]}" "$(block three 'cmake --workflow --preset w2')"
row "a workflow run by two blocks" 0 "" 'docs_lint'
readme "${good[@]}" "$(block three 'cmake --workflow --preset w3')"
row "a workflow that is not there" 1 \
	"the block three runs the workflow w3, which CMakePresets.json does not have" \
	'docs_lint'
readme "${good[0]}"
contributing "${good[1]}" "${good[2]}"
row "workflows run by CONTRIBUTING.md" 0 "" 'docs_lint'
printf '{"version":6,"include":["more.json"],"workflowPresets":[%s]}\n' \
	"$two" >"$fixture/CMakePresets.json"
row "an included presets file" 1 "CMakePresets.json includes more.json" \
	'docs_lint'
presets "$two"
printf '{"version":6,"testPresets":[{"name":"t"},{"name":"test","filter":%s}],"workflowPresets":[%s]}\n' \
	'{"include":{"name":"^x"}}' "$two" >"$fixture/CMakePresets.json"
row "a test preset that filters" 1 "the test preset test has a filter" \
	'docs_lint'
# Eleven workflows, so that the last has an index of two digits.
many=""
for n in 0 1 2 3 4 5 6 7 8 9; do
	many+="{\"name\":\"v$n\",\"steps\":[{\"type\":\"configure\",\"name\":\"v$n\"}]},"
done
presets "$many"'{"name":"w","steps":[{"type":"configure","name":"other"}]}'
row "eleven workflows, read to the last" 0 "v0 v1 v2 v3 v4 v5 v6 v7 v8 v9 w." \
	'echo $(workflow_presets)"."'
row "the eleventh workflow's build lying elsewhere" 1 \
	"the workflow w has a step named other" 'docs_lint'
presets "$two"

echo "workflow_builds"
mkdir -p "$fixture/build/w1"
: >"$fixture/build/w1/CMakeCache.txt"
row "a workflow that left no build" 1 "the workflow w2 left no build/w2" \
	'require_workflow_builds'
mkdir -p "$fixture/build/w2"
: >"$fixture/build/w2/CMakeCache.txt"
row "every workflow's build" 0 "builds: build/w1 build/w2." \
	'require_workflow_builds; echo builds: $(workflow_builds).'

presets '{"name":"w1","steps":[{"type":"configure","name":"w1"}]},
 {"name":"w2","steps":[{"type":"configure","name":"other"}]}'
row "a workflow whose build lies elsewhere" 1 \
	"the workflow w2 has a step named other" 'docs_lint'

echo "quietly and run_checks"
row "quietly shows what a failure wrote, and reports it" 1 \
	"held back
ci: starting: failed: bash -c echo held back; exit 4" \
	'quietly bash -c "echo held back; exit 4"'
row "quietly stops a function at its first failure" 1 "failed: steps" \
	'steps() { false; echo went-$((1 + 1)); }; quietly steps' "went-2"
row "quietly holds back what succeeds" 0 "after" \
	'quietly echo held back; echo after' "held back"
row "run_checks reports a failure that was not" 1 \
	"ci: starting: it ended with status 5, which .ci/checks did not report" \
	'run_checks "$CI_REPORTED" bash -c "exit 5"'
row "run_checks says nothing more of a failure reported" 1 \
	"ci: inner: told" \
	'run_checks "$CI_REPORTED" bash -c ". \"\$0/.ci/lib\"; begin inner; fail told" "$0"' \
	"did not report"
row "run_checks says nothing more of a failure reported elsewhere" 1 \
	"ci: inner: told" \
	'run_checks "$PWD/root-reported" env CI_REPORTED="$PWD/root-reported" \
		bash -c ". \"\$0/.ci/lib\"; begin inner; fail told" "$0"' \
	"ci: starting:"
row "a failure in a subshell is reported once" 1 "ci: outer: failed: ( false )" \
	'begin outer; (false); echo went-$((1 + 1))' "went-2"

echo "require_strict"
build=$fixture/strict
mkdir -p "$build"
# Two tests, a labelled LABELS (tmux, unless given).
labelled() {
	printf 'add_test(a true)\nadd_test(b true)\n' >"$build/CTestTestfile.cmake"
	printf 'set_tests_properties(a PROPERTIES LABELS "%s")\n' "${1-tmux}" \
		>>"$build/CTestTestfile.cmake"
}
labelled
# A build whose CMakeCache.txt says STRICT, whose JUnit file holds each
# test given, as "NAME STATUS OUTPUT".
strict_build() {
	printf 'RUVOK_REQUIRE_ALL_TESTS:BOOL=%s\n' "$1" >"$build/CMakeCache.txt"
	shift
	strict_build_in "$build" "$@"
}
# The JUnit file in DIR, of the tests given as above.
strict_build_in() {
	local test name status output dir=$1
	shift
	{
		echo '<testsuite name="Linux-c++" tests="2">'
		for test; do
			read -r name status output <<<"$test"
			printf '\t<testcase name="%s" classname="%s" time="0" status="%s">\n' \
				"$name" "$name" "$status"
			printf '\t\t<system-out>%s\n</system-out>\n\t</testcase>\n' "$output"
		done
		echo '</testsuite>'
	} >"$dir/junit.xml"
}
strict_build ON "a run [       OK ] a" "b run [       OK ] b"
row "every test ran, checked twice" 0 "" \
	'require_strict strict; require_strict strict'
strict_build OFF "a run [       OK ] a" "b run [       OK ] b"
row "a build made without strict mode" 1 \
	"strict was configured without RUVOK_REQUIRE_ALL_TESTS=ON" \
	'require_strict strict'
strict_build ON "a run [  SKIPPED ] a" "b run [       OK ] b"
row "a test that skipped with GTEST_SKIP" 1 "strict skipped the tests above" \
	'require_strict strict'
strict_build ON "a run [       OK ] a" "b notrun"
row "a test that ctest did not run" 1 "strict did not run the tests above" \
	'require_strict strict'
strict_build ON "a run [       OK ] a"
row "a test left out by a filter" 1 \
	"strict did not run every test it lists; these ran or were listed alone: b" \
	'require_strict strict'
labelled xterm
strict_build ON "a run [       OK ] a" "b run [       OK ] b"
row "a build with no test of tmux's" 1 \
	"strict ran no test labelled tmux, the terminal tests of one that it must run" \
	'require_strict strict'
labelled
rm "$build/junit.xml"
row "a build that ran no tests" 1 "strict ran no tests" 'require_strict strict'

echo "terminal_labels"
# CI's list is its own, on purpose, but it names the terminals of the
# table, no more and no fewer.
table=$(sed -n 's/^ruvok_terminal(\([a-z0-9]*\) .*/\1/p' \
	"$top/tests/terminals.cmake" | LC_ALL=C sort | tr '\n' ' ')
row "CI's labels, those of the table of terminals" 0 "labels: $table." \
	'echo "labels: $(terminal_labels build/terminals | tr " " "\n" |
		LC_ALL=C sort | tr "\n" " ")."'
terminals=$fixture/build/terminals
mkdir -p "$terminals"
cp "$build/CMakeCache.txt" "$terminals/"
all=$(cd "$fixture" && env -u CI_REPORTED bash -c '. "$0/.ci/lib"
	terminal_labels build/terminals' "$top")
for lost in "" $all; do
	labels=$(echo "$all" | tr ' ' '\n' | grep -vx "$lost" | tr '\n' ';')
	printf 'add_test(a true)\nset_tests_properties(a PROPERTIES LABELS "%s")\n' \
		"${labels%;}" >"$terminals/CTestTestfile.cmake"
	strict_build_in "$terminals" "a run [       OK ] a"
	if [[ -z $lost ]]; then
		row "the terminals workflow with every driver's tests" 0 "" \
			'require_strict build/terminals'
	else
		row "the terminals workflow without $lost's" 1 \
			"ran no test labelled $lost" 'require_strict build/terminals'
	fi
done

echo "require_committed and clone_head"
git=(git -c user.name=ci -c user.email=ci@example.org -c init.defaultBranch=main)
repo=$fixture/repo
"${git[@]}" init -q "$repo"
printf 'committed\n' >"$repo/file"
"${git[@]}" -C "$repo" add file
"${git[@]}" -C "$repo" commit -q -m first
repo_row() {
	local what=$1 want=$2 text=$3 code=$4
	row "$what" "$want" "$text" "cd repo; $code"
}
repo_row "a tree as committed" 0 "" 'require_committed'
printf 'changed\n' >"$repo/file"
repo_row "a change not staged" 1 "these tracked files differ from HEAD" \
	'require_committed'
"${git[@]}" -C "$repo" add file
repo_row "a change staged" 1 "these tracked files differ from HEAD" \
	'require_committed'
"${git[@]}" -C "$repo" checkout -q HEAD -- file
chmod +x "$repo/file"
printf 'changed\n' >"$repo/file"
printf 'untracked\n' >"$repo/other"
repo_row "a developer's own presets, untracked" 0 "taken" \
	': >CMakeUserPresets.json; require_untracked_user_presets; echo taken'
"${git[@]}" -C "$repo" add CMakeUserPresets.json
repo_row "a developer's presets, committed" 1 \
	"CMakeUserPresets.json is committed, and CI reads CMakePresets.json alone" \
	'require_untracked_user_presets'
readme "${good[@]}"
presets "$two"
repo_row "a developer's presets, committed, in the lint of docs that are sound" \
	1 "CMakeUserPresets.json is committed, and CI reads CMakePresets.json alone" \
	'cp ../README.md ../CONTRIBUTING.md ../CMakePresets.json . && docs_lint'
"${git[@]}" -C "$repo" rm -q --cached CMakeUserPresets.json
repo_row "a clone of the last commit alone" 0 \
	"committed plain, no other" \
	'clone_head ../clone
	echo "$(cat ../clone/file) $([[ -x ../clone/file ]] && echo executable || echo plain)," \
		"$([[ -e ../clone/other ]] && echo other || echo no other)"'

echo "made_root"
# A folder that looks like a root to a glance, with what a run of the
# checks would remove.
root=$fixture/root
mkdir -p "$root/etc" "$root/root/ruvok"
: >"$root/etc/os-release"
row "a folder that only looks like a root" 0 "made: no" \
	'made_root root && echo made: yes || echo made: no'
row "/" 0 "made: no" 'made_root / && echo made: yes || echo made: no'
row "a root that .ci/run made" 0 "made: yes" \
	'mark_root root; made_root root && echo made: yes || echo made: no'
mv "$root" "$fixture/moved"
row "a root moved elsewhere" 0 "made: no" \
	'made_root moved && echo made: yes || echo made: no'
mkdir -p "$fixture/looks/root/ruvok" "$fixture/looks/etc"
echo VERSION_CODENAME=trixie >"$fixture/looks/etc/os-release"
: >"$fixture/looks/root/ruvok/kept"
# .ci/root refuses it too, in the same words: .ci/run must stop first.
row ".ci/run --root with a folder that it did not make, left as it is" 1 \
	"is no root that .ci/run --keep left" \
	'said=$("$0/.ci/run" --root looks 2>&1) && status=0 || status=$?
	echo "$said"
	[[ -e looks/root/ruvok/kept ]] || echo "it went on, and removed what lay in looks"
	[[ $said != *"the docs and CMakePresets.json"* ]] ||
		echo "it went on to the next step"
	exit $status' "it went on"

exit $fault
