// SPDX-License-Identifier: ISC
/*
 * ruvok in the terminal emulators people use: xterm, VTE (the terminal of
 * GNOME Terminal and most Linux desktops) and kitty, each on an X server
 * of its own, and GNU screen.  Each is a driver behind the operations of
 * Terminal, on the same rows as tmux.  This program is built once for
 * each emulator, which RUVOK_EMULATOR names.
 */
#include "runner.h"
#include "terminal.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/prctl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace terminal;

#define RUVOK_STRING(x) #x
#define RUVOK_NAME(x) RUVOK_STRING(x)

namespace {

/* How long a program that is asked to stop may take before it is killed. */
constexpr auto stop_wait = std::chrono::seconds(5);

/* A pipe whose ends are closed with it. */
struct Pipe {
	int read = -1;
	int write = -1;

	Pipe()
	{
		int fds[2];
		if (pipe2(fds, O_CLOEXEC) < 0)
			fail("pipe2");
		read = fds[0];
		write = fds[1];
	}
	~Pipe()
	{
		close_read();
		close_write();
	}
	Pipe(const Pipe &) = delete;
	Pipe &operator=(const Pipe &) = delete;
	Pipe(Pipe &&) = delete;
	Pipe &operator=(Pipe &&) = delete;

	void close_read()
	{
		if (read >= 0)
			close(read);
		read = -1;
	}
	void close_write()
	{
		if (write >= 0)
			close(write);
		write = -1;
	}
};

/*
 * Bytes from fd until `enough` says they are complete, or nothing if the
 * deadline passes or the other end closes first.
 */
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
		if (left.count() <= 0 ||
		    poll(&p, 1, static_cast<int>(left.count())) == 0)
			return std::nullopt;
		char buf[65536];
		const ssize_t n = ::read(fd, buf, sizeof buf);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			return std::nullopt;
		bytes.append(buf, static_cast<std::size_t>(n));
	}
	return bytes;
}

/*
 * A program started here, with its output in a log, and stopped by its
 * process id when this ends: asked first, then killed.
 */
class Child {
      public:
	struct Options {
		std::vector<std::string> environment; /* NAME=value each */
		std::string log;
		int in = -1;   /* standard input, or /dev/null */
		int out = -1;  /* standard output, or the log */
		int keep = -1; /* a descriptor that the program inherits */
	};

	Child(const std::vector<std::string> &argv, const Options &o)
	    : log_(o.log)
	{
		std::vector<char *> args(argv.size() + 1, nullptr);
		std::transform(argv.begin(), argv.end(), args.begin(),
		    [](const std::string &arg) {
			    return const_cast<char *>(arg.c_str());
		    });
		pid_ = fork();
		if (pid_ < 0)
			fail("fork");
		if (pid_ > 0)
			return;
		/*
		 * In the child: only what is safe before exec, then _exit.  A
		 * test that is killed, by a timeout say, ends the program too.
		 */
		if (prctl(PR_SET_PDEATHSIG, SIGTERM) < 0)
			_exit(126);
		const int logged =
		    open(o.log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
		const int null = open("/dev/null", O_RDONLY);
		if (logged < 0 || null < 0 ||
		    dup2(o.in >= 0 ? o.in : null, 0) < 0 ||
		    dup2(o.out >= 0 ? o.out : logged, 1) < 0 ||
		    dup2(logged, 2) < 0)
			_exit(126);
		if (o.keep >= 0 && fcntl(o.keep, F_SETFD, 0) < 0)
			_exit(126);
		for (const std::string &setting : o.environment)
			putenv(const_cast<char *>(setting.c_str()));
		execvp(args[0], args.data());
		_exit(127);
	}

	~Child() { stop(); }

	Child(const Child &) = delete;
	Child &operator=(const Child &) = delete;
	Child(Child &&) = delete;
	Child &operator=(Child &&) = delete;

	pid_t pid() const { return pid_; }

	bool running()
	{
		if (pid_ <= 0)
			return false;
		int status = 0;
		if (waitpid(pid_, &status, WNOHANG) == 0)
			return true;
		pid_ = -1;
		return false;
	}

	void stop()
	{
		if (!running())
			return;
		(void)kill(pid_, SIGTERM);
		if (!poll_until([&] { return !running(); }, stop_wait)) {
			(void)kill(pid_, SIGKILL);
			(void)waitpid(pid_, nullptr, 0);
			pid_ = -1;
		}
	}

	/* What the program wrote to its log. */
	std::string log() const { return slurp(log_); }

      private:
	pid_t pid_ = -1;
	std::string log_;
};

/*
 * An X server of its own, Xvfb, listening on an abstract socket alone, so
 * that nothing is left in /tmp.  The display number is the one it picks
 * (-displayfd): a chroot shares the abstract sockets of its host, where a
 * fixed number could meet another server.  Xvfb may hand the number back
 * before it takes clients, and now and then not at all, so a client must
 * connect before it counts as started, and it is started again if not.
 * It must not reset when that client leaves (-noreset): the emulator,
 * coming just then, would find no server to connect to.
 */
class XServer {
      public:
	explicit XServer(const std::string &dir)
	{
		std::string why;
		for (int attempt = 0; attempt < 3; attempt++) {
			why = start(dir);
			if (why.empty())
				return;
			server_.reset();
		}
		throw std::runtime_error("Xvfb did not start: " + why);
	}

