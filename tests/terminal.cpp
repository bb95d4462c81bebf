// SPDX-License-Identifier: ISC
#include "terminal.h"

#include "runner.h"
#include "screens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ios>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

using namespace screens;

namespace terminal {

namespace {

constexpr auto poll_every = std::chrono::milliseconds(50);

/* What `seq 40` writes before ruvok starts, which the reading must return. */
std::string written_before()
{
	std::string lines;
	for (int n = 1; n <= 40; n++)
		lines += std::to_string(n) + "\n";
	return lines;
}

std::vector<std::string> lines_of(const std::string &text)
{
	std::vector<std::string> lines;
	std::istringstream in(text);
	std::string line;
	while (std::getline(in, line))
		lines.push_back(line);
	return lines;
}

/*
 * The rows as a person reads them: tabs laid out, no blanks at the end of
 * a row, each row ending with a newline.  Emulators differ in those alone.
 */
std::vector<std::string> rows_read(const std::string &text)
{
	std::vector<std::string> lines = lines_of(expand_tabs(text));
	for (std::string &line : lines)
		line.erase(line.find_last_not_of(' ') + 1);
	return lines;
}

std::string joined(const std::vector<std::string> &lines)
{
	std::string text;
	for (const std::string &line : lines)
		text += line + "\n";
	return text;
}

/*
 * What the terminal holds, without the empty lines above and below it.
 * Some terminals hand back an erased scroll-back as empty lines, and every
 * one pads its screen with them.
 */
std::string held(const std::string &text)
{
	std::vector<std::string> lines = rows_read(text);
	const auto blank = [](const std::string &line) { return line.empty(); };
	lines.erase(
	    lines.begin(), std::find_if_not(lines.begin(), lines.end(), blank));
	while (!lines.empty() && lines.back().empty())
		lines.pop_back();
	return joined(lines);
}

/* The screen as read, exactly its height. */
std::string full_screen(const std::string &text)
{
	std::vector<std::string> lines = rows_read(text);
	while (lines.size() < static_cast<std::size_t>(rows_on_screen))
		lines.emplace_back();
	return joined(lines);
}

bool wait_for(const Terminal &t, const std::function<bool()> &ready,
    const std::string &what)
{
	if (poll_until(ready, long_wait))
		return true;
	ADD_FAILURE() << "gave up waiting for " << what << "\n" << t.shown();
	return false;
}

std::string test_name()
{
	const testing::TestInfo *info =
	    testing::UnitTest::GetInstance()->current_test_info();
	std::string name =
	    std::string(info->test_suite_name()) + "." + info->name();
	std::replace(name.begin(), name.end(), '/', '-');
	return name;
}

const Step choose_1 = {"Choose 1 or 2:", "1\r"};

/* Whether the screen settles on want; a failure if not. */
bool screen_is(
    const Terminal &t, const std::string &want, std::chrono::milliseconds wait)
{
	const auto right = [&] {
		const std::optional<std::string> s = t.screen();
		return s ? full_screen(*s) == want
		         : held(t.everything()) == held(want);
	};
	/* The terminal may still be reading the last of the output. */
	if (poll_until(right, wait))
		return true;
	ADD_FAILURE() << "the final screen is not\n" << want << t.shown();
	return false;
}

/* How often the text stands in the whole. */
std::size_t times(const std::string &whole, const std::string &text)
{
	std::size_t n = 0;
	auto at = whole.find(text);
	while (at != std::string::npos) {
		n++;
		at = whole.find(text, at + 1);
	}
	return n;
}

/* Whether a line holds the prompt and, after blanks, the answer typed. */
bool answered(const std::string &kept, const std::string &prompt,
    const std::string &typed)
{
	auto at = kept.find(prompt);
	while (at != std::string::npos) {
		const std::string rest =
		    kept.substr(at + prompt.size(), kept.find('\n', at) - at);
		const std::size_t answer = rest.find_first_not_of(' ');
		if (answer != std::string::npos &&
		    rest.compare(answer, typed.size() + 1, typed + "\n") == 0)
			return true;
		at = kept.find(prompt, at + 1);
	}
	return false;
}

/*
 * A terminal that keeps its history must keep the whole run in it: the
 * lines written before, the menu, each of the four frames of the fold with
 * its status line (the last of them may be the final screen), and each
 * prompt as it was answered.
 */
void check_history(const Terminal &t, const Row &row, const std::string &kept)
{
	EXPECT_EQ(kept.rfind(written_before(), 0), 0U)
	    << "the history does not begin with what came before\n"
	    << t.shown();
	const std::string shown = expand_tabs(menu_1);
	EXPECT_NE(kept.find(shown), std::string::npos)
	    << "the history does not keep the menu\n"
	    << t.shown();
	const std::string converting = expand_tabs("Converting:\t");
	EXPECT_GE(times(kept, converting), 4U)
	    << "the history does not keep each frame of the fold\n"
	    << t.shown();
	for (const Step &step : row.steps) {
		std::string typed;
		for (const char c : step.keys)
			if (c != '\r' && c != '\4')
				typed += c;
		EXPECT_TRUE(answered(kept, step.wait_for, typed))
		    << "the history does not keep \"" << step.wait_for
		    << "\" answered with \"" << typed << "\"\n"
		    << t.shown();
	}
}

/*
 * Once the screen is right: nothing else in the whole terminal, or, where
 * the terminal keeps its history, the run in that history.
 */
void check_the_rest(const Terminal &t, const Row &row, const std::string &want)
{
	const std::string kept = held(t.everything());
	if (t.keeps_history())
		check_history(t, row, kept);
	else
		EXPECT_EQ(kept, held(want))
		    << "the scroll-back was not erased, or the whole terminal "
		       "holds more than the final screen\n"
		    << t.shown();
}

/* A picture of the window in the test's folder, for a person to look at. */
void keep_picture(const Terminal &t)
{
	const std::string png =
	    (std::filesystem::current_path() / (test_name() + ".png")).string();
	t.snapshot(png);
	if (std::filesystem::exists(png))
		std::cout << "A picture of the window: " << png << "\n";
}

} // namespace

std::string quote(const std::string &s)
{
	std::string q = "'";
	for (const char c : s)
		q += c == '\'' ? std::string("'\\''") : std::string(1, c);
	return q + "'";
}

std::string quote(const std::vector<std::string> &words)
{
	std::string line;
	for (const std::string &word : words)
		line += quote(word) + " ";
	return line;
}

std::string shell(const std::string &command, int *status)
{
	std::string out;
	/* The emulators' own tools are driven through the shell on purpose. */
	// NOLINTNEXTLINE(cert-env33-c)
	FILE *p = popen(command.c_str(), "r");
	if (p == nullptr)
		fail("popen " + command);
	char buf[4096];
	std::size_t n;
	while ((n = fread(buf, 1, sizeof buf, p)) > 0)
		out.append(buf, n);
	const int waited = pclose(p);
	if (status != nullptr)
		*status = waited;
	return out;
}

std::string slurp(const std::string &path)
{
	const std::ifstream in(path, std::ios::binary);
	std::ostringstream s;
	s << in.rdbuf();
	return s.str();
}

std::string new_folder(const std::string &what)
{
	std::string path = temporary_name(what);
	if (mkdtemp(path.data()) == nullptr)
		fail("mkdtemp " + path);
	return path;
}

std::string expand_tabs(const std::string &text)
{
	std::string shown;
	std::size_t column = 0;
	for (const char c : text) {
		if (c != '\t') {
			shown += c;
			column = c == '\n' ? 0 : column + 1;
			continue;
		}
		do
			shown += ' ';
		while (++column % 8 != 0);
	}
	return shown;
}

bool poll_until(
    const std::function<bool()> &ready, std::chrono::milliseconds deadline)
{
	const auto end = std::chrono::steady_clock::now() + deadline;
	while (!ready()) {
		if (std::chrono::steady_clock::now() > end)
			return false;
		std::this_thread::sleep_for(poll_every);
	}
	return true;
}

void type_in_pieces(const std::string &keys,
    const std::function<void(const std::string &)> &text,
    const std::function<void(char)> &named)
{
	std::string run;
	for (const char c : keys) {
		if (c != '\r' && c != '\4') {
			run += c;
			continue;
		}
		if (!run.empty())
			text(run);
		run.clear();
		named(c);
	}
	if (!run.empty())
		text(run);
}

Terminal::Terminal(const std::string &what) : dir_(new_folder(what))
{
}

Terminal::~Terminal()
{
	std::error_code ignored;
	std::filesystem::remove_all(dir_, ignored);
}

std::string Terminal::session(const std::vector<std::string> &program) const
{
	return "seq 40; read go; " + quote(program) + "; echo $? >" +
	    quote(dir_ + "/status") + "; exec sleep 3600";
}

bool Terminal::finished() const
{
	return !slurp(dir_ + "/status").empty();
}

int Terminal::status() const
{
	return static_cast<int>(
	    std::strtol(slurp(dir_ + "/status").c_str(), nullptr, 10));
}

std::string Terminal::shown() const
{
	const std::optional<std::string> s = screen();
	std::string name = about();
	name.erase(name.find_last_not_of(" \n") + 1);
	return "in " + name + "; the screen was:\n" +
	    (s ? *s
	       : "(this terminal cannot read it apart from the "
	         "scroll-back)\n") +
	    "and the whole terminal, scroll-back first:\n" + everything();
}

const std::vector<Row> rows = {
    {"inches_3", {choose_1, {"Enter inches:", "3\r"}},
        banner + status(to_mm.label) + echo(to_mm, "3") + inches_3_tail(), 0},
    {"millimeters_25_4",
        {{"Choose 1 or 2:", "2\r"}, {"Enter millimeters:", "25.4\r"}},
        banner + status(to_in.label) + "millimeters:\t25.4\n" + rule +
            "inches:\t1\n" + rule,
        0},
    {"choice_0", {{"Choose 1 or 2:", "0\r"}},
        banner + status(error_label) + invalid_operation, 1},
    {"end_at_choice", {{"Choose 1 or 2:", "\4"}},
        banner + status(error_label) + invalid_operation, 1},
    {"end_at_length", {choose_1, {"Enter inches:", "\4"}},
        banner + status(to_mm.label) + invalid_length, 1},
    /*
     * The line ends right after the exponent letter, and the terminal
     * stays open: the length is refused at once, without waiting for
     * another line.
     */
    {"bare_exponent_refused_at_once", {choose_1, {"Enter inches:", "3e\r"}},
        banner + status(to_mm.label) + invalid_length, 1},
};

std::string row_name(const Row &row)
{
	return row.name;
}

bool play(const Terminal &t, const std::vector<Step> &steps)
{
	/*
	 * A reading that came back short or empty would let a scroll-back
	 * that was never erased pass, so it must first return every line.
	 */
	const std::string before = written_before();
	if (!wait_for(
	        t, [&] { return held(t.everything()) == before; },
	        "the lines written before ruvok, every one read back:\n" +
	            before))
		return false;
	t.type("\r");
	const auto type = [&](const Step &step) {
		const auto on_screen = [&] {
			return held(t.everything()).find(step.wait_for) !=
			    std::string::npos;
		};
		if (!wait_for(t, on_screen, "\"" + step.wait_for + "\""))
			return false;
		t.type(step.keys);
		return true;
	};
	const auto exited = [&] { return t.finished(); };
	return std::all_of(steps.begin(), steps.end(), type) &&
	    wait_for(t, exited, "ruvok to exit");
}

void check(
    const Terminal &t, const Row &row, std::chrono::milliseconds screen_wait)
{
	/* Which version ran is told by the run itself. */
	std::cout << "In " << t.about() << "\n";
	if (play(t, row.steps)) {
		const std::string want = as_shown(row.screen);
		/* A wrong screen would be reported again as a wrong whole. */
		if (screen_is(t, want, screen_wait))
			check_the_rest(t, row, want);
		EXPECT_EQ(t.status(), row.status);
	}
	if (testing::Test::HasFailure())
		keep_picture(t);
}

std::string as_shown(const std::string &bytes)
{
	return full_screen(bytes);
}

void PrintTo(const Row &row, std::ostream *os)
{
	*os << row.name;
}

} // namespace terminal
