// SPDX-License-Identifier: ISC
#include "runner.h"

#include "command.h"

#include <gtest/gtest.h>

#include "process.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

/*
 * A new temporary file named ruvok-<what>-XXXXXX, open for reading and
 * writing; its name is left in `path` for the caller to remove.
 */
int named_file(const std::string &what, std::string &path)
{
	path = temporary_name(what);
	return high(mkstemp(path.data()), "mkstemp " + path);
}

/* An unlinked temporary file, so that nothing is left behind. */
int scratch_file()
{
	std::string path;
	const int fd = named_file("test", path);
	unlink(path.c_str());
	return fd;
}

/* How long a run of ruvok, or of a stand-in, may take at the most. */
constexpr auto run_wait = std::chrono::seconds(20);

/*
 * Reads fd to its end, or until `until` has arrived, as the output of a
 * run that must not take more than run_wait.
 */
std::string read_all(int fd, const std::string &until = "")
{
	const std::optional<std::string> bytes = read_until(
	    fd,
	    [&](const std::string &s) {
		    return !until.empty() && s.find(until) != std::string::npos;
	    },
	    run_wait);
	if (!bytes)
		throw std::runtime_error(
		    "no output for " + std::to_string(run_wait.count()) + " s");
	return *bytes;
}

std::string read_file(int fd)
{
	if (lseek(fd, 0, SEEK_SET) < 0)
		fail("lseek");
	return read_all(fd);
}

int standard_input(const std::string &input, In in)
{
	if (in == In::directory)
		return high(open("/", O_RDONLY | O_DIRECTORY), "open /");
	if (in == In::closed)
		return -1;
	const int fd = scratch_file();
	write_all(fd, input);
	if (lseek(fd, 0, SEEK_SET) < 0)
		fail("lseek");
	return fd;
}

/*
 * A test that runs strace says so in its name, by which the harness's
 * guard finds every such test and runs it where strace cannot trace.
 */
void require_traced_name()
{
	const testing::TestInfo *const test =
	    testing::UnitTest::GetInstance()->current_test_info();
	if (test == nullptr)
		return;
	const std::string name =
	    std::string(test->test_suite_name()) + "." + test->name();
	if (name.find("Traced") == std::string::npos)
		ADD_FAILURE()
		    << name << " runs strace, so Traced must stand in its name";
}

/* The start of every command that runs ruvok under strace. */
std::vector<std::string> under_strace()
{
	require_traced_name();
	/* LeakSanitizer cannot run under ptrace. */
	return {"env", "ASAN_OPTIONS=detect_leaks=0", RUVOK_STRACE};
}

/*
 * How one kind of standard output is made and read back.  The runner
 * itself knows nothing of the kinds: it hands `child` to ruvok as its
 * descriptor 1, puts `command` in front of ruvok's, reads `live` while
 * ruvok runs, and reads `child` back once it has ended.
 */
struct Output {
	int child = -1;         /* ruvok's descriptor 1, or none: closed */
	bool read_back = false; /* child is a file to read when ruvok ends */
	int live = -1;          /* our end of a pipe or terminal */
	std::string until;      /* stop reading live once this has come */
	bool is_input = false;  /* the terminal is ruvok's input as well */
	std::string path;       /* a named file, removed after the run */
	std::vector<std::string> command; /* what runs ruvok */
};

/* A named file on which strace fails every `call` with `error`. */
void failing_file(Output &o, const std::string &call, const std::string &error)
{
	o.child = named_file(call, o.path);
	o.read_back = true;
	o.command = under_strace();
	o.command.insert(o.command.end(),
	    {"-o", "/dev/null", "-P", o.path, "-e", "trace=" + call, "-e",
	        "inject=" + call + ":error=" + error});
}

Output standard_output(Out out)
{
	Output o;
	switch (out) {
	case Out::captured:
		/* A file, read back from the start once ruvok has ended. */
		o.child = scratch_file();
		o.read_back = true;
		break;
	case Out::full:
		/* Every write fails with ENOSPC. */
		o.child = high(open("/dev/full", O_WRONLY), "open /dev/full");
		break;
	case Out::closed:
		/* No descriptor 1 at all: every write fails with EBADF. */
		break;
	case Out::pipe: {
		/* Read as it comes, as a script reading the output would. */
		int ends[2];
		if (pipe(ends) < 0)
			fail("pipe");
		o.live = high(ends[0], "pipe");
		o.child = high(ends[1], "pipe");
		break;
	}
	case Out::hung_up_terminal:
		/*
		 * A pseudo-terminal, also ruvok's input, whose other end is
		 * closed as soon as the choice prompt has come through it.
		 * It is not the test's controlling terminal, so the hang-up
		 * sends no signal; what came through until then is the output.
		 */
		o.live = open_terminal(o.child);
		o.until = "Choose 1 or 2:\t";
		o.is_input = true;
		break;
	case Out::close_fails:
		/*
		 * A named file whose close fails with EIO, as a file system
		 * may report a lost write only then: strace fails every close
		 * of a descriptor on that path, and traces nothing else.
		 */
		failing_file(o, "close", "EIO");
		break;
	case Out::write_refused:
		/* Every write to the file fails with EPERM, as a seal gives. */
		failing_file(o, "write", "EPERM");
		break;
	}
	return o;
}