	const std::string &display() const { return display_; }

	/* A shell command line with DISPLAY set to this server. */
	std::string with_display(const std::string &command) const
	{
		return "DISPLAY=" + display_ + " " + command;
	}

      private:
	std::string start(const std::string &dir)
	{
		Pipe number;
		server_ = std::make_unique<Child>(
		    std::vector<std::string>{RUVOK_XVFB, "-displayfd",
		        std::to_string(number.write), "-screen", "0",
		        "1024x768x24", "-nolisten", "tcp", "-nolisten", "unix",
		        "-noreset"},
		    Child::Options{
		        {}, dir + "/xvfb.log", -1, -1, number.write});
		number.close_write();
		const std::optional<std::string> said = read_until(
		    number.read,
		    [](const std::string &s) {
			    return s.find('\n') != std::string::npos;
		    },
		    long_wait);
		if (!said)
			return "it gave no display number; it said:\n" +
			    server_->log();
		display_ = ":" + said->substr(0, said->find('\n'));
		const auto connects = [&] {
			int status = 0;
			shell(with_display(quote(RUVOK_XDPYINFO) + "  " +
			          ">/dev/null 2>&1"),
			    &status);
			return status == 0;
		};
		if (!poll_until(connects, long_wait))
			return "no client could connect to " + display_ +
			    "; it said:\n" + server_->log();
		return "";
	}

	std::unique_ptr<Child> server_;
	std::string display_;
};

/* A terminal in a window of an X server of its own. */
class OnX : public Terminal {
      public:
	explicit OnX(const std::string &what) : Terminal(what), x_(dir()) {}

	/* The whole X screen, with the window at its top left. */
	void snapshot(const std::string &png) const override
	{
		int status = 0;
		const std::string said =
		    shell(x_.with_display(
		              quote({"/usr/bin/python3",
		                  std::string(RUVOK_TESTS_DIR) + "/snapshot.py",
		                  png}) +
		              "2>&1"),
		        &status);
		if (status != 0)
			std::cout << "No picture of the window: " << said;
	}

      protected:
	const XServer &x() const { return x_; }

