// SPDX-License-Identifier: ISC
#ifndef RUVOK_TEST_PROCESS_H
#define RUVOK_TEST_PROCESS_H

/*
 * The one way the tests start a program: an argument vector, never a
 * command line for a shell, and an environment given whole, which begins
 * empty, so that nothing of the user's session or home reaches it.  Every
 * program runs in a process group of its own and is stopped by its id:
 * asked first, then killed.  A helper, a program that must end, has a
 * deadline.  ruvok's one-shot runs and the terminals' drivers share this.
 */

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

/*
 * Throws for a failed call, with errno's text and `what`: the call and the
 * path it was given.
 */
[[noreturn]] void fail(const std::string &what);

/*
 * Keeps a descriptor of the test's clear of 0 to 2, which may be free when
 * the test itself runs without standard input, and out of children.  `what`
 * names the call that made fd, for the error if it failed.
 */
int high(int fd, const std::string &what);

/* A pipe whose ends are closed with it. */
class Pipe {
      public:
	Pipe();
	~Pipe();
	Pipe(const Pipe &) = delete;
	Pipe &operator=(const Pipe &) = delete;
	Pipe(Pipe &&) = delete;
	Pipe &operator=(Pipe &&) = delete;

	int read() const { return read_; }
	int write() const { return write_; }
	void close_read();
	void close_write();

      private:
	int read_ = -1;
	int write_ = -1;
};

void write_all(int fd, const std::string &bytes);

/*
 * A pseudo-terminal of the test's own, of the size given where one is:
 * its end is returned, and the child's is left in `side`.  Neither is the
 * test's controlling terminal, so a hang-up sends the test no signal.
 */
int open_terminal(int &side, int rows = 0, int columns = 0);

/* What the file holds, or "" where it cannot be read. */
std::string slurp(const std::string &path);

/* Polls until ready() holds; false if the deadline passes first. */
bool poll_until(
    const std::function<bool()> &ready, std::chrono::milliseconds deadline);

/*
 * Reads fd until enough() holds for what came, or its other end closes (a
 * pseudo-terminal reports EIO then); nothing if the deadline passes first.
 */
std::optional<std::string> read_until(int fd,
    const std::function<bool(const std::string &)> &enough,
    std::chrono::milliseconds deadline);

/* How long a program that is asked to stop may take before it is killed. */
constexpr auto stop_wait = std::chrono::seconds(5);

/*
 * How long a helper may take, however loaded the machine: well within the
 * timeout of any test that runs one.
 */
constexpr auto helper_wait = std::chrono::seconds(20);

/* The whole environment of a program that the tests start. */
struct Environment {
	std::vector<std::string> settings; /* NAME=value each */

	/*
	 * This, with each NAME=value of `more` in place of the variable of
	 * that name, or added.
	 */
	Environment with(const std::vector<std::string> &more) const;
};

/*
 * The environment of a program that the tests start, from the allow-list
 * alone: PATH (the test's own, or /usr/local/bin:/usr/bin:/bin),
 * LANG=C.UTF-8, and DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus, a
 * session bus that leads nowhere.  With a folder, made here: HOME is
 * FOLDER/home, XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_CACHE_HOME its
 * .config, .local/share and .cache, XDG_RUNTIME_DIR FOLDER/runtime, which
 * its owner alone may use, and TMPDIR FOLDER/tmp; so what a program keeps
 * or reads there is its own.  Whatever else the user's session holds, and
 * whatever a desktop adds tomorrow, gets no further.  tests/alone.sh makes
 * the same for the tests that run a script and for configuring's probes.
 */
Environment clean_environment(const std::string &folder = "");

/*
 * A program started here, in a process group of its own, which is stopped
 * when this ends: asked first, then killed.  A test that dies, by a
 * timeout say, takes the program with it.
 */
class Child {
      public:
	/* For a descriptor: the child's 0, 1 or 2 is closed. */
	static constexpr int closed = -2;

	struct Options {
		/* All of it; the mark is added. */
		Environment environment = clean_environment();
		/* Where its output goes unless out or err say otherwise. */
		std::string log = "/dev/null";
		int in = -1;   /* standard input, or /dev/null */
		int out = -1;  /* standard output, or the log */
		int err = -1;  /* standard error, or the log */
		int keep = -1; /* a descriptor that the program inherits */
		/* Caps the files it writes (RLIMIT_FSIZE), SIGXFSZ ignored. */
		long long file_limit = -1;
		/* The user and group it runs as, where not this process's. */
		uid_t uid = static_cast<uid_t>(-1);
		gid_t gid = static_cast<gid_t>(-1);
	};

	Child(const std::vector<std::string> &argv, const Options &o);
	~Child();

	Child(const Child &) = delete;
	Child &operator=(const Child &) = delete;
	Child(Child &&) = delete;
	Child &operator=(Child &&) = delete;

	pid_t pid() const { return pid_; }

	bool running();

	/* Waits for its end: the exit status, or 128 plus the signal. */
	int wait();

	/* The same, or nothing if the deadline passes first. */
	std::optional<int> wait_for(std::chrono::milliseconds deadline);

	/* Stops it and everything left in its process group. */
	void stop();

	/* What the program wrote to its log. */
	std::string log() const;

      private:
	pid_t pid_ = -1;
	pid_t group_ = -1;
	std::string log_;
};

/* How a helper ended, and what it wrote. */
struct Ran {
	int status; /* the exit status, or 128 plus the signal */
	std::string out;
	std::string err;
};

/*
 * Runs a helper to its end, in the environment given, with standard input
 * on /dev/null.  What it writes is captured in files of `folder`, and its
 * standard error is added to folder/helpers.log under its command line, so
 * that a test that fails keeps what each helper said.  One that has not
 * ended by the deadline is stopped, with its process group, and a
 * Stopped names it.
 */
struct Stopped : std::runtime_error {
	using std::runtime_error::runtime_error;
};

Ran run_helper(const std::vector<std::string> &argv,
    const Environment &environment, const std::string &folder,
    std::chrono::milliseconds deadline = helper_wait);

/* Asks a process that is not a child to stop, then kills it. */
void stop_process(pid_t pid);

/*
 * Marks every process that this one starts from now on, and theirs, by a
 * variable in their environment that no other process has: this test
 * program's own, or the one that the test program that started it had.
 */
void mark_descendants();

/*
 * Every process with this one's mark that still runs, a daemon whose
 * parent has gone included: "" when there is none, or else a line for
 * each, its id and its command.  Children that have ended are reaped.
 */
std::string left_running();

/* Stops each process of a listing that left_running made. */
void stop_listed(const std::string &listing);

#endif
