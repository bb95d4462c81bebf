// SPDX-License-Identifier: ISC
#include "terminal.h"

#include "process.h"
#include "runner.h"
#include "screens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

using namespace screens;

namespace terminal {

namespace {

/* What `seq 40` writes before ruvok starts, which the reading must return. */
std::string written_before()
{
	std::string lines;
	for (int n = 1; n <= 40; n++)
		lines += std::to_string(n) + "\n";
	return lines;
}

/*
 * The rows as a person reads them: tabs laid out, no blanks at the end of
 * a row.  Emulators differ in those alone.
 */
std::vector<std::string> rows_of(const std::string &text)
{
	std::vector<std::string> lines;
	std::istringstream in(expand_tabs(text));
	std::string line;
	while (std::getline(in, line)) {
		line.erase(line.find_last_not_of(' ') + 1);
		lines.push_back(line);
	}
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
 * The lines without the blank ones at either end.  Some terminals hand
 * back an erased scroll-back as blank lines, and every one pads its screen
 * with them.
 */
std::string trimmed(const std::string &text)
{
	std::vector<std::string> lines = rows_of(text);
	const auto blank = [](const std::string &line) { return line.empty(); };
	lines.erase(
	    lines.begin(), std::find_if_not(lines.begin(), lines.end(), blank));
	while (!lines.empty() && lines.back().empty())
		lines.pop_back();
	return joined(lines);
}

/* A screen as read, padded with blank lines to its full height. */
std::string padded(const std::string &text)
{
	std::vector<std::string> lines = rows_of(text);
	while (lines.size() < static_cast<std::size_t>(rows_on_screen))
		lines.emplace_back();
	return joined(lines);
}

/*
 * Polls until ready() holds; false if the emulator ends first, with what
 * it wrote in `ended`, or if the wait runs out.  The emulator is asked
 * first, so that a dead one is seen at once.
 */
bool polled(const Terminal &t, const std::function<bool()> &ready,
    std::chrono::milliseconds wait, std::string &ended)
{
	const auto done = [&] {
		ended = t.ended();
		return !ended.empty() || ready();
	};
	return poll_until(done, wait) && ended.empty();
}

/*
 * Polls until ready() holds, and stops at once if the emulator ends;
 * either way the failure names the part of the check and what it waited
 * for.
 */
bool wait_for(const Terminal &t, const std::function<bool()> &ready,
    const std::string &what, std::chrono::milliseconds wait)
{
	std::string ended;
	if (polled(t, ready, wait, ended))
		return true;
	if (!ended.empty())
		ADD_FAILURE() << what << "\nbut the emulator ended; it wrote:\n"
		              << ended;
	else
		ADD_FAILURE() << what << "\n" << t.described();
	return false;
}

const Step choose_1 = {"Choose 1 or 2:", "1\r"};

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

/* Each frame of the fold, whole, and each with its status line. */
void check_frames(const Terminal &t, const Row &row, const std::string &kept)
{
	/* The row's label stands on its status line, under the banner. */
	const std::string converting = "Converting:\t";
	const std::string label =
	    row.screen.substr(banner.size() + converting.size(),
	        row.screen.find('\n', banner.size()) + 1 - banner.size() -
	            converting.size());
	for (const std::string &frame : frames(label))
		EXPECT_NE(kept.find(trimmed(frame.substr(clear.size()))),
		    std::string::npos)
		    << "the scroll-back: it does not keep the frame\n"
		    << frame << t.described();
	EXPECT_GE(times(kept, expand_tabs(converting)), 4U)
	    << "the scroll-back: it does not keep each frame's status line\n"
	    << t.described();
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
	    << "the scroll-back: it does not begin with what came before\n"
	    << t.described();
	EXPECT_NE(kept.find(expand_tabs(menu_1)), std::string::npos)
	    << "the scroll-back: it does not keep the menu\n"
	    << t.described();
	check_frames(t, row, kept);
	for (const Step &step : row.steps) {
		std::string typed;
		for (const char c : step.keys)
			if (c != '\r' && c != '\4')
				typed += c;
		EXPECT_TRUE(answered(kept, step.wait_for, typed))
		    << "the scroll-back: it does not keep \"" << step.wait_for
		    << "\" answered with \"" << typed << "\"\n"
		    << t.described();
	}
}

/*
 * Whether the text is the first lines written before ruvok, at least one,
 * as they scrolled off before it started.
 */
bool scrolled_off_before(const std::string &text)
{
	const std::string before = written_before();
	return !text.empty() && text.size() <= before.size() &&
	    before.compare(0, text.size(), text) == 0 && text.back() == '\n';
}

/*
 * Once the screen is right: nothing above it, or what the terminal is
 * known to keep.
 */
void check_scroll_back(const Terminal &t, const Row &row)
{
	const std::string kept = trimmed(t.whole());
	const std::string screen = trimmed(t.screen());
	switch (t.history()) {
	case Terminal::History::erased:
		EXPECT_EQ(kept, screen)
		    << "the scroll-back: it was not erased\n"
		    << t.described();
		break;
	case Terminal::History::whole_run:
		check_history(t, row, kept);
		break;
	case Terminal::History::run_erased:
		EXPECT_TRUE(kept.size() > screen.size() &&
		    kept.compare(kept.size() - screen.size(), screen.size(),
		        screen) == 0 &&
		    scrolled_off_before(
		        kept.substr(0, kept.size() - screen.size())))
		    << "the scroll-back: it does not hold just what scrolled "
		       "off before ruvok\n"
		    << t.described();
		break;
	}
}

} // namespace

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

Folder::Folder(const std::string &what) : path_(new_folder(what))
{
}

Folder::~Folder()
{
	/* What its programs wrote is the evidence of a failure. */
	if (testing::Test::HasFailure() || std::uncaught_exceptions() > 0) {
		ADD_FAILURE() << "the test's folder is kept, with what its "
		                 "programs wrote: "
		              << path_;
		return;
	}
	std::error_code ignored;
	std::filesystem::remove_all(path_, ignored);
}

Terminal::Terminal(const std::string &driver)
    : driver_(driver), folder_(std::make_shared<Folder>(driver)),
      environment_(clean_environment(folder_->path()))
{
}

Terminal::~Terminal() = default;

std::string Terminal::about() const
{
	return version_of(driver_);
}

std::vector<std::string> Terminal::session(
    const std::vector<std::string> &program) const
{
	/* The words of the program follow it, so no shell reads them. */
	static const char *const script =
	    "status=$1; shift; seq 40; read go; \"$@\"; echo $? >\"$status\"; "
	    "exec sleep 3600";
	std::vector<std::string> words = {
	    "/bin/sh", "-c", script, "sh", dir() + "/status"};
	words.insert(words.end(), program.begin(), program.end());
	return words;
}

Environment Terminal::environment(
    const std::vector<std::string> &settings) const
{
	return environment_.with(settings);
}

Ran Terminal::run(const std::vector<std::string> &argv) const
{
	return run_helper(argv, environment_, dir());
}

Ran Terminal::run(const std::vector<std::string> &argv,
    const Environment &environment, std::chrono::milliseconds deadline) const
{
	return run_helper(argv, environment, dir(), deadline);
}

void Terminal::until(const std::function<bool()> &ready,
    const std::string &what, std::chrono::milliseconds wait) const
{
	std::string wrote;
	if (polled(*this, ready, wait, wrote))
		return;
	if (!wrote.empty())
		throw std::runtime_error(
		    what + ", but the emulator ended; it wrote:\n" + wrote);
	throw std::runtime_error(what + ", and gave up after " +
	    std::to_string(
	        std::chrono::duration_cast<std::chrono::seconds>(wait)
	            .count()) +
	    " s");
}

bool Terminal::finished() const
{
	return !slurp(dir() + "/status").empty();
}

int Terminal::status() const
{
	return static_cast<int>(
	    std::strtol(slurp(dir() + "/status").c_str(), nullptr, 10));
}

std::string Terminal::described() const
{
	return "in " + about() + " (its folder: " + dir() +
	    "); the screen was:\n" + screen() +
	    "\nand the whole terminal, scroll-back first:\n" + whole();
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

bool play(const Terminal &t, const std::vector<Step> &steps,
    std::chrono::milliseconds wait)
{
	/*
	 * A reading that came back short or empty would let a scroll-back
	 * that was never erased pass, so it must first return every line,
	 * and nothing more.
	 */
	const std::string before = written_before();
	if (!wait_for(
	        t, [&] { return trimmed(t.whole()) == before; },
	        "the control: gave up waiting for every line written before "
	        "ruvok to be read back, and nothing else:\n" +
	            before,
	        wait))
		return false;
	t.type("\r");
	const auto type = [&](const Step &step) {
		const auto on_screen = [&] {
			return trimmed(t.screen()).find(step.wait_for) !=
			    std::string::npos;
		};
		if (!wait_for(t, on_screen,
		        "the screen: gave up waiting for \"" + step.wait_for +
		            "\"",
		        long_wait))
			return false;
		t.type(step.keys);
		return true;
	};
	const auto exited = [&] { return t.finished(); };
	return std::all_of(steps.begin(), steps.end(), type) &&
	    wait_for(t, exited, "the status: gave up waiting for ruvok to exit",
	        long_wait);
}

void check(const Terminal &t, const Row &row, std::chrono::milliseconds wait)
{
	/* Which version ran is told by the run itself. */
	std::cout << "In " << t.about() << "\n";
	if (play(t, row.steps, wait)) {
		const std::string want = screen_of(row.screen);
		/* The terminal may still be reading the last of the output. */
		const auto right = [&] { return padded(t.screen()) == want; };
		/* A wrong screen would be reported again as a wrong whole. */
		if (wait_for(t, right,
		        "the screen: the final screen is not\n" + want, wait))
			check_scroll_back(t, row);
		EXPECT_EQ(t.status(), row.status)
		    << "the status: ruvok's exit status is not " << row.status;
	}
	if (testing::Test::HasFailure()) {
		const std::string picture = t.dir() + "/picture.png";
		t.snapshot(picture);
		if (std::filesystem::exists(picture))
			std::cout << "A picture of the window: " << picture
			          << "\n";
	}
}

std::string screen_of(const std::string &bytes)
{
	return padded(bytes);
}

void expect_nothing_left_running()
{
	std::string left;
	if (poll_until(
	        [&] { return (left = left_running()).empty(); }, stop_wait))
		return;
	ADD_FAILURE() << "left running once its terminal had gone:\n" << left;
	stop_listed(left);
}

void PrintTo(const Row &row, std::ostream *os)
{
	*os << row.name;
}

} // namespace terminal
