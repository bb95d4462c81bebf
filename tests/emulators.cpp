// SPDX-License-Identifier: ISC
/*
 * The drivers of the terminal emulators people use: xterm, rxvt-unicode,
 * VTE (the terminal of GNOME Terminal and most Linux desktops), kitty and
 * Konsole, each on an X server of its own; foot on a headless sway of its
 * own; GNU screen; and xterm.js (the terminal of VS Code) in Node, on a
 * pseudo-terminal of the test's own.  Each is a driver behind the
 * operations of Terminal, on the same rows as tmux.
 */
#include "pane.h"
#include "process.h"
#include "runner.h"
#include "terminal.h"
#include "terminals.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace terminal {

namespace {

Child::Options logged(
    const std::vector<std::string> &environment, const std::string &log)
{
	Child::Options options;
	options.environment = environment;
	options.log = log;
	return options;
}

/* "" while the emulator runs, or what it wrote once it has ended. */
std::string gone(Child &emulator)
{
	if (emulator.running())
		return "";
	const std::string log = emulator.log();
	return log.empty() ? "(nothing)\n" : log;
}

/*
 * What an emulator writes to the file once asked by `ask`, a key pressed
 * say.  It writes on its own time, into the place of a file that this
 * removes first, so the file is whole once it is there.
 */
std::string written_after(
    const std::function<void()> &ask, const std::string &file)
{
	std::filesystem::remove(file);
	ask();
	if (!poll_until(
	        [&] { return std::filesystem::exists(file); }, long_wait))
		throw std::runtime_error("nothing was written to " + file);
	return slurp(file);
}

/* The last `count` rows of a reading that ends with the screen. */
std::string last_rows(const std::string &text, int count)
{
	std::size_t at = text.size();
	for (int row = 0; row < count; row++) {
		if (at < 2)
			return text;
		at = text.rfind('\n', at - 2);
		if (at == std::string::npos)
			return text;
		at++;
	}
	return text.substr(at);
}

/*
 * An X server of its own, Xvfb, listening on an abstract socket alone, so
 * that nothing is left in /tmp.  The display number is the one it picks
 * (-displayfd): a chroot shares the abstract sockets of its host, where a
 * fixed number could meet another server.  Xvfb may hand the number back
 * before it takes clients, and now and then not at all, so a client must
 * connect before it counts as started, and it is started again if not,
 * all within the test's time.
 * It must not reset when that client leaves (-noreset): the emulator,
 * coming just then, would find no server to connect to.
 */
class XServer {
      public:
	explicit XServer(const std::string &dir)
	{
		std::string why;
		for (int attempt = 0; attempt < attempts; attempt++) {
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
	/* Three tries of 16 s at most, within the test's 120 s. */
	static constexpr int attempts = 3;
	static constexpr auto start_wait = std::chrono::seconds(8);

	std::string start(const std::string &dir)
	{
		Pipe number;
		Child::Options options;
		options.log = dir + "/xvfb.log";
		options.keep = number.write();
		server_ = std::make_unique<Child>(
		    std::vector<std::string>{RUVOK_XVFB, "-displayfd",
		        std::to_string(number.write()), "-screen", "0",
		        "1024x768x24", "-nolisten", "tcp", "-nolisten", "unix",
		        "-noreset"},
		    options);
		number.close_write();
		const auto line = [](const std::string &s) {
			return s.find('\n') != std::string::npos;
		};
		const std::optional<std::string> said =
		    read_until(number.read(), line, start_wait);
		if (!said || !line(*said))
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
		if (!poll_until(connects, start_wait))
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

	/*
	 * Types as a person would, with xdotool, into the window that has
	 * the focus: xterm and rxvt-unicode take synthetic key events in no
	 * other.  Enter and Control-D go by name.
	 */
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

	std::string xdotool(const std::string &words) const
	{
		return x_.with_display(quote(RUVOK_XDOTOOL) + " " + words);
	}

	/* Finds the emulator's window by its process id and focuses it. */
	void focus(const Child &emulator, const std::string &name) const
	{
		std::string window;
		const std::string search =
		    xdotool("search --onlyvisible --pid " +
		        std::to_string(emulator.pid()));
		if (!poll_until(
		        [&] {
			        window = shell(search + " 2>/dev/null");
			        return !window.empty();
		        },
		        long_wait))
			throw std::runtime_error(name +
			    " showed no window; it said:\n" + emulator.log());
		window.resize(window.find('\n'));
		shell(xdotool("windowfocus --sync " + window));
	}

	/*
	 * Presses a key that makes the emulator write all it holds to the
	 * file "read" in its folder, which its writer moves into place once
	 * whole.
	 */
	std::string read_by_key(const std::string &key) const
	{
		return written_after(
		    [&] { shell(xdotool("key " + key)); }, dir() + "/read");
	}

      private:
	XServer x_;
};

/*
 * xterm prints what it holds through a key bound to print-everything,
 * which writes the scroll-back, then the whole screen; the printer is a
 * command that moves the print into place at once.  Printing from inside
 * the terminal (the escape sequence for it) lost lines under jump scroll;
 * the key does not.  xterm prints tabs as blanks.
 */
class Xterm : public OnX {
      public:
	Xterm() : OnX("xterm")
	{
		const std::string resources = dir() + "/resources";
		const std::string print = quote(dir() + "/read");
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
		    logged({"DISPLAY=" + x().display(),
		               "XENVIRONMENT=" + resources},
		        dir() + "/xterm.log"));
		focus(*xterm_, "xterm");
	}

	std::string whole() const override { return read_by_key("F12"); }

	std::string screen() const override
	{
		return last_rows(whole(), rows_on_screen);
	}

	std::string ended() const override { return gone(*xterm_); }

	std::string about() const override
	{
		return shell(quote(RUVOK_XTERM) + " -version");
	}

      private:
	std::unique_ptr<Child> xterm_;
};

/*
 * rxvt-unicode writes what it holds through a perl extension of the
 * tests', urxvt_read, whose command a key is bound to.  It writes every
 * row of the scroll-back and the screen, the screen last, with tabs laid
 * out as blanks.
 */
class Urxvt : public OnX {
      public:
	Urxvt() : OnX("urxvt")
	{
		const std::string read = dir() + "/read";
		urxvt_ = std::make_unique<Child>(
		    std::vector<std::string>{RUVOK_URXVT, "-geometry",
		        std::to_string(columns) + "x" +
		            std::to_string(rows_on_screen),
		        "-sl", "1000", "-perl-lib", RUVOK_TESTS_DIR, "-pe",
		        "urxvt_read", "-xrm", "URxvt.urxvt_read.file: " + read,
		        "-xrm", "URxvt.keysym.C-F12: perl:urxvt_read:read",
		        "-e", "/bin/sh", "-c", session(ruvok_command())},
		    logged({"DISPLAY=" + x().display()}, dir() + "/urxvt.log"));
		focus(*urxvt_, "rxvt-unicode");
	}

	std::string whole() const override { return read_by_key("ctrl+F12"); }

	std::string screen() const override
	{
		return last_rows(whole(), rows_on_screen);
	}

	/* It ignores the erase of the scroll-back, and the run's clears
	 * push nothing into it. */
	History history() const override { return History::run_erased; }

	std::string ended() const override { return gone(*urxvt_); }

	std::string about() const override
	{
		const std::string said =
		    shell(quote(RUVOK_URXVT) + " -help 2>&1");
		return said.substr(0, said.find(" - "));
	}

      private:
	std::unique_ptr<Child> urxvt_;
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
		Child::Options options;
		options.environment = {
		    "DISPLAY=" + x().display(), "NO_AT_BRIDGE=1"};
		options.log = dir() + "/vte.log";
		options.in = to_.read();
		options.out = from_.write();
		vte_ = std::make_unique<Child>(argv, options);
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

	std::string whole() const override { return ask("whole"); }

	std::string screen() const override { return ask("screen"); }

	std::string ended() const override { return gone(*vte_); }

	std::string about() const override { return ask("version"); }

      private:
	/* The answer: its length on a line, then the bytes. */
	std::string ask(const std::string &request) const
	{
		const std::string line = request + "\n";
		if (write(to_.write(), line.data(), line.size()) !=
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
		    read_until(from_.read(), complete, long_wait);
		if (!said || !complete(*said))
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
		    logged(environment(), dir() + "/kitty.log"));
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

	std::string whole() const override
	{
		return remote("get-text --extent all");
	}

	std::string screen() const override
	{
		return remote("get-text --extent screen");
	}

	std::string ended() const override { return gone(*kitty_); }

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
		    logged({"SCREENDIR=" + sockets_}, dir() + "/screen.log"));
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

	std::string whole() const override { return hardcopy("-h "); }

	std::string screen() const override { return hardcopy(""); }

	std::string ended() const override { return gone(*screen_); }

	History history() const override { return History::whole_run; }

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
 * xterm.js, headless in Node: ruvok's session runs on a pseudo-terminal of
 * the test's own, whose bytes xtermjs_read.js lays out as xterm.js does,
 * afresh at each reading.  It erases its scroll-back when asked.
 */
class Xtermjs : public Terminal {
      public:
	Xtermjs() : Terminal("xtermjs")
	{
		terminal_ =
		    high(posix_openpt(O_RDWR | O_NOCTTY), "posix_openpt");
		if (grantpt(terminal_) < 0 || unlockpt(terminal_) < 0)
			fail("grantpt");
		const winsize size = {
		    static_cast<unsigned short>(rows_on_screen),
		    static_cast<unsigned short>(columns), 0, 0};
		/* glibc defines it in a header of each machine's own. */
		// NOLINTNEXTLINE(misc-include-cleaner)
		if (ioctl(terminal_, TIOCSWINSZ, &size) < 0)
			fail("ioctl TIOCSWINSZ");
		const char *name = ptsname(terminal_);
		if (name == nullptr)
			fail("ptsname");
		const int side = high(
		    open(name, O_RDWR | O_NOCTTY), "open " + std::string(name));
		Child::Options options;
		options.in = options.out = options.err = side;
		shell_ =
		    std::make_unique<Child>(std::vector<std::string>{"/bin/sh",
		                                "-c", session(ruvok_command())},
		        options);
		close(side);
	}

	~Xtermjs() override
	{
		shell_->stop();
		close(terminal_);
	}

	Xtermjs(const Xtermjs &) = delete;
	Xtermjs &operator=(const Xtermjs &) = delete;
	Xtermjs(Xtermjs &&) = delete;
	Xtermjs &operator=(Xtermjs &&) = delete;

	void type(const std::string &keys) const override
	{
		write_all(terminal_, keys);
	}

	std::string whole() const override
	{
		const Laid &l = laid_out();
		std::string text;
		for (const std::string &row : l.rows)
			text += row + "\n";
		return text;
	}

	std::string screen() const override
	{
		const Laid &l = laid_out();
		std::string text;
		const std::size_t end = std::min(l.rows.size(),
		    l.top + static_cast<std::size_t>(rows_on_screen));
		for (std::size_t row = l.top; row < end; row++)
			text += l.rows[row] + "\n";
		return text;
	}

	std::string ended() const override
	{
		return shell_->running() ? "" : "its shell ended\n";
	}

	std::string about() const override
	{
		return "xterm.js " + node({"--version"}, "");
	}

      private:
	/* Every row of the buffer, and where the screen starts in them. */
	struct Laid {
		std::size_t top = 0;
		std::vector<std::string> rows;
	};

	static std::string node(
	    const std::vector<std::string> &words, const std::string &bytes)
	{
		std::vector<std::string> command = {RUVOK_NODE,
		    std::string(RUVOK_TESTS_DIR) + "/xtermjs/xtermjs_read.js"};
		command.insert(command.end(), words.begin(), words.end());
		const Result r = run_program(
		    command, bytes, In::bytes, Out::captured, no_limit);
		if (r.status != 0)
			throw std::runtime_error(
			    "xtermjs_read.js failed: " + r.err);
		return r.out;
	}

	const Laid &laid_out() const
	{
		/* What came since the last reading, all of it. */
		std::string came;
		pollfd ready = {terminal_, POLLIN, 0};
		char buf[65536];
		while (
		    poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0) {
			const ssize_t n = read(terminal_, buf, sizeof buf);
			if (n <= 0)
				break;
			came.append(buf, static_cast<std::size_t>(n));
		}
		if (came.empty() && !laid_.rows.empty())
			return laid_;
		bytes_ += came;
		const std::string out = node(
		    {std::to_string(columns), std::to_string(rows_on_screen)},
		    bytes_);
		laid_ = Laid{};
		std::size_t from = out.find('\n');
		laid_.top = std::strtoul(out.c_str(), nullptr, 10);
		while (from != std::string::npos && from + 1 < out.size()) {
			const std::size_t end = out.find('\n', from + 1);
			laid_.rows.push_back(
			    out.substr(from + 1, end - from - 1));
			from = end;
		}
		return laid_;
	}

	int terminal_ = -1;
	std::unique_ptr<Child> shell_;
	mutable std::string bytes_;
	mutable Laid laid_;
};

/*
 * Konsole, the terminal of KDE Plasma, with a HOME, configuration and
 * runtime folder in the terminal's folder.  No call of its D-Bus
 * interface reads the text back before Konsole 24.05, and a session bus
 * would be one more thing to start, so it is read as a person copies it:
 * its action Select All, bound to a key by a kxmlgui file of the tests',
 * puts the scroll-back and the whole screen into the X primary selection,
 * which xclip reads.  Tabs come back as blanks.
 */
class Konsole : public OnX {
      public:
	Konsole() : OnX("konsole")
	{
		const std::filesystem::path home = dir() + "/home";
		std::filesystem::create_directories(home / ".config");
		std::filesystem::create_directories(
		    home / ".local/share/kxmlgui5/konsole");
		/* A window size kept from an earlier run would win. */
		std::ofstream(home / ".config/konsolerc")
		    << "[KonsoleWindow]\nRememberWindowSize=false\n";
		/*
		 * Select All has no key of its own.  A version above the
		 * installed file's makes kxmlgui take this one.
		 */
		std::ofstream(
		    home / ".local/share/kxmlgui5/konsole/sessionui.rc")
		    << "<!DOCTYPE gui>\n<gui name=\"session\" "
		       "version=\"999\">\n"
		       "<ActionProperties scheme=\"Default\">\n"
		       "<Action name=\"select-all\" "
		       "shortcut=\"Ctrl+Shift+F9\"/>\n"
		       "</ActionProperties>\n</gui>\n";
		const std::string runtime = dir() + "/runtime";
		if (mkdir(runtime.c_str(), 0700) < 0)
			fail("mkdir " + runtime);
		environment_ = {"DISPLAY=" + x().display(),
		    "HOME=" + home.string(),
		    "XDG_CONFIG_HOME=" + (home / ".config").string(),
		    "XDG_DATA_HOME=" + (home / ".local/share").string(),
		    "XDG_CACHE_HOME=" + (home / ".cache").string(),
		    "XDG_RUNTIME_DIR=" + runtime};
		konsole_ = std::make_unique<Child>(
		    std::vector<std::string>{RUVOK_KONSOLE, "--separate",
		        "--nofork", "--hide-menubar", "--hide-tabbar", "-p",
		        "TerminalColumns=" + std::to_string(columns), "-p",
		        "TerminalRows=" + std::to_string(rows_on_screen), "-e",
		        "/bin/sh", "-c", session(ruvok_command())},
		    logged(environment_, dir() + "/konsole.log"));
		focus(*konsole_, "Konsole");
	}

	std::string whole() const override
	{
		shell(xdotool("key ctrl+shift+F9"));
		std::string all = shell(x().with_display(
		    quote(RUVOK_XCLIP) + " -o -selection primary 2>/dev/null"));
		/* The selection ends its last row twice. */
		if (all.size() >= 2 &&
		    all.compare(all.size() - 2, 2, "\n\n") == 0)
			all.pop_back();
		return all;
	}

	std::string screen() const override
	{
		return last_rows(whole(), rows_on_screen);
	}

	std::string ended() const override { return gone(*konsole_); }

	std::string about() const override
	{
		/* Even this writes its configuration. */
		const std::string said = shell("env " + quote(environment_) +
		    quote(RUVOK_KONSOLE) + " --version 2>/dev/null");
		return said.substr(0, said.find('\n'));
	}

      private:
	std::vector<std::string> environment_;
	std::unique_ptr<Child> konsole_;
};

/*
 * foot, the usual terminal of Wayland compositors, on a sway of its own
 * that runs headless, with no X server.  sway refuses to run as root, so
 * when the tests do, it runs as nobody, in a runtime folder of nobody's.
 * foot hands its text to a command only through a key bound to it: the
 * scroll-back and the screen, or the screen alone, each into a file that
 * the command moves into place once whole.  It keeps tabs as tabs and
 * leaves off the blank rows at the end.  wtype types: it loses the first
 * key of a call that does not wait first.
 */
class Foot : public Terminal {
      public:
	Foot() : Terminal("foot"), runtime_(dir() + "/runtime")
	{
		if (mkdir(runtime_.c_str(), 0700) < 0)
			fail("mkdir " + runtime_);
		const std::string config = dir() + "/sway.config";
		/* A window of its own size, which tiling would change. */
		std::ofstream(config)
		    << "xwayland disable\nfor_window [app_id=\"foot\"] "
		       "floating enable\n";
		Child::Options sway = logged(
		    {"HOME=" + runtime_, "XDG_RUNTIME_DIR=" + runtime_,
		        "WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1",
		        "WLR_RENDERER=pixman"},
		    dir() + "/sway.log");
		if (geteuid() == 0)
			run_as_nobody(sway, config);
		sway_ = std::make_unique<Child>(
		    std::vector<std::string>{RUVOK_SWAY, "-c", config}, sway);
		std::string display;
		if (!poll_until(
		        [&] {
			        display = wayland_display();
			        return !display.empty() ||
			            !gone(*sway_).empty();
		        },
		        long_wait) ||
		    display.empty())
			throw std::runtime_error(
			    "sway made no display; it said:\n" + sway_->log());
		environment_ = {"XDG_RUNTIME_DIR=" + runtime_,
		    "WAYLAND_DISPLAY=" + display};
		const std::ofstream no_settings(dir() + "/foot.ini");
		std::vector<std::string> environment = environment_;
		/* Under C, foot writes a warning into the terminal itself. */
		environment.emplace_back("LANG=C.UTF-8");
		environment.push_back("HOME=" + dir());
		environment.push_back("XDG_CONFIG_HOME=" + dir());
		foot_ = std::make_unique<Child>(
		    std::vector<std::string>{RUVOK_FOOT, "-c",
		        dir() + "/foot.ini",
		        "--window-size-chars=" + std::to_string(columns) + "x" +
		            std::to_string(rows_on_screen),
		        "-o", binding(whole_), "-o", binding(screen_),
		        "/bin/sh", "-c", session(ruvok_command())},
		    logged(environment, dir() + "/foot.log"));
	}

	~Foot() override
	{
		foot_->stop();
		sway_->stop();
	}

	Foot(const Foot &) = delete;
	Foot &operator=(const Foot &) = delete;
	Foot(Foot &&) = delete;
	Foot &operator=(Foot &&) = delete;

	void type(const std::string &keys) const override
	{
		type_in_pieces(
		    keys, [&](const std::string &text) { wtype(quote(text)); },
		    [&](char key) {
			    wtype(key == '\r' ? "-k Return"
			                      : "-M ctrl -k d -m ctrl");
		    });
	}

	std::string whole() const override { return piped(whole_); }

	std::string screen() const override { return piped(screen_); }

	std::string ended() const override
	{
		const std::string foot = gone(*foot_);
		return foot.empty() ? gone(*sway_) : foot;
	}

	std::string about() const override
	{
		const std::string said =
		    shell(quote(RUVOK_FOOT) + " --version");
		const std::size_t version = said.find(": ") + 2;
		return "foot " +
		    said.substr(version, said.find(' ', version) - version);
	}

      private:
	/* sway as nobody, which must reach its folders and its config. */
	void run_as_nobody(
	    Child::Options &sway, const std::string &config) const
	{
		passwd entry{};
		passwd *nobody = nullptr;
		std::vector<char> buf(16384);
		if (getpwnam_r("nobody", &entry, buf.data(), buf.size(),
		        &nobody) != 0 ||
		    nobody == nullptr)
			fail("getpwnam_r nobody");
		sway.uid = nobody->pw_uid;
		sway.gid = nobody->pw_gid;
		if (chmod(dir().c_str(), 0711) < 0 ||
		    chmod(config.c_str(), 0644) < 0 ||
		    chown(runtime_.c_str(), nobody->pw_uid, nobody->pw_gid) < 0)
			fail("chown " + runtime_);
	}

	/* The socket that sway made in the runtime folder, by its name. */
	std::string wayland_display() const
	{
		std::error_code ignored;
		for (const auto &entry :
		    std::filesystem::directory_iterator(runtime_, ignored)) {
			std::string name = entry.path().filename();
			if (name.rfind("wayland-", 0) == 0 &&
			    entry.is_socket(ignored))
				return name;
		}
		return "";
	}

	/* One way out for foot's text: its action, file and key. */
	struct Reading {
		const char *action;
		const char *file;
		const char *key;
	};
	static constexpr Reading whole_ = {"pipe-scrollback", "whole", "F12"};
	static constexpr Reading screen_ = {"pipe-visible", "screen", "F11"};

	/* A key binding that pipes foot's text to the reading's file. */
	std::string binding(const Reading &r) const
	{
		const std::string file = quote(dir() + "/" + r.file);
		return std::string("key-bindings.") + r.action +
		    "=[sh -c \"cat >" + file + ".part && mv " + file +
		    ".part " + file + "\"] Control+Shift+" + r.key;
	}

	void wtype(const std::string &words) const
	{
		shell("env " + quote(environment_) + quote(RUVOK_WTYPE) +
		    " -s 100 " + words);
	}

	std::string piped(const Reading &r) const
	{
		return written_after(
		    [&] {
			    wtype(std::string("-M ctrl -M shift -k ") + r.key +
			        " -m shift -m ctrl");
		    },
		    dir() + "/" + r.file);
	}

	std::string runtime_;
	std::vector<std::string> environment_;
	std::unique_ptr<Child> sway_;
	std::unique_ptr<Child> foot_;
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

std::unique_ptr<Terminal> start_emulator(const std::string &driver)
{
	if (driver == "tmux")
		return std::make_unique<Pane>();
	if (driver == "xterm")
		return std::make_unique<Xterm>();
	if (driver == "urxvt")
		return std::make_unique<Urxvt>();
	if (driver == "vte")
		return std::make_unique<Vte>();
	if (driver == "kitty")
		return std::make_unique<Kitty>();
	if (driver == "screen")
		return std::make_unique<Screen>();
	if (driver == "xtermjs")
		return std::make_unique<Xtermjs>();
	if (driver == "konsole")
		return std::make_unique<Konsole>();
	if (driver == "foot")
		return std::make_unique<Foot>();
	throw std::invalid_argument("no such terminal: " + driver);
}

} // namespace

const std::vector<std::string> drivers = RUVOK_DRIVERS;

std::string missing_for(const std::string &driver)
{
	static const std::map<std::string, std::string> missing = RUVOK_MISSING;
	const auto found = missing.find(driver);
	return found == missing.end() ? driver +
	        " is not among the terminals this build was "
	        "configured for (RUVOK_TERMINALS)"
	                              : found->second;
}

std::unique_ptr<Terminal> start(const std::string &driver)
{
	leave_the_users_session();
	mark_descendants();
	return start_emulator(driver);
}

} // namespace terminal
