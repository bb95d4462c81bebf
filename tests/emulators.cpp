// SPDX-License-Identifier: ISC
/*
 * The drivers of the terminal emulators people use: xterm, rxvt-unicode,
 * VTE (the terminal of GNOME Terminal and most Linux desktops), kitty and
 * Konsole, each on an X server of its own; foot on a headless sway of its
 * own; GNU screen; and xterm.js (the terminal of VS Code) in Node, on a
 * pseudo-terminal of the test's own.  Each is a driver behind the
 * operations of Terminal, on the same rows as tmux; the table of
 * terminals (tests/terminals.cmake) names each driver's class.
 */
/* The table's drivers, tmux's among them, are named in RUVOK_EACH_TERMINAL. */
#include "pane.h" // NOLINT(misc-include-cleaner)
#include "process.h"
#include "runner.h"
#include "terminal.h"
#include "terminals.h"

#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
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

Child::Options logged(const Environment &environment, const std::string &log)
{
	Child::Options options;
	options.environment = environment;
	options.log = log;
	return options;
}

/*
 * "" while the emulator runs, or not yet started, or what it wrote once it
 * has ended.
 */
std::string gone(const std::unique_ptr<Child> &emulator)
{
	if (!emulator || emulator->running())
		return "";
	const std::string log = emulator->log();
	return log.empty() ? "(nothing)\n" : log;
}

/* The words, with more after them. */
std::vector<std::string> joined(
    std::vector<std::string> words, const std::vector<std::string> &more)
{
	words.insert(words.end(), more.begin(), more.end());
	return words;
}

/* The size of the terminal as emulators take it: 80x24. */
std::string geometry()
{
	return std::to_string(columns) + "x" + std::to_string(rows_on_screen);
}

/*
 * What an emulator writes to the file once asked by `ask`, a key pressed
 * say.  It writes on its own time, into the place of a file that this
 * removes first, so the file is whole once it is there.
 */