      private:
	XServer x_;
};

/*
 * xterm prints what it holds through a key bound to print-everything,
 * which writes the scroll-back, then the screen; the printer is a command
 * that moves the whole print into place at once.  Printing from inside
 * the terminal (the escape sequence for it) lost lines under jump scroll;
 * the key does not.  xterm prints tabs as blanks.  It takes synthetic key
 * events only in the window that has the focus.
 */
class Xterm : public OnX {
      public:
	Xterm() : OnX("xterm")
	{
		const std::string resources = dir() + "/resources";
		const std::string print = quote(dir() + "/print");
		std::ofstream(resources)
		    << "XTerm*printerCommand: cat >" << print << ".part && mv "
		    << print << ".part " << print << "\n"
		    << "XTerm*printAttributes: 0\n"
		    << "XTerm*saveLines: 1000\n"
		    << "XTerm*VT100.translations: #override <Key>F12: "
		       "print-everything(noAttrs,NewLine)\n";
		xterm_ = std::make_unique<Child>(
		    std::vector<std::string>{RUVOK_XTERM, "-geometry",
		        std::to_string(columns) + "x" +
		            std::to_string(rows_on_screen),
		        "-e", "/bin/sh", "-c", session(ruvok_command())},
		    Child::Options{{"DISPLAY=" + x().display(),
		                       "XENVIRONMENT=" + resources},
		        dir() + "/xterm.log"});
		const std::string search =
		    xdotool("search --onlyvisible --pid " +
		        std::to_string(xterm_->pid()));
		if (!poll_until(
		        [&] {
			        window_ = shell(search + " 2>/dev/null");
			        return !window_.empty();
		        },
		        long_wait))
			throw std::runtime_error(
			    "xterm showed no window; it said:\n" +
			    xterm_->log());
		window_.resize(window_.find('\n'));
		shell(xdotool("windowfocus --sync " + window_));
	}

	void type(const std::string &keys) const override
	{
		type_in_pieces(
		    keys,
		    [&](const std::string &text) {
			    shell(xdotool("type " + quote(text)));
		    },
		    [&](char key) {
			    shell(xdotool(
			        key == '\r' ? "key Return" : "key ctrl+d"));
		    });
	}

	std::string everything() const override
	{
		const std::string print = dir() + "/print";
		std::filesystem::remove(print);
		shell(xdotool("key F12"));
		if (!poll_until([&] { return std::filesystem::exists(print); },
		        long_wait))
			throw std::runtime_error("xterm printed nothing");
		return slurp(print);
	}

	/* Its last rows: the print ends with the whole screen. */
	std::optional<std::string> screen() const override
	{
		std::string all = everything();
		std::size_t at = all.size();
		for (int row = 0; row < rows_on_screen; row++) {
			if (at == 0)
				return all;
			at = all.rfind('\n', at - 2);
			if (at == std::string::npos)
				return all;
			at++;
		}
		return all.substr(at);
	}

	std::string about() const override
	{
		return shell(quote(RUVOK_XTERM) + " -version");
	}

      private:
	std::string xdotool(const std::string &words) const
	{
		return x().with_display(quote(RUVOK_XDOTOOL) + " " + words);
	}

	std::unique_ptr<Child> xterm_;
	std::string window_;
};

/*
 * VTE through its Python binding, in vte_terminal.py, which answers the
 * requests that this sends it down a pipe.  VTE keeps tabs as tabs.
 */
class Vte : public OnX {
      public:
	Vte() : OnX("vte")
	{
		const std::vector<std::string> argv = {"/usr/bin/python3",
		    std::string(RUVOK_TESTS_DIR) + "/vte_terminal.py",
		    std::to_string(columns), std::to_string(rows_on_screen),
		    "/bin/sh", "-c", session(ruvok_command())};
		/* No accessibility bus: there is no D-Bus to find it on. */
		vte_ = std::make_unique<Child>(argv,
		    Child::Options{
		        {"DISPLAY=" + x().display(), "NO_AT_BRIDGE=1"},
		        dir() + "/vte.log", to_.read, from_.write});
		to_.close_read();
		from_.close_write();
	}

	~Vte() override
	{
		/* It ends when its requests do. */
		to_.close_write();
		vte_->stop();
	}

	Vte(const Vte &) = delete;
	Vte &operator=(const Vte &) = delete;
	Vte(Vte &&) = delete;
	Vte &operator=(Vte &&) = delete;

