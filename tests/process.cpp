// SPDX-License-Identifier: ISC
#include "process.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/prctl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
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
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

/* The variable that marks the test's processes: see mark_descendants. */
constexpr const char *mark_name = "RUVOK_TEST_MARK";

/* NAME=value of the mark, once mark_descendants has made it. */
std::string &mark()
{
	static std::string setting;
	return setting;
}

constexpr auto poll_every = std::chrono::milliseconds(50);

/* In the child: put fd on target, /dev/null if there is none. */
bool place(int fd, int target, int otherwise)
{
	if (fd == Child::closed)
		return close(target) == 0 || errno == EBADF;
	return dup2(fd >= 0 ? fd : otherwise, target) >= 0;
}

/*
 * The fields of /proc/PID/stat that follow the command, from the state on,
 * or "" where there is no such process.
 */
std::string stat_fields(const std::string &pid)
{
	const std::string stat = slurp("/proc/" + pid + "/stat");
	/* pid (comm) state ...; comm may hold blanks and parentheses. */
	const std::size_t after = stat.rfind(") ");
	return after == std::string::npos ? "" : stat.substr(after + 2);
}

/*
 * Whether /proc names a process that has not ended: a zombie has, though
 * no parent has reaped it yet.
 */
bool running_process(const std::string &pid)
{
	const std::string fields = stat_fields(pid);
	return !fields.empty() && fields[0] != 'Z';
}

/*
 * Whether a process of the group has not ended.  A zombie is no member
 * that counts: where nothing reaps orphans, one would stay for good.
 */
bool group_running(pid_t group)
{
	if (kill(-group, 0) < 0 && errno == ESRCH)
		return false;
	const auto in_it = [&](const std::filesystem::directory_entry &entry) {
		std::istringstream fields(
		    stat_fields(entry.path().filename().string()));
		char state = 0;
		long parent = 0;
		long in_group = 0;
		return fields >> state >> parent >> in_group && state != 'Z' &&
		    in_group == group;
	};
	std::error_code ignored;
	const std::filesystem::directory_iterator processes("/proc", ignored);
	return std::any_of(begin(processes), end(processes), in_it);
}

/*
 * Asks a process, or a process group (-its id), to stop, then kills it,
 * until gone() holds, waiting stop_wait after each.
 */
void stop_until(pid_t target, const std::function<bool()> &gone)
{
	if (gone())
		return;
	(void)kill(target, SIGTERM);
	if (poll_until(gone, stop_wait))
		return;
	(void)kill(target, SIGKILL);
	(void)poll_until(gone, stop_wait);
}