std::string written_after(const Terminal &t, const std::function<void()> &ask,
    const std::string &file)
{
	std::filesystem::remove(file);
	ask();
	t.until([&] { return std::filesystem::exists(file); },
	    "nothing was written to " + file);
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
	explicit XServer(const Terminal &t)
	{
		std::string why;
		for (int attempt = 0; attempt < attempts; attempt++) {
			why = start(t);
			if (why.empty())
				return;
			server_.reset();
		}
		throw std::runtime_error("Xvfb did not start: " + why);
	}

	/*
	 * The display, with each toolkit pinned to it: GTK and Qt, which
	 * prefer Wayland where a session offers it, and kitty.  No
	 * accessibility bus either: there is no D-Bus to find it on.
	 */
	std::vector<std::string> pinned() const
	{
		return {"DISPLAY=" + display_, "GDK_BACKEND=x11",
		    "QT_QPA_PLATFORM=xcb", "KITTY_DISABLE_WAYLAND=1",
		    "NO_AT_BRIDGE=1"};
	}

      private:
	/*
	 * Three tries of 18 s at most, within the test's 120 s: 8 s for the
	 * number, then 8 s for a client, each of which may take 2 s.
	 */
	static constexpr int attempts = 3;
	static constexpr auto start_wait = std::chrono::seconds(8);
	static constexpr auto client_wait = std::chrono::seconds(2);

	std::string start(const Terminal &t)
	{
		Pipe number;
		Child::Options options =
		    logged(t.environment(), t.dir() + "/xvfb.log");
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
		/* A client that hangs is stopped, and another tried. */
		const auto connects = [&] {
			if (!gone(server_).empty())
				return true;
			try {
				return t.run({RUVOK_XDPYINFO},
				            t.environment(pinned()),
				            client_wait)
				           .status == 0;
			} catch (const Stopped &) {
				return false;
			}
		};
		if (!poll_until(connects, start_wait) || !gone(server_).empty())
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
	explicit OnX(const std::string &driver) : Terminal(driver), x_(*this) {}

	/*
	 * Types as a person would, with xdotool, into the window that has
	 * the focus: xterm and rxvt-unicode take synthetic key events in no
	 * other.  Enter and Control-D go by name.
	 */
	void type(const std::string &keys) const override
	{
		const auto text = [&](const std::string &run) {
			xdotool({"type", run});
		};
		const auto named = [&](char key) {
			xdotool({"key", key == '\r' ? "Return" : "ctrl+d"});
		};
		type_in_pieces(keys, text, named);
	}

	/* The whole X screen, with the window at its top left. */
	void snapshot(const std::string &png) const override
	{
		const Ran r = on_x({"/usr/bin/python3",
		    std::string(RUVOK_TESTS_DIR) + "/snapshot.py", png});
		if (r.status != 0)
			std::cout << "No picture of the window: " << r.err;
	}

      protected:
	/* The terminal's environment, on its display. */
	Environment on_display(
	    const std::vector<std::string> &settings = {}) const
	{
		return environment(x_.pinned()).with(settings);
	}

	/* Runs a helper on the terminal's display. */
	Ran on_x(const std::vector<std::string> &argv) const
	{
		return run(argv, on_display());
	}

	Ran xdotool(const std::vector<std::string> &words) const
	{
		return on_x(joined({RUVOK_XDOTOOL}, words));
	}

	/* Finds the emulator's window by its process id and focuses it. */
	void focus(const Child &emulator, const std::string &name) const
	{
		std::string window;
		until(
		    [&] {
			    window =
			        xdotool({"search", "--onlyvisible", "--pid",
			                    std::to_string(emulator.pid())})
			            .out;
			    return !window.empty();
		    },
		    name + " showed no window");
		window.resize(window.find('\n'));
		xdotool({"windowfocus", "--sync", window});
	}

	/*
	 * Presses a key that makes the emulator write all it holds to the
	 * file "read" in its folder, which its writer moves into place once
	 * whole.
	 */
	std::string read_by_key(const std::string &key) const
	{
		const auto press = [&] { xdotool({"key", key}); };
		return written_after(*this, press, dir() + "/read");
	}

      private:
	XServer x_;
};

/*
 * xterm prints what it holds through a key bound to print-everything,
 * which writes the scroll-back, then the whole screen; the printer is a
 * command that moves the print into place at once, at a path that its
 * environment gives.  Printing from inside the terminal (the escape
 * sequence for it) lost lines under jump scroll; the key does not.  xterm
 * prints tabs as blanks.
 */
class Xterm : public OnX {
      public:
	Xterm() : OnX("xterm")
	{
		const std::string resources = dir() + "/resources";
		std::ofstream(resources)
		    << "XTerm*printerCommand: cat >\"$RUVOK_READ.part\" && mv "
		       "\"$RUVOK_READ.part\" \"$RUVOK_READ\"\n"
		    << "XTerm*printAttributes: 0\n"
		    << "XTerm*saveLines: 1000\n"
		    << "XTerm*VT100.translations: #override <Key>F12: "
		       "print-everything(noAttrs,NewLine)\n";
		xterm_ = std::make_unique<Child>(
		    joined({RUVOK_XTERM, "-geometry", geometry(), "-e"},
		        session(ruvok_command())),
		    logged(on_display({"XENVIRONMENT=" + resources,
		               "RUVOK_READ=" + dir() + "/read"}),
		        dir() + "/xterm.log"));
		focus(*xterm_, "xterm");
	}

	std::string whole() const override { return read_by_key("F12"); }

	std::string screen() const override
	{
		return last_rows(whole(), rows_on_screen);
	}

	std::string ended() const override { return gone(xterm_); }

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
		urxvt_ = std::make_unique<Child>(
		    joined(
		        {RUVOK_URXVT, "-geometry", geometry(), "-sl", "1000",
		            "-perl-lib", RUVOK_TESTS_DIR, "-pe", "urxvt_read",
		            "-xrm", "URxvt.urxvt_read.file: " + dir() + "/read",
		            "-xrm", "URxvt.keysym.C-F12: perl:urxvt_read:read",
		            "-e"},
		        session(ruvok_command())),
		    logged(on_display(), dir() + "/urxvt.log"));
		focus(*urxvt_, "rxvt-unicode");
	}

	std::string whole() const override { return read_by_key("ctrl+F12"); }

	std::string screen() const override
	{
		return last_rows(whole(), rows_on_screen);
	}

	/*
	 * It ignores the erase of the scroll-back, and the run's clears
	 * push nothing into it.
	 */
	History history() const override { return History::run_erased; }

	std::string ended() const override { return gone(urxvt_); }

      private:
	std::unique_ptr<Child> urxvt_;
};