Result run(std::vector<std::string> command, const std::string &input, In in,
    Out out, long long file_limit)
{
	const Output o = standard_output(out);
	const int in_fd =
	    o.is_input ? high(dup(o.child), "dup") : standard_input(input, in);
	/* A pipe, so that a file-size limit leaves the message whole. */
	Pipe err;

	command.insert(command.begin(), o.command.begin(), o.command.end());
	Child::Options options;
	options.in = in_fd < 0 ? Child::closed : in_fd;
	options.out = o.child < 0 ? Child::closed : o.child;
	options.err = err.write();
	options.file_limit = file_limit;
	Child child(command, options);
	/* Only the child may hold the write ends, or no end would be seen. */
	for (const int fd : {in_fd, o.read_back ? -1 : o.child})
		if (fd >= 0)
			close(fd);
	err.close_write();

	Result r;
	if (o.live >= 0) {
		r.out = read_all(o.live, o.until);
		close(o.live);
	}
	r.err = read_all(err.read());
	/* It has closed its output; now it must end, as soon. */
	const std::optional<int> status = child.wait_for(run_wait);
	if (!status)
		throw std::runtime_error(command.front() +
		    " did not end within " + std::to_string(run_wait.count()) +
		    " s of closing its output");
	r.status = *status;
	if (o.read_back) {
		r.out = read_file(o.child);
		close(o.child);
	}
	if (!o.path.empty())
		unlink(o.path.c_str());
	return r;
}

} // namespace

std::string temporary_name(const std::string &what)
{
	const char *dir = std::getenv("TMPDIR");
	return std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") +
	    "/ruvok-" + what + "-XXXXXX";
}

std::vector<std::string> ruvok_command()
{
	return RUVOK_COMMAND;
}

std::vector<std::string> emulated(const std::string &program)
{
	std::vector<std::string> words = RUVOK_EMULATOR;
	words.push_back(program);
	return words;
}

Result run_program(const std::vector<std::string> &command,
    const std::string &input, In in, Out out, long long file_limit)
{
	return run(command, input, in, out, file_limit);
}

Result run_ruvok(const std::string &input)
{
	return run(ruvok_command(), input, In::bytes, Out::captured, no_limit);
}

std::string no_strace()
{
	require_traced_name();
	static const std::string why = []() -> std::string {
		if (std::string(RUVOK_STRACE).empty())
			return "strace was not found when configuring";
		std::vector<std::string> command = under_strace();
		command.insert(command.end(),
		    {"-o", "/dev/null", "-e",
		        "inject=close:error=EIO:when=65535", "true"});
		if (run(command, "", In::closed, Out::closed, no_limit)
		        .status != 0)
			return RUVOK_STRACE " cannot trace here";
		return "";
	}();
	return why;
}

bool needs_strace(Out out)
{
	return out == Out::close_fails || out == Out::write_refused;
}

std::string inches_3_tail()
{
	return RUVOK_INCHES_3_TAIL;
}

std::vector<std::string> traced_ruvok_command(const std::string &trace)
{
	std::vector<std::string> command = under_strace();
	command.insert(command.end(),
	    {"-o", trace, "-xx", "-s", "65536", "-T", "-e",
	        "trace=write,nanosleep,clock_nanosleep"});
	const std::vector<std::string> ruvok = ruvok_command();
	command.insert(command.end(), ruvok.begin(), ruvok.end());
	return command;
}

Result run_ruvok_traced(const std::string &input, std::string &trace)
{
	std::string path;
	const int fd = named_file("trace", path);
	Result r = run(
	    traced_ruvok_command(path), input, In::bytes, Out::pipe, no_limit);
	trace = read_file(fd);
	close(fd);
	unlink(path.c_str());
	return r;
}

std::vector<Event> parse_trace(const std::string &trace)
{
	const auto unhex = [](const std::string &escaped) {
		std::string bytes;
		for (std::size_t i = 0; i + 4 <= escaped.size(); i += 4)
			bytes += static_cast<char>(
			    std::stoi(escaped.substr(i + 2, 2), nullptr, 16));
		return bytes;
	};

	std::vector<Event> events;
	std::istringstream lines(trace);
	std::string line;
	while (std::getline(lines, line)) {
		const std::size_t open = line.find('"');
		if (line.rfind("write(1, ", 0) == 0 &&
		    open != std::string::npos) {
			const std::size_t close = line.find('"', open + 1);
			events.push_back({false,
			    unhex(line.substr(open + 1, close - open - 1)), "",
			    0});
		} else if (line.find("nanosleep(") != std::string::npos) {
			const std::size_t from = line.find('{');
			const std::size_t took = line.rfind('<');
			events.push_back({true, "",
			    line.substr(from, line.find('}') - from + 1),
			    took == std::string::npos
			        ? 0
			        : std::stod(line.substr(took + 1))});
		}
	}
	return events;
}
