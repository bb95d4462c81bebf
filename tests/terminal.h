// SPDX-License-Identifier: ISC
#ifndef RUVOK_TEST_TERMINAL_H
#define RUVOK_TEST_TERMINAL_H

/*
 * ruvok in a real terminal, typed into and read back as a person at the
 * keyboard would.  Each emulator is a driver behind the few operations of
 * Terminal; one table of runs and one check serve them all.  Every wait
 * polls the terminal up to a deadline, stops at once if the emulator has
 * ended, and a failure shows the terminal as it was last read.
 */

#include "process.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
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

/* A new empty folder named ruvok-<what>-XXXXXX, for the caller to remove. */
std::string new_folder(const std::string &what);

/* Text as the terminal lays it out: a tab reaches the next stop of eight. */
std::string expand_tabs(const std::string &text);

/*
 * A new folder of a test's, removed when the last of its owners lets it
 * go, unless the test has failed by then: then it is kept, with what the
 * programs there wrote, and a failure names it.
 */
class Folder {
      public:
	explicit Folder(const std::string &what);
	~Folder();

	Folder(const Folder &) = delete;
	Folder &operator=(const Folder &) = delete;
	Folder(Folder &&) = delete;
	Folder &operator=(Folder &&) = delete;

	const std::string &path() const { return path_; }

      private:
	std::string path_;
};

/*
 * One terminal of its own, 80x24, running the program that session()
 * makes.  It lives in a folder of its own, which holds the home, the XDG
 * folders and the logs of every program it starts, each started with an
 * environment of that folder's and nothing of the user's.  It stops
 * everything it started, by process id.  A test that holds on to its
 * folder() keeps it past the terminal's end, to see what is left running
 * before the folder's fate is decided.
 */
class Terminal {
      public:
	/* `driver` names it, as the table of terminals does. */
	explicit Terminal(const std::string &driver);
	virtual ~Terminal();

	Terminal(const Terminal &) = delete;
	Terminal &operator=(const Terminal &) = delete;
	Terminal(Terminal &&) = delete;
	Terminal &operator=(Terminal &&) = delete;

	/* Types the bytes as keys: text, \r for Enter, \4 for Control-D. */
	virtual void type(const std::string &keys) const = 0;

	/* The scroll-back, then the screen: a line for each row. */
	virtual std::string whole() const = 0;

	/* The screen alone, its top row first. */
	virtual std::string screen() const = 0;

	/* What the terminal keeps of its scroll-back when asked to erase it. */
	enum class History : std::uint8_t {
		erased,     /* nothing */
		whole_run,  /* all of it: before ruvok and every frame */
		run_erased, /* what scrolled off before ruvok, not the run */
	};
	virtual History history() const { return History::erased; }

	/*
	 * "" while the emulator runs; once it has ended, what it wrote, so
	 * that a wait stops at once and says why.
	 */
	virtual std::string ended() const { return ""; }

	/* The emulator and its version, as configuring read them. */
	std::string about() const;

	/* Saves a picture of the window, where there is one, as PNG. */
	virtual void snapshot(const std::string & /*png*/) const {}

	/*
	 * The program that a terminal runs: lines written before ruvok, so
	 * that there is scroll-back to erase, then a wait for Enter, then
	 * `program`, whose exit status lands in a file.  The terminal then
	 * stays open to be read.
	 */
	std::vector<std::string> session(
	    const std::vector<std::string> &program) const;

	const std::string &dir() const { return folder_->path(); }

	std::shared_ptr<Folder> folder() const { return folder_; }

	/*
	 * The environment of every program of the terminal's: the clean one
	 * of its folder, with `settings` (NAME=value each) in place.
	 */
	Environment environment(
	    const std::vector<std::string> &settings = {}) const;

	/* Runs a helper in the terminal's environment. */
	Ran run(const std::vector<std::string> &argv) const;

	/*
	 * Runs a helper in the environment given, in the terminal's folder,
	 * with a deadline of its own where the default is too long.
	 */
	Ran run(const std::vector<std::string> &argv,
	    const Environment &environment,
	    std::chrono::milliseconds deadline = helper_wait) const;

	/*
	 * Polls until ready() holds.  Throws, saying what it waited for, if
	 * the emulator ends first, at once and with what it wrote, or if the
	 * wait takes longer than long_wait.
	 */
	void until(const std::function<bool()> &ready, const std::string &what,
	    std::chrono::milliseconds wait = long_wait) const;

	bool finished() const;
	int status() const;

	/* The terminal as read now, with its name, for a failure. */
	std::string described() const;

      private:
	std::string driver_;
	std::shared_ptr<Folder> folder_;
	Environment environment_;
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
 * The control: proves that reading the terminal returns every line written
 * before ruvok, and nothing else.  Then starts it, types each step once its
 * text is on the screen, and waits for the exit.
 */
bool play(const Terminal &t, const std::vector<Step> &steps,
    std::chrono::milliseconds wait = long_wait);

/*
 * What a row checks, of ruvok or of a stand-in that takes its place: the
 * control, the screen, the scroll-back and the status, each failure
 * naming its part.  A stand-in that must fail is given a shorter wait.
 * On a failure a picture of the window is kept in the terminal's folder.
 */
void check(const Terminal &t, const Row &row,
    std::chrono::milliseconds wait = long_wait);

/* The screen that the bytes leave, row for row from its top, all 24. */
std::string screen_of(const std::string &bytes);

/*
 * Fails the test if anything that it started still runs once its terminal
 * has gone, and stops what it finds.
 */
void expect_nothing_left_running();

/* Why the driver cannot run here, or "" where it can. */
std::string missing_for(const std::string &driver);

/* The driver's emulator and its version, as configuring read them. */
std::string version_of(const std::string &driver);

/* A terminal of the driver's, running ruvok. */
std::unique_ptr<Terminal> start(const std::string &driver);

} // namespace terminal

#endif