/*
 * A terminal's model in a long-lived process of its own, which answers
 * the requests sent down a pipe, one a line: each answer is its length on
 * a line of its own, then the bytes.  VTE and xterm.js are read so.
 */
class Model {
      public:
	Model(const Terminal &t, const std::vector<std::string> &argv,
	    const Environment &environment, const std::string &name)
	    : name_(name)
	{
		/* A model that has ended is reported, not a signal. */
		(void)std::signal(SIGPIPE, SIG_IGN);
		Child::Options options =
		    logged(environment, t.dir() + "/" + name + ".log");
		options.in = to_.read();
		options.out = from_.write();
		child_ = std::make_unique<Child>(argv, options);
		to_.close_read();
		from_.close_write();
	}

	~Model()
	{
		/* The end of its requests ends it; stop() sees that it has. */
		to_.close_write();
		child_->stop();
	}

	Model(const Model &) = delete;
	Model &operator=(const Model &) = delete;
	Model(Model &&) = delete;
	Model &operator=(Model &&) = delete;

	std::string ask(const std::string &request) const
	{
		const std::string line = request + "\n";
		try {
			write_all(to_.write(), line);
		} catch (const std::system_error &e) {
			throw std::runtime_error(name_ + " took no request (" +
			    e.what() + "); it said:\n" + child_->log());
		}
		const auto complete = [](const std::string &s) {
			const std::size_t eol = s.find('\n');
			return eol != std::string::npos &&
			    s.size() - eol - 1 >=
			    std::strtoul(s.c_str(), nullptr, 10);
		};
		const std::optional<std::string> said =
		    read_until(from_.read(), complete, long_wait);
		if (!said || !complete(*said))
			throw std::runtime_error(name_ + " did not answer \"" +
			    request.substr(0, request.find(' ')) +
			    "\"; it said:\n" + child_->log());
		return said->substr(said->find('\n') + 1);
	}

	std::string ended() const { return gone(child_); }

	/* The bytes in hexadecimal, as a request carries them. */
	static std::string hex(const std::string &bytes)
	{
		static const char digits[] = "0123456789abcdef";
		std::string spelt;
		for (const char c : bytes) {
			const auto byte = static_cast<unsigned char>(c);
			spelt += digits[byte >> 4];
			spelt += digits[byte & 15];
		}
		return spelt;
	}

      private:
	std::string name_;
	Pipe to_;
	Pipe from_;
	std::unique_ptr<Child> child_;
};

/*
 * VTE through its Python binding, in vte_terminal.py, which runs ruvok's
 * session itself.  VTE keeps tabs as tabs.
 */
class Vte : public OnX {
      public:
	Vte()
	    : OnX("vte"),
	      vte_(*this,
	          joined({RUVOK_VTE,
	                     std::string(RUVOK_TESTS_DIR) + "/vte_terminal.py",
	                     std::to_string(columns),
	                     std::to_string(rows_on_screen)},
	              session(ruvok_command())),
	          on_display(), "vte")
	{
	}

	void type(const std::string &keys) const override
	{
		(void)vte_.ask("type " + Model::hex(keys));
	}

	std::string whole() const override { return vte_.ask("whole"); }

	std::string screen() const override { return vte_.ask("screen"); }

	std::string ended() const override { return vte_.ended(); }

      private:
	Model vte_;
};

