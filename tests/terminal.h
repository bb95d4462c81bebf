// SPDX-License-Identifier: ISC
#ifndef RUVOK_TEST_TERMINAL_H
#define RUVOK_TEST_TERMINAL_H

/*
 * ruvok in a real terminal, typed into and read back as a person at the
 * keyboard would.  Each emulator is a driver behind the few operations of
 * Terminal; one table of runs and one check serve them all.  Every wait
 * polls the terminal up to a deadline, and a failure shows the terminal as
 * it was last read.
 */

#include <chrono>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace terminal {

constexpr int columns = 80;
constexpr int rows_on_screen = 24;
/* How long a wait for what must happen may take, however loaded the machine. */
constexpr auto long_wait = std::chrono::seconds(20);
/*
 * How long the harness's own tests wait for what must not happen: a
 * stand-in's wrong screen turning right.
 */
constexpr auto short_wait = std::chrono::seconds(2);

std::string quote(const std::string &s);

/* The words as a shell command line, each quoted and followed by a blank. */
std::string quote(const std::vector<std::string> &words);

/* Runs a shell command and returns what it printed, and its wait status. */
std::string shell(const std::string &command, int *status = nullptr);

std::string slurp(const std::string &path);

/* A new empty folder named ruvok-<what>-XXXXXX, for the caller to remove. */
std::string new_folder(const std::string &what);

/* Text as the terminal lays it out: a tab reaches the next stop of eight. */
std::string expand_tabs(const std::string &text);

/* Polls until ready() holds; false if the deadline passes first. */
bool poll_until(
    const std::function<bool()> &ready, std::chrono::milliseconds deadline);

/*
 * One terminal of its own, 80x24, running a shell command line that
 * session() makes.  It lives in a new folder, which it removes, and stops
 * everything it started, by process id.
 */
class Terminal {
      public:
	explicit Terminal(const std::string &what);
	virtual ~Terminal();

	Terminal(const Terminal &) = delete;
	Terminal &operator=(const Terminal &) = delete;
	Terminal(Terminal &&) = delete;
	Terminal &operator=(Terminal &&) = delete;

	/* Types the bytes as keys: text, \r for Enter, \4 for Control-D. */
	virtual void type(const std::string &keys) const = 0;

	/* The scroll-back, then the screen, a line for each row. */
	virtual std::string everything() const = 0;

	/* The screen alone, where the terminal can tell it apart. */
	virtual std::optional<std::string> screen() const
	{
		return std::nullopt;
	}

	/* Whether the terminal keeps its scroll-back when asked to erase it. */
	virtual bool keeps_history() const { return false; }

	/* The emulator and its version, as it names them. */
	virtual std::string about() const = 0;

	/* Saves a picture of the window, where there is one, as PNG. */
	virtual void snapshot(const std::string & /*png*/) const {}

	/*
	 * The command line that a terminal runs: lines written before ruvok,
	 * so that there is scroll-back to erase, then a wait for Enter, then
	 * the program, whose exit status lands in a file.  The terminal then
	 * stays open to be read.
	 */
	std::string session(const std::vector<std::string> &program) const;

	const std::string &dir() const { return dir_; }

	bool finished() const;
	int status() const;

	/* The terminal as read now, with its name, for a failure. */
	std::string shown() const;

      private:
	std::string dir_;
};

/*
 * For a terminal that takes Enter and Control-D by name: hands each run of
 * text to `text`, and \r and \4 between them to `named`.
 */
void type_in_pieces(const std::string &keys,
    const std::function<void(const std::string &)> &text,
    const std::function<void(char)> &named);

struct Step {
	std::string wait_for;
	std::string keys;
};

struct Row {
	const char *name;
	std::vector<Step> steps;
	std::string screen; /* what stays on the whole terminal afterwards */
	int status;
};

void PrintTo(const Row &row, std::ostream *os);

/* The runs that every terminal is checked on, the first being 1 then 3. */
extern const std::vector<Row> rows;

/* Every run, named for the test that runs it. */
std::string row_name(const Row &row);

/*
 * Proves that reading the terminal returns every line written before
 * ruvok, starts it, types each step once its text is on the screen, then
 * waits for the exit.
 */
bool play(const Terminal &t, const std::vector<Step> &steps);

/*
 * What a row checks, of ruvok or of a stand-in that takes its place; a
 * stand-in whose screen is wrong is given screen_wait to show it.  On a
 * failure a picture of the window is kept in the test's folder.
 */
void check(const Terminal &t, const Row &row,
    std::chrono::milliseconds screen_wait = long_wait);

/* The whole screen that the bytes leave, from its top line. */
std::string as_shown(const std::string &bytes);

} // namespace terminal

#endif