/* The exit status of a wait status, or 128 plus the signal. */
int exit_status(int status)
{
	return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

/* The words of a command, as a person would read them. */
std::string shown(const std::vector<std::string> &argv)
{
	std::string line;
	for (const std::string &word : argv)
		line += (line.empty() ? "" : " ") + word;
	return line;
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

int open_terminal(int &side, int rows, int columns)
{
	const int ours = high(posix_openpt(O_RDWR | O_NOCTTY), "posix_openpt");
	try {
		if (grantpt(ours) < 0 || unlockpt(ours) < 0)
			fail("grantpt");
		if (rows > 0) {
			const winsize size = {static_cast<unsigned short>(rows),
			    static_cast<unsigned short>(columns), 0, 0};
			/* glibc defines it in a header of each machine's own.
			 */
			// NOLINTNEXTLINE(misc-include-cleaner)
			if (ioctl(ours, TIOCSWINSZ, &size) < 0)
				fail("ioctl TIOCSWINSZ");
		}
		const char *name = ptsname(ours);
		if (name == nullptr)
			fail("ptsname");
		side = high(
		    open(name, O_RDWR | O_NOCTTY), "open " + std::string(name));
	} catch (...) {
		close(ours);
		throw;
	}
	return ours;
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

Environment clean_environment(const std::string &folder)
{
	const char *path = std::getenv("PATH");
	Environment environment = {{std::string("PATH=") +
	        (path != nullptr && *path != '\0'
	                ? path
	                : "/usr/local/bin:/usr/bin:/bin"),
	    "LANG=C.UTF-8",
	    /*
	     * A session bus, found through its address or else in the
	     * runtime folder, would reach a desktop's services: Debian keeps
	     * this path from existing.
	     */
	    "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus"}};
	if (folder.empty())
		return environment;
	const std::string home = folder + "/home";
	const std::vector<std::pair<std::string, std::string>> folders = {
	    {"HOME", home}, {"XDG_CONFIG_HOME", home + "/.config"},
	    {"XDG_DATA_HOME", home + "/.local/share"},
	    {"XDG_CACHE_HOME", home + "/.cache"}, {"TMPDIR", folder + "/tmp"}};
	for (const auto &[name, made] : folders) {
		std::filesystem::create_directories(made);
		std::string setting = name;
		setting.append("=").append(made);
		environment.settings.push_back(setting);
	}
	/* Only its owner may use a runtime folder. */
	const std::string runtime = folder + "/runtime";
	if (mkdir(runtime.c_str(), 0700) < 0 && errno != EEXIST)
		fail("mkdir " + runtime);
	environment.settings.push_back("XDG_RUNTIME_DIR=" + runtime);
	return environment;
}

Environment Environment::with(const std::vector<std::string> &more) const
{
	Environment changed = *this;
	for (const std::string &setting : more) {
		const std::size_t equals = setting.find('=');
		if (equals == std::string::npos || equals == 0)
			throw std::invalid_argument(
			    "no NAME=value setting: " + setting);
		const std::string name = setting.substr(0, equals + 1);
		const auto same = [&](const std::string &s) {
			return s.rfind(name, 0) == 0;
		};
		std::vector<std::string> &all = changed.settings;
		all.erase(
		    std::remove_if(all.begin(), all.end(), same), all.end());
		all.push_back(setting);
	}
	return changed;
}

Child::Child(const std::vector<std::string> &argv, const Options &o)
    : log_(o.log)
{
	/* Made before the fork: the child may only call what is safe. */
	std::vector<char *> args(argv.size() + 1, nullptr);
	std::transform(
	    argv.begin(), argv.end(), args.begin(), [](const std::string &arg) {
		    return const_cast<char *>(arg.c_str());
	    });
	std::vector<std::string> environment = o.environment.settings;
	if (!mark().empty())
		environment = o.environment.with({mark()}).settings;
	std::vector<char *> settings(environment.size() + 1, nullptr);
	std::transform(environment.begin(), environment.end(), settings.begin(),
	    [](const std::string &setting) {
		    return const_cast<char *>(setting.c_str());
	    });
	const int logged =
	    high(open(o.log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC,
	             0600),
	        "open " + o.log);
	const int null = high(open("/dev/null", O_RDONLY), "open /dev/null");
	pid_ = fork();
	if (pid_ < 0) {
		close(logged);
		close(null);
		fail("fork");
	}
	if (pid_ > 0) {
		/* Either side may get there first. */
		(void)setpgid(pid_, pid_);
		group_ = pid_;
		close(logged);
		close(null);
		return;
	}
	if (setpgid(0, 0) < 0)
		_exit(126);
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
	execvpe(args[0], args.data(), settings.data());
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
	return exit_status(status);
}

std::optional<int> Child::wait_for(std::chrono::milliseconds deadline)
{
	const auto end = std::chrono::steady_clock::now() + deadline;
	/* Most helpers end within milliseconds: look often at first. */
	auto pause = std::chrono::milliseconds(1);
	for (;;) {
		int status = 0;
		const pid_t got = waitpid(pid_, &status, WNOHANG);
		if (got == pid_) {
			pid_ = -1;
			return exit_status(status);
		}
		if (got < 0 && errno != EINTR)
			fail("waitpid");
		if (std::chrono::steady_clock::now() > end)
			return std::nullopt;
		std::this_thread::sleep_for(pause);
		pause = std::min(pause * 2, poll_every);
	}
}

void Child::stop()
{
	if (group_ <= 0)
		return;
	stop_until(-group_, [&] {
		(void)running();
		return pid_ <= 0 && !group_running(group_);
	});
	group_ = -1;
}

std::string Child::log() const
{
	return slurp(log_);
}

Ran run_helper(const std::vector<std::string> &argv,
    const Environment &environment, const std::string &folder,
    std::chrono::milliseconds deadline)
{
	const std::string out = folder + "/helper.out";
	const std::string err = folder + "/helper.err";
	Child::Options options;
	options.environment = environment;
	options.out = high(
	    open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600),
	    "open " + out);
	options.err = high(
	    open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600),
	    "open " + err);
	std::unique_ptr<Child> helper;
	try {
		helper = std::make_unique<Child>(argv, options);
	} catch (...) {
		close(options.out);
		close(options.err);
		throw;
	}
	close(options.out);
	close(options.err);
	const std::optional<int> status = helper->wait_for(deadline);
	/* What is left of its process group goes with it. */
	helper.reset();
	Ran r = {status.value_or(-1), slurp(out), slurp(err)};
	std::string ending;
	if (!status)
		ending = "(stopped at its deadline)\n";
	else if (*status != 0)
		ending = "(exit status " + std::to_string(*status) + ")\n";
	std::ofstream(folder + "/helpers.log", std::ios::app)
	    << "$ " << shown(argv) << "\n"
	    << r.err << ending;
	if (!status)
		throw Stopped(argv.front() + " did not end within " +
		    std::to_string(
		        std::chrono::duration_cast<std::chrono::seconds>(
		            deadline)
		            .count()) +
		    " s, and was stopped: " + shown(argv) + "\nit wrote:\n" +
		    r.out + r.err);
	return r;
}

void stop_process(pid_t pid)
{
	if (pid > 0)
		stop_until(pid, [&] { return ended(pid); });
}

void mark_descendants()
{
	if (!mark().empty())
		return;
	/* A test program started by another keeps the mark it was given. */
	const char *given = std::getenv(mark_name);
	if (given != nullptr && *given != '\0') {
		mark() = std::string(mark_name) + "=" + given;
		return;
	}
	std::random_device random;
	mark() = std::string(mark_name) + "=" + std::to_string(getpid()) + "-" +
	    std::to_string(random());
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
	if (mark().empty())
		return "";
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
		if (("\n" + environment).find("\n" + mark() + "\n") ==
		    std::string::npos)
			continue;
		std::string command = slurp("/proc/" + pid + "/cmdline");
		std::replace(command.begin(), command.end(), '\0', ' ');
		left.append(pid).append(" ").append(command).append("\n");
	}
	return left;
}