/*
 * kitty, on Mesa's software renderer, driven and read through its remote
 * control on a socket in the terminal's folder.  Each `kitty @` starts
 * Python, which takes a good part of a second.
 */
class Kitty : public OnX {
      public:
	Kitty() : OnX("kitty"), socket_(dir() + "/socket")
	{
		kitty_ = std::make_unique<Child>(
		    joined({RUVOK_KITTY, "--config", "NONE", "-o",
		               "allow_remote_control=yes", "-o",
		               "scrollback_lines=1000", "-o",
		               "initial_window_width=" +
		                   std::to_string(columns) + "c",
		               "-o",
		               "initial_window_height=" +
		                   std::to_string(rows_on_screen) + "c",
		               "--listen-on", "unix:" + socket_},
		        session(ruvok_command())),
		    logged(on_display(), dir() + "/kitty.log"));
		until([&] { return std::filesystem::exists(socket_); },
		    "kitty made no socket");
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
		(void)remote({"send-text", text});
	}

	std::string whole() const override
	{
		return remote({"get-text", "--extent", "all"});
	}

	std::string screen() const override
	{
		return remote({"get-text", "--extent", "screen"});
	}

	std::string ended() const override { return gone(kitty_); }

      private:
	std::string remote(const std::vector<std::string> &words) const
	{
		return on_x(
		    joined(
		        {RUVOK_KITTY, "@", "--to", "unix:" + socket_}, words))
		    .out;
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
		    joined({RUVOK_SCREEN, "-c", "/dev/null", "-h", "1000", "-D",
		               "-m", "-S", "ruvok"},
		        session(ruvok_command())),
		    logged(environment({"SCREENDIR=" + sockets_}),
		        dir() + "/screen.log"));
		until([&] { return !std::filesystem::is_empty(sockets_); },
		    "screen made no socket");
	}

	void type(const std::string &keys) const override
	{
		command({"stuff", keys});
	}

	std::string whole() const override { return hardcopy({"-h"}); }

	std::string screen() const override { return hardcopy({}); }

	std::string ended() const override { return gone(screen_); }

	History history() const override { return History::whole_run; }

      private:
	void command(const std::vector<std::string> &words) const
	{
		(void)run(joined({RUVOK_SCREEN, "-S", "ruvok", "-X"}, words),
		    environment({"SCREENDIR=" + sockets_}));
	}

	/* screen writes the file after the command returns. */
	std::string hardcopy(const std::vector<std::string> &options) const
	{
		const std::string copy = dir() + "/hardcopy";
		std::filesystem::remove(copy);
		command(joined(joined({"hardcopy"}, options), {copy}));
		std::string was;
		std::string now;
		until(
		    [&] {
			    was = now;
			    now = slurp(copy);
			    return !now.empty() && now == was;
		    },
		    "screen made no hardcopy");
		return now;
	}

	std::string sockets_;
	std::unique_ptr<Child> screen_;
};

/*
 * xterm.js, headless in Node: ruvok's session runs on a pseudo-terminal of
 * the test's own, whose bytes a long-lived xtermjs_terminal.js is fed as
 * they come, and lays out as xterm.js does.  It erases its scroll-back
 * when asked.
 */
class Xtermjs : public Terminal {
      public:
	Xtermjs()
	    : Terminal("xtermjs"),
	      node_(*this,
	          {RUVOK_NODE,
	              std::string(RUVOK_TESTS_DIR) +
	                  "/xtermjs/xtermjs_terminal.js",
	              std::to_string(columns), std::to_string(rows_on_screen)},
	          environment(), "xtermjs")
	{
		int side = -1;
		terminal_ = open_terminal(side, rows_on_screen, columns);
		Child::Options options =
		    logged(environment(), dir() + "/session.log");
		options.in = options.out = options.err = side;
		try {
			shell_ = std::make_unique<Child>(
			    session(ruvok_command()), options);
		} catch (...) {
			close(side);
			close(terminal_);
			throw;
		}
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
		feed();
		return node_.ask("whole");
	}

	std::string screen() const override
	{
		feed();
		return node_.ask("screen");
	}