	void type(const std::string &keys) const override
	{
		static const char digits[] = "0123456789abcdef";
		std::string hex;
		for (const char c : keys) {
			const auto byte = static_cast<unsigned char>(c);
			hex += digits[byte >> 4];
			hex += digits[byte & 15];
		}
		(void)ask("type " + hex);
	}

	std::string everything() const override { return ask("read"); }

	std::string about() const override { return ask("version"); }

      private:
	/* The answer: its length on a line, then the bytes. */
	std::string ask(const std::string &request) const
	{
		const std::string line = request + "\n";
		if (write(to_.write, line.data(), line.size()) !=
		    static_cast<ssize_t>(line.size()))
			throw std::runtime_error(
			    "VTE took no request; it said:\n" + vte_->log());
		const auto complete = [](const std::string &s) {
			const std::size_t eol = s.find('\n');
			return eol != std::string::npos &&
			    s.size() - eol - 1 >=
			    std::strtoul(s.c_str(), nullptr, 10);
		};
		const std::optional<std::string> said =
		    read_until(from_.read, complete, long_wait);
		if (!said)
			throw std::runtime_error("VTE did not answer \"" +
			    request + "\"; it said:\n" + vte_->log());
		return said->substr(said->find('\n') + 1);
	}

	Pipe to_;
	Pipe from_;
	std::unique_ptr<Child> vte_;
};

/*
 * kitty, on Mesa's software renderer, driven and read through its remote
 * control on a socket in the terminal's folder, where it also keeps what
 * it would otherwise keep in the user's home.  Each `kitty @` starts
 * Python, which takes a good part of a second.
 */
class Kitty : public OnX {
      public:
	Kitty() : OnX("kitty"), socket_(dir() + "/socket")
	{
		kitty_ = std::make_unique<Child>(
		    std::vector<std::string>{RUVOK_KITTY, "--config", "NONE",
		        "-o", "allow_remote_control=yes", "-o",
		        "scrollback_lines=1000", "-o",
		        "initial_window_width=" + std::to_string(columns) + "c",
		        "-o",
		        "initial_window_height=" +
		            std::to_string(rows_on_screen) + "c",
		        "--listen-on", "unix:" + socket_, "/bin/sh", "-c",
		        session(ruvok_command())},
		    Child::Options{environment(), dir() + "/kitty.log"});
		if (!poll_until(
		        [&] { return std::filesystem::exists(socket_); },
		        long_wait))
			throw std::runtime_error(
			    "kitty made no socket; it said:\n" + kitty_->log());
	}

	/* send-text reads escapes as Python does. */
	void type(const std::string &keys) const override
	{
		std::string text;
		for (const char c : keys) {
			if (c == '\r')
				text += "\\r";
			else if (c == '\4')
				text += "\\x04";
			else if (c == '\\')
				text += "\\\\";
			else
				text += c;
		}
		(void)remote("send-text " + quote(text));
	}

	std::string everything() const override
	{
		return remote("get-text --extent all");
	}

	std::optional<std::string> screen() const override
	{
		return remote("get-text --extent screen");
	}

	std::string about() const override
	{
		const std::string said = kitty("--version");
		const std::size_t second = said.find(' ', said.find(' ') + 1);
		return said.substr(0, second);
	}

      private:
	/*
	 * kitty's display, and the terminal's folder for what it would
	 * otherwise keep in the user's home.
	 */
	std::vector<std::string> environment() const
	{
		return {"DISPLAY=" + x().display(),
		    "KITTY_CONFIG_DIRECTORY=" + dir(),
		    "KITTY_CACHE_DIRECTORY=" + dir(),
		    "KITTY_RUNTIME_DIRECTORY=" + dir()};
	}

	/* kitty run from here, keeping to the terminal's folder as well. */
	std::string kitty(const std::string &words) const
	{
		return shell("env " + quote(environment()) +
		    quote(RUVOK_KITTY) + " " + words);
	}

	std::string remote(const std::string &words) const
	{
		return kitty(
		    "@ --to " + quote("unix:" + socket_) + " " + words);
	}

