// SPDX-License-Identifier: ISC
#include "process.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/prctl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ios>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

/* The variable that marks the test's processes: see mark_descendants. */
constexpr const char *mark_name = "RUVOK_TEST_MARK";

constexpr auto poll_every = std::chrono::milliseconds(50);

/* In the child: put fd on target, /dev/null if there is none. */
bool place(int fd, int target, int otherwise)
{
	if (fd == Child::closed)
		return close(target) == 0 || errno == EBADF;
	return dup2(fd >= 0 ? fd : otherwise, target) >= 0;
}

/*
 * Whether /proc names a process that has not ended: a zombie has, though
 * no parent has reaped it yet.
 */
bool running_process(const std::string &pid)
{
	const std::string stat = slurp("/proc/" + pid + "/stat");
	/* pid (comm) state ...; comm may hold blanks and parentheses. */
	const std::size_t after = stat.rfind(") ");
	return after != std::string::npos && after + 2 < stat.size() &&
	    stat[after + 2] != 'Z';
}

/* Whether the process has ended, reaping it if it is a child of ours. */
bool ended(pid_t pid)
{
	int status = 0;
	if (waitpid(pid, &status, WNOHANG) == pid)
		return true;
	return !running_process(std::to_string(pid));
}

} // namespace

std::string slurp(const std::string &path)
{
	const std::ifstream in(path, std::ios::binary);
	std::ostringstream s;
	s << in.rdbuf();
	return s.str();
}

void fail(const std::string &what)
{
	throw std::system_error(errno, std::generic_category(), what);
}

int high(int fd, const std::string &what)
{
	if (fd < 0)
		fail(what);
	const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
	if (moved < 0)
		fail("fcntl F_DUPFD_CLOEXEC after " + what);
	close(fd);
	return moved;
}

Pipe::Pipe()
{
	int fds[2];
	if (pipe(fds) < 0)
		fail("pipe");
	read_ = high(fds[0], "pipe");
	write_ = high(fds[1], "pipe");
}

Pipe::~Pipe()
{
	close_read();
	close_write();
}

void Pipe::close_read()
{
	if (read_ >= 0)
		close(read_);
	read_ = -1;
}

void Pipe::close_write()
{
	if (write_ >= 0)
		close(write_);
	write_ = -1;
}