	std::string ended() const override
	{
		std::string node = node_.ended();
		if (!node.empty())
			return node;
		return !shell_ || shell_->running() ? "" : "its shell ended\n";
	}

      private:
	/* Hands xterm.js what came since the last reading. */
	void feed() const
	{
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
		if (!came.empty())
			(void)node_.ask("feed " + Model::hex(came));
	}

	Model node_;
	int terminal_ = -1;
	std::unique_ptr<Child> shell_;
};

/*
 * Konsole, the terminal of KDE Plasma, which keeps its settings in the
 * terminal's home.  No call of its D-Bus interface reads the text back
 * before Konsole 24.05, and a session bus would be one more thing to
 * start, so it is read as a person copies it: its action Select All,
 * bound to a key by a kxmlgui file of the tests', puts the scroll-back and
 * the whole screen into the X primary selection, which xclip reads.  Tabs
 * come back as blanks.
 */
class Konsole : public OnX {
      public:
	Konsole() : OnX("konsole")
	{
		const std::filesystem::path home = dir() + "/home";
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
		konsole_ = std::make_unique<Child>(
		    joined(
		        {RUVOK_KONSOLE, "--separate", "--nofork",
		            "--hide-menubar", "--hide-tabbar", "-p",
		            "TerminalColumns=" + std::to_string(columns), "-p",
		            "TerminalRows=" + std::to_string(rows_on_screen),
		            "-e"},
		        session(ruvok_command())),
		    logged(on_display(), dir() + "/konsole.log"));
		focus(*konsole_, "Konsole");
	}

	std::string whole() const override
	{
		xdotool({"key", "ctrl+shift+F9"});
		std::string all =
		    on_x({RUVOK_XCLIP, "-o", "-selection", "primary"}).out;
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

	std::string ended() const override { return gone(konsole_); }

      private:
	std::unique_ptr<Child> konsole_;
};

/*
 * foot, the usual terminal of Wayland compositors, on a sway of its own
 * that runs headless, with no X server.  sway refuses to run as root, so
 * when the tests do, it runs as nobody, with a home and runtime folder of
 * nobody's in the terminal's folder.  foot hands its text to a command
 * only through a key bound to it: the scroll-back and the screen, or the
 * screen alone, each into a file that the command moves into place once
 * whole.  It keeps tabs as tabs and leaves off the blank rows at the end.
 * wtype types: it loses the first key of a call that does not wait first.
 */
class Foot : public Terminal {
      public:
	Foot() : Terminal("foot"), runtime_(dir() + "/sway-runtime")
	{
		if (mkdir(runtime_.c_str(), 0700) < 0)
			fail("mkdir " + runtime_);
		const std::string config = dir() + "/sway.config";
		/* A window of its own size, which tiling would change. */
		std::ofstream(config)
		    << "xwayland disable\nfor_window [app_id=\"foot\"] "
		       "floating enable\n";
		Child::Options sway = logged(
		    environment({"HOME=" + runtime_,
		        "XDG_RUNTIME_DIR=" + runtime_, "WLR_BACKENDS=headless",
		        "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman"}),
		    dir() + "/sway.log");
		if (geteuid() == 0)
			run_as_nobody(sway, config);
		sway_ = std::make_unique<Child>(
		    std::vector<std::string>{RUVOK_SWAY, "-c", config}, sway);
		std::string display;
		until(
		    [&] {
			    display = socket_named("wayland-");
			    return !display.empty();
		    },
		    "sway made no display");
		settings_ = {"XDG_RUNTIME_DIR=" + runtime_,
		    "WAYLAND_DISPLAY=" + display, "RUVOK_READ_DIR=" + dir()};
		const std::ofstream no_settings(dir() + "/foot.ini");
		foot_ = std::make_unique<Child>(
		    joined({RUVOK_FOOT, "-c", dir() + "/foot.ini",
		               "--window-size-chars=" + geometry(), "-o",
		               binding(whole_), "-o", binding(screen_)},
		        session(ruvok_command())),
		    logged(environment(settings_), dir() + "/foot.log"));
		/*
		 * A key pressed before foot's window has the focus is lost,
		 * and with it a reading: sway is asked to focus the window
		 * until it has one to focus.
		 */
		until(
		    [&] {
			    const std::string ipc = socket_named("sway-ipc.");
			    return !ipc.empty() &&
			        run({RUVOK_SWAYMSG, "-s", runtime_ + "/" + ipc,
			                "[app_id=\"foot\"] focus"},
			            environment(settings_))
			            .status == 0;
		    },
		    "foot showed no window");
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
		    keys, [&](const std::string &text) { wtype({text}); },
		    [&](char key) {
			    wtype(key == '\r'
			            ? std::vector<std::string>{"-k", "Return"}
			            : std::vector<std::string>{"-M", "ctrl",
			                  "-k", "d", "-m", "ctrl"});
		    });
	}

