// SPDX-License-Identifier: ISC
#ifndef RUVOK_TEST_RUNNER_H
#define RUVOK_TEST_RUNNER_H

#include "process.h"

#include <cstdint>
#include <string>
#include <vector>

/* What ruvok finds on standard input. */
enum class In : std::uint8_t { bytes, closed, directory };

/* Where ruvok's standard output goes; runner.cpp describes each kind. */
enum class Out : std::uint8_t {
	captured,
	full,
	closed,
	pipe,
	hung_up_terminal,
	close_fails,
	write_refused
};

struct Result {
	std::string out;
	std::string err;
	int status; /* the exit status, or 128 plus the signal that ended it */
};

/* The words that start the built ruvok, its path last. */
std::vector<std::string> ruvok_command();

/*
 * The words that start a program built here, under the emulator where it
 * is built for another machine.
 */
std::vector<std::string> emulated(const std::string &program);

/*
 * A pattern for mkstemp or mkdtemp: ruvok-<what>-XXXXXX in $TMPDIR, or in
 * /tmp where that is unset or empty.
 */
std::string temporary_name(const std::string &what);

/* No limit on the size of the files that ruvok writes. */
constexpr long long no_limit = -1;

/*
 * Runs a command once as a separate process, such as ruvok or a stand-in
 * that the harness's own tests put in its place.  file_limit caps the
 * files it writes (RLIMIT_FSIZE, with SIGXFSZ ignored), so that captured
 * output fills up after that many bytes.
 */
Result run_program(const std::vector<std::string> &command,
    const std::string &input, In in, Out out, long long file_limit);

/* Runs the built ruvok once on the input, its output captured. */
Result run_ruvok(const std::string &input);

/*
 * Why strace cannot trace ruvok and inject a failure here, or "" where it
 * can: configuring may not have found it, or ptrace may be refused in a
 * container.  Tests that need it skip with this reason, and so does a row
 * whose output needs_strace.  Each such test has Traced in its name, or
 * this, and every run under strace, fails it.
 */
std::string no_strace();

/* Whether this kind of output is made by running ruvok under strace. */
bool needs_strace(Out out);

/*
 * How a run on the answers 1 and 3 ends: what tests/inches_3.tail holds,
 * which CI checks the README's run lines against as well.
 */
std::string inches_3_tail();

/*
 * Skips a test that cannot run here, saying why.  Where every test must
 * run (RUVOK_REQUIRE_ALL_TESTS, which CI turns on), the test fails
 * instead, with the same reason.
 */
#ifdef RUVOK_REQUIRE_ALL_TESTS
#define SKIP_TEST(why)                                                         \
	GTEST_FAIL() << "cannot run here, and RUVOK_REQUIRE_ALL_TESTS is on: " \
	             << (why)
#else
#define SKIP_TEST(why) GTEST_SKIP() << (why)
#endif

/*
 * The words that start the built ruvok under strace, writing to `trace`
 * the calls that parse_trace reads: write, nanosleep and clock_nanosleep,
 * with bytes in \x escapes and the time each call took.
 */
std::vector<std::string> traced_ruvok_command(const std::string &trace);

/* Runs traced_ruvok_command with standard output on a pipe. */
Result run_ruvok_traced(const std::string &input, std::string &trace);

/* One system call of a trace: a write to standard output, or a hold. */
struct Event {
	bool hold;
	std::string bytes;     /* what a write wrote */
	std::string requested; /* what a hold asked for, as strace shows it */
	double seconds;        /* how long a hold took */
};

std::vector<Event> parse_trace(const std::string &trace);

#endif