void write_all(int fd, const std::string &bytes)
{
	const char *p = bytes.data();
	std::size_t left = bytes.size();
	while (left > 0) {
		const ssize_t n = write(fd, p, left);
		if (n < 0) {
			if (errno == EINTR)
				continue;
			fail("write");
		}
		p += n;
		left -= static_cast<std::size_t>(n);
	}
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

std::optional<std::string> read_until(int fd,
    const std::function<bool(const std::string &)> &enough,
    std::chrono::milliseconds deadline)
{
	std::string bytes;
	const auto end = std::chrono::steady_clock::now() + deadline;
	while (!enough(bytes)) {
		const auto left =
		    std::chrono::duration_cast<std::chrono::milliseconds>(
		        end - std::chrono::steady_clock::now());
		pollfd p = {fd, POLLIN, 0};
		const int ready = left.count() <= 0
		    ? 0
		    : poll(&p, 1, static_cast<int>(left.count()));
		if (ready < 0 && errno == EINTR)
			continue;
		if (ready < 0)
			fail("poll");
		if (ready == 0)
			return std::nullopt;
		char buf[65536];
		const ssize_t n = read(fd, buf, sizeof buf);
		if (n < 0 && errno == EINTR)
			continue;
		if (n < 0 && errno != EIO)
			fail("read");
		if (n <= 0)
			break;
		bytes.append(buf, static_cast<std::size_t>(n));
	}
	return bytes;
}

Child::Child(const std::vector<std::string> &argv, const Options &o)
    : log_(o.log)
{
	std::vector<char *> args(argv.size() + 1, nullptr);
	std::transform(
	    argv.begin(), argv.end(), args.begin(), [](const std::string &arg) {
		    return const_cast<char *>(arg.c_str());
	    });
	/* Opened before the fork: the child may only call what is safe. */
	const int logged =
	    high(open(o.log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC,
	             0600),
	        "open " + o.log);
	const int null = high(open("/dev/null", O_RDONLY), "open /dev/null");
	pid_ = fork();
	if (pid_ < 0)
		fail("fork");
	if (pid_ > 0) {
		close(logged);
		close(null);
		return;
	}
	/* First: a change of user clears the signal asked for below. */
	if (o.uid != static_cast<uid_t>(-1) &&
	    (setgroups(0, nullptr) < 0 || setgid(o.gid) < 0 ||
	        setuid(o.uid) < 0))
		_exit(126);
	if (prctl(PR_SET_PDEATHSIG, SIGTERM) < 0 || !place(o.in, 0, null) ||
	    !place(o.out, 1, logged) || !place(o.err, 2, logged))
		_exit(126);
	if (o.keep >= 0 && fcntl(o.keep, F_SETFD, 0) < 0)
		_exit(126);
	if (o.file_limit >= 0) {
		const rlimit limit = {static_cast<rlim_t>(o.file_limit),
		    static_cast<rlim_t>(o.file_limit)};
		if (signal(SIGXFSZ, SIG_IGN) == SIG_ERR ||
		    setrlimit(RLIMIT_FSIZE, &limit) < 0)
			_exit(126);
	}
	for (const std::string &setting : o.environment)
		putenv(const_cast<char *>(setting.c_str()));
	execvp(args[0], args.data());
	_exit(127);
}

Child::~Child()
{
	stop();
}

bool Child::running()
{
	if (pid_ <= 0)
		return false;
	int status = 0;
	if (waitpid(pid_, &status, WNOHANG) == 0)
		return true;
	pid_ = -1;
	return false;
}

int Child::wait()
{
	int status = 0;
	while (waitpid(pid_, &status, 0) < 0)
		if (errno != EINTR)
			fail("waitpid");
	pid_ = -1;
	return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void Child::stop()
{
	if (!running())
		return;
	stop_process(pid_);
	pid_ = -1;
}

std::string Child::log() const
{
	return slurp(log_);
}

void stop_process(pid_t pid)
{
	if (pid <= 0 || ended(pid))
		return;
	(void)kill(pid, SIGTERM);
	if (poll_until([&] { return ended(pid); }, stop_wait))
		return;
	(void)kill(pid, SIGKILL);
	(void)poll_until([&] { return ended(pid); }, stop_wait);
}

void mark_descendants()
{
	static const std::string mark = [] {
		std::random_device random;
		return std::to_string(getpid()) + "-" +
		    std::to_string(random());
	}();
	if (setenv(mark_name, mark.c_str(), 1) < 0)
		fail(std::string("setenv ") + mark_name);
}

void stop_listed(const std::string &listing)
{
	std::istringstream lines(listing);
	std::string line;
	while (std::getline(lines, line))
		stop_process(static_cast<pid_t>(std::stol(line)));
}

std::string left_running()
{
	while (waitpid(-1, nullptr, WNOHANG) > 0) {
	}
	const char *mark = std::getenv(mark_name);
	if (mark == nullptr)
		return "";
	const std::string marked = std::string(mark_name) + "=" + mark;
	const std::string me = std::to_string(getpid());
	std::string left;
	std::error_code ignored;
	for (const auto &entry :
	    std::filesystem::directory_iterator("/proc", ignored)) {
		const std::string pid = entry.path().filename().string();
		if (pid == me || !running_process(pid))
			continue;
		std::string environment = slurp("/proc/" + pid + "/environ");
		std::replace(
		    environment.begin(), environment.end(), '\0', '\n');
		if (("\n" + environment).find("\n" + marked + "\n") ==
		    std::string::npos)
			continue;
		std::string command = slurp("/proc/" + pid + "/cmdline");
		std::replace(command.begin(), command.end(), '\0', ' ');
		left.append(pid).append(" ").append(command).append("\n");
	}
	return left;
}