	std::string whole() const override { return piped(whole_); }

	std::string screen() const override { return piped(screen_); }

	std::string ended() const override
	{
		const std::string foot = gone(foot_);
		return foot.empty() ? gone(sway_) : foot;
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
		if (chmod(dir().c_str(), 0711) < 0)
			fail("chmod " + dir());
		if (chmod(config.c_str(), 0644) < 0)
			fail("chmod " + config);
		if (chown(runtime_.c_str(), nobody->pw_uid, nobody->pw_gid) < 0)
			fail("chown " + runtime_);
	}

	/*
	 * A socket that sway made in the runtime folder, by the start of its
	 * name: its Wayland display, or its IPC.
	 */
	std::string socket_named(const std::string &start) const
	{
		std::error_code ignored;
		for (const auto &entry :
		    std::filesystem::directory_iterator(runtime_, ignored)) {
			std::string name = entry.path().filename();
			if (name.rfind(start, 0) == 0 &&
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

	/*
	 * A key binding that pipes foot's text to the reading's file, in the
	 * folder that foot's environment names.
	 */
	static std::string binding(const Reading &r)
	{
		const std::string file =
		    std::string("$RUVOK_READ_DIR/") + r.file;
		return std::string("key-bindings.") + r.action +
		    "=[sh -c 'cat >\"" + file + ".part\" && mv \"" + file +
		    ".part\" \"" + file + "\"'] Control+Shift+" + r.key;
	}

	void wtype(const std::vector<std::string> &words) const
	{
		(void)run(joined({RUVOK_WTYPE, "-s", "100"}, words),
		    environment(settings_));
	}

	std::string piped(const Reading &r) const
	{
		return written_after(
		    *this,
		    [&] {
			    wtype({"-M", "ctrl", "-M", "shift", "-k", r.key,
			        "-m", "shift", "-m", "ctrl"});
		    },
		    dir() + "/" + r.file);
	}

	std::string runtime_;
	std::vector<std::string> settings_;
	std::unique_ptr<Child> sway_;
	std::unique_ptr<Child> foot_;
};

/* The versions that configuring read, by driver. */
const std::map<std::string, std::string> &versions()
{
	static const std::map<std::string, std::string> read = RUVOK_VERSIONS;
	return read;
}

} // namespace

std::string missing_for(const std::string &driver)
{
	static const std::map<std::string, std::string> missing = RUVOK_MISSING;
	const auto found = missing.find(driver);
	return found == missing.end() ? driver +
	        " is not among the terminals this build was "
	        "configured for (RUVOK_TERMINALS)"
	                              : found->second;
}

std::string version_of(const std::string &driver)
{
	const auto found = versions().find(driver);
	return found == versions().end() ? driver : found->second;
}

std::unique_ptr<Terminal> start(const std::string &driver)
{
	mark_descendants();
#define RUVOK_START(name, driver_class)                                        \
	if (driver == #name)                                                   \
		return std::make_unique<driver_class>();
	RUVOK_EACH_TERMINAL(RUVOK_START)
#undef RUVOK_START
	throw std::invalid_argument("no such terminal: " + driver);
}

} // namespace terminal