	std::string socket_;
	std::unique_ptr<Child> kitty_;
};

/*
 * GNU screen, in a session of its own that runs in the foreground, so
 * that it can be stopped by its process id, with its sockets in the
 * terminal's folder.  Its hardcopy holds the screen, or with -h the
 * history before it; it leaves blank rows off the end of the screen.
 */
class Screen : public Terminal {
      public:
	Screen() : Terminal("screen"), sockets_(dir() + "/sockets")
	{
		if (mkdir(sockets_.c_str(), 0700) < 0)
			fail("mkdir " + sockets_);
		screen_ = std::make_unique<Child>(
		    std::vector<std::string>{RUVOK_SCREEN, "-c", "/dev/null",
		        "-h", "1000", "-D", "-m", "-S", "ruvok", "/bin/sh",
		        "-c", session(ruvok_command())},
		    Child::Options{
		        {"SCREENDIR=" + sockets_}, dir() + "/screen.log"});
		if (!poll_until(
		        [&] { return !std::filesystem::is_empty(sockets_); },
		        long_wait))
			throw std::runtime_error(
			    "screen made no socket; it said:\n" +
			    screen_->log());
	}

	void type(const std::string &keys) const override
	{
		command("stuff " + quote(keys));
	}

	std::string everything() const override { return hardcopy("-h "); }

	std::optional<std::string> screen() const override
	{
		return hardcopy("");
	}

	bool keeps_history() const override { return true; }

	std::string about() const override
	{
		const std::string said = shell(quote(RUVOK_SCREEN) + " -v");
		return said.substr(0, said.find('\n'));
	}

      private:
	std::string command(const std::string &words) const
	{
		return shell("SCREENDIR=" + quote(sockets_) + " " +
		    quote(RUVOK_SCREEN) + " -S ruvok -X " + words);
	}

	/* screen writes the file after the command returns. */
	std::string hardcopy(const std::string &options) const
	{
		const std::string copy = dir() + "/hardcopy";
		std::filesystem::remove(copy);
		command("hardcopy " + options + quote(copy));
		std::string was;
		std::string now;
		if (!poll_until(
		        [&] {
			        was = now;
			        now = slurp(copy);
			        return !now.empty() && now == was;
		        },
		        long_wait))
			throw std::runtime_error("screen made no hardcopy");
		return now;
	}

	std::string sockets_;
	std::unique_ptr<Child> screen_;
};

/*
 * Nothing of the user's own session reaches the emulators, which inherit
 * what this leaves: each gets the display that its test started for it.
 * An inherited WAYLAND_DISPLAY made kitty choose the user's Wayland
 * display over its Xvfb, and GTK, which prefers Wayland, would open VTE
 * there.  A session bus, found through its address or else in the user's
 * XDG_RUNTIME_DIR, would reach the desktop's services, so the address
 * names a socket that Debian keeps from existing.
 */
void leave_the_users_session()
{
	for (const char *name :
	    {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"})
		(void)unsetenv(name);
	(void)setenv("GDK_BACKEND", "x11", 1);
	(void)setenv("KITTY_DISABLE_WAYLAND", "1", 1);
	(void)setenv(
	    "DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
}

std::unique_ptr<Terminal> start(const std::string &emulator)
{
	leave_the_users_session();
	if (emulator == "xterm")
		return std::make_unique<Xterm>();
	if (emulator == "vte")
		return std::make_unique<Vte>();
	if (emulator == "kitty")
		return std::make_unique<Kitty>();
	if (emulator == "screen")
		return std::make_unique<Screen>();
	throw std::invalid_argument("no such emulator: " + emulator);
}

class InEmulator : public testing::TestWithParam<Row> {};

TEST_P(InEmulator, Row)
{
	const std::unique_ptr<Terminal> t = start(RUVOK_NAME(RUVOK_EMULATOR));
	check(*t, GetParam());
}

INSTANTIATE_TEST_SUITE_P(RUVOK_EMULATOR, InEmulator, testing::ValuesIn(rows),
    [](const testing::TestParamInfo<Row> &param) {
	    return row_name(param.param);
    });

} // namespace
