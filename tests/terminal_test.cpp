// SPDX-License-Identifier: ISC
/*
 * ruvok in a real terminal: an 80x24 tmux pane that a test types into and
 * reads back, as a person at the keyboard would.  Every wait polls the pane
 * up to a deadline and shows the last screen when it runs out.
 */
#include "runner.h"
#include "screens.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ios>
#include <iterator>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

using namespace screens;

namespace {

constexpr int rows_on_screen = 24;
constexpr auto poll_every = std::chrono::milliseconds(50);
/* How long a wait for what must happen may take, however loaded the machine. */
constexpr auto long_wait = std::chrono::seconds(20);
/*
 * How long the harness's own tests wait for what must not happen: a
 * stand-in's wrong screen turning right.
 */
constexpr auto short_wait = std::chrono::seconds(2);

std::string quote(const std::string &s)
{
	std::string q = "'";
	for (const char c : s)
		q += c == '\'' ? std::string("'\\''") : std::string(1, c);
	return q + "'";
}

/* The words as a shell command line, each quoted and followed by a blank. */
std::string quote(const std::vector<std::string> &words)
{
	std::string line;
	for (const std::string &word : words)
		line += quote(word) + " ";
	return line;
}

/* Runs a shell command and returns what it printed, and its wait status. */
std::string shell(const std::string &command, int *status = nullptr)
{
	std::string out;
	/* tmux is driven through the shell on purpose. */
	// NOLINTNEXTLINE(cert-env33-c)
	FILE *p = popen(command.c_str(), "r");
	if (p == nullptr)
		fail("popen " + command);
	char buf[4096];
	std::size_t n;
	while ((n = fread(buf, 1, sizeof buf, p)) > 0)
		out.append(buf, n);
	const int waited = pclose(p);
	if (status != nullptr)
		*status = waited;
	return out;
}

std::string slurp(const std::string &path)
{
	const std::ifstream in(path, std::ios::binary);
	std::ostringstream s;
	s << in.rdbuf();
	return s.str();
}

int number(const std::string &text)
{
	return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

/*
 * Text as the terminal lays it out: a tab reaches the next stop of eight.
 * tmux hands a tab back as the blanks it stands for up to 3.5, and as a
 * tab from 3.6 on, so the pane is read through this as well.
 */
std::string expand_tabs(const std::string &text)
{
	std::string shown;
	std::size_t column = 0;
	for (const char c : text) {
		if (c != '\t') {
			shown += c;
			column = c == '\n' ? 0 : column + 1;
			continue;
		}
		do
			shown += ' ';
		while (++column % 8 != 0);
	}
	return shown;
}

/* A new empty folder named ruvok-<what>-XXXXXX, for the caller to remove. */
std::string new_folder(const std::string &what)
{
	std::string path = temporary_name(what);
	if (mkdtemp(path.data()) == nullptr)
		fail("mkdtemp " + path);
	return path;
}

/*
 * A tmux server of its own, with one pane running ruvok.  Its socket lives
 * in the pane's own folder, so that nothing is left behind in tmux's.
 */
class Pane {
      public:
	/*
	 * A traced pane runs ruvok under strace, with the trace in a file
	 * beside it.
	 */
	explicit Pane(bool traced = false) : dir_(new_folder("tty"))
	{
		start(traced ? traced_ruvok_command(dir_ + "/trace")
		             : ruvok_command());
	}

	/*
	 * The harness's own tests put a stand-in in ruvok's place, or in
	 * tmux's.
	 */
	struct Standins {
		std::vector<std::string> program;
		std::vector<std::string> tmux;
	};

	explicit Pane(const Standins &s)
	    : dir_(new_folder("tty")), tmux_(s.tmux)
	{
		start(s.program);
	}

	~Pane()
	{
		shell(tmux() + " kill-server 2>/dev/null");
		shell("rm -rf " + quote(dir_));
	}

	Pane(const Pane &) = delete;
	Pane &operator=(const Pane &) = delete;
	Pane(Pane &&) = delete;
	Pane &operator=(Pane &&) = delete;

	void keys(const std::vector<std::string> &keys) const
	{
		shell(tmux() + " send-keys " + quote(keys));
	}

	/* The pane as tmux hands it back: with tabs, or blanks for them. */
	std::string raw_screen() const
	{
		return shell(tmux() + " capture-pane -p");
	}

	std::string screen() const { return expand_tabs(raw_screen()); }

	int history() const
	{
		return number(
		    shell(tmux() + " display-message -p '#{history_size}'"));
	}

	const std::string &dir() const { return dir_; }

	bool finished() const { return !slurp(dir_ + "/status").empty(); }

	int status() const { return number(slurp(dir_ + "/status")); }

	std::string trace() const { return slurp(dir_ + "/trace"); }

	/* Polls until ready() holds; false, with the last screen, if never. */
	bool wait_for(const std::function<bool()> &ready,
	    const std::string &what,
	    std::chrono::seconds deadline = long_wait) const
	{
		const auto end = std::chrono::steady_clock::now() + deadline;
		while (!ready()) {
			if (std::chrono::steady_clock::now() > end) {
				ADD_FAILURE() << "gave up waiting for " << what
				              << "; the screen was:\n"
				              << screen();
				return false;
			}
			std::this_thread::sleep_for(poll_every);
		}
		return true;
	}

	bool wait_for_text(const std::string &text) const
	{
		return wait_for(
		    [&] { return screen().find(text) != std::string::npos; },
		    "\"" + text + "\"");
	}

      private:
	/*
	 * The pane is filled past its height before the program starts, so
	 * that there is scroll-back for it to erase.  Its exit status lands
	 * in a file, and the pane stays open to be read.
	 */
	void start(const std::vector<std::string> &words) const
	{
		const std::string command = "seq 40; " + quote(words) +
		    "; echo $? >" + quote(dir_ + "/status") +
		    "; exec sleep 3600";
		/*
		 * tmux hands the command to the user's login shell, which
		 * need not be a POSIX one, so the pane gets /bin/sh.  A tmux
		 * that cannot start fails the test now, not at a deadline.
		 * tmux 3.3 exits 0 even then, so the session is looked for as
		 * well.
		 */
		int started = 0;
		std::string said = shell(tmux() +
		        " -f /dev/null start-server \\; set-option -g "
		        "default-shell /bin/sh \\; new-session -d -x 80 -y " +
		        std::to_string(rows_on_screen) + " " + quote(command) +
		        " 2>&1",
		    &started);
		if (started == 0 && said.empty())
			said = shell(tmux() + " has-session 2>&1", &started);
		if (started != 0 || !said.empty()) {
			shell("rm -rf " + quote(dir_));
			throw std::runtime_error(
			    "tmux did not start in " + dir_ + ": " + said);
		}
	}

	std::string tmux() const
	{
		return quote(tmux_) + "-S " + quote(dir_ + "/socket");
	}

	std::string dir_;
	std::vector<std::string> tmux_ = {tmux_program()};
};

/* The whole pane that the bytes leave, from its top line. */
std::string as_shown(const std::string &bytes)
{
	const auto lines = std::count(bytes.begin(), bytes.end(), '\n');
	std::string shown = expand_tabs(bytes);
	for (auto n = lines; n < rows_on_screen; n++)
		shown += '\n';
	return shown;
}

struct Step {
	std::string wait_for;
	std::vector<std::string> keys;
};

struct Row {
	const char *name;
	std::vector<Step> steps;
	std::string screen; /* what stays on the whole pane afterwards */
	int status;
};

void PrintTo(const Row &row, std::ostream *os)
{
	*os << row.name;
}

/* Types each step once its text is on the screen, then waits for the exit. */
bool play(const Pane &pane, const std::vector<Step> &steps)
{
	const auto type = [&](const Step &step) {
		if (!pane.wait_for_text(step.wait_for))
			return false;
		pane.keys(step.keys);
		return true;
	};
	return std::all_of(steps.begin(), steps.end(), type) &&
	    pane.wait_for([&] { return pane.finished(); }, "ruvok to exit");
}

const Step choose_1 = {"Choose 1 or 2:", {"1", "Enter"}};
const std::vector<Step> inches_3 = {
    choose_1, {"Enter inches:", {"3", "Enter"}}};

const std::vector<Row> rows = {
    {"inches_3", inches_3,
        banner + status(to_mm.label) + echo(to_mm, "3") + inches_3_tail(), 0},
    {"millimeters_25_4",
        {{"Choose 1 or 2:", {"2", "Enter"}},
            {"Enter millimeters:", {"25.4", "Enter"}}},
        banner + status(to_in.label) + "millimeters:\t25.4\n" + rule +
            "inches:\t1\n" + rule,
        0},
    {"choice_0", {{"Choose 1 or 2:", {"0", "Enter"}}},
        banner + status(error_label) + invalid_operation, 1},
    {"end_at_choice", {{"Choose 1 or 2:", {"C-d"}}},
        banner + status(error_label) + invalid_operation, 1},
    {"end_at_length", {choose_1, {"Enter inches:", {"C-d"}}},
        banner + status(to_mm.label) + invalid_length, 1},
    /*
     * The line ends right after the exponent letter, and the terminal
     * stays open: the length is refused at once, without waiting for
     * another line.
     */
    {"bare_exponent_refused_at_once",
        {choose_1, {"Enter inches:", {"3e", "Enter"}}},
        banner + status(to_mm.label) + invalid_length, 1},
};

class Terminal : public testing::TestWithParam<Row> {};

/*
 * What a row checks, of ruvok or of a stand-in that takes its place; a
 * stand-in whose screen is wrong is given screen_wait to show it.
 */
void check(const Pane &pane, const Row &row,
    std::chrono::seconds screen_wait = long_wait)
{
	if (!play(pane, row.steps))
		return;

	/* tmux may still be reading the last of the output. */
	const std::string want = as_shown(row.screen);
	(void)pane.wait_for([&] { return pane.screen() == want; },
	    "the final screen:\n" + want, screen_wait);
	EXPECT_EQ(pane.status(), row.status);
	EXPECT_EQ(pane.history(), 0) << "the scroll-back was not erased";
}

TEST_P(Terminal, Row)
{
	const Pane pane;
	check(pane, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Ruvok, Terminal, testing::ValuesIn(rows),
    [](const testing::TestParamInfo<Row> &param) {
	    return std::string(param.param.name);
    });

/*
 * The harness's own guards: each stand-in takes ruvok's place on the first
 * row, writes its final screen at once and gets one thing wrong, which the
 * row's checks must report.  The stand-in is a shell script, given what it
 * should write as $1.
 */
TEST(PaneHarness, ReportsEachFaultOfAStandIn)
{
	Row row = rows.front();
	row.steps.clear();
	struct Standin {
		const char *fault;
		const char *script;
		std::string written;
		const char *check; /* the failing check says this */
		std::chrono::seconds screen_wait;
	};
	for (const Standin &s : {
	         Standin{"wrong in the last line alone",
	             "printf %s \"$1\" | sed '$s/$/x/'", clear + row.screen,
	             "the final screen", short_wait},
	         Standin{"the scroll-back left", "printf %s \"$1\"",
	             "\33[H\33[2J" + row.screen,
	             "the scroll-back was not erased", long_wait},
	     }) {
		SCOPED_TRACE(s.fault);
		const Pane pane(Pane::Standins{
		    {"sh", "-c", s.script, "sh", s.written}, {tmux_program()}});
		EXPECT_NONFATAL_FAILURE(
		    check(pane, row, s.screen_wait), s.check);
	}
}

/*
 * Turns every run of blanks that reaches a tab stop into a tab, a single
 * blank included, as a tmux that hands back the tabs it was given may.
 */
const char *const tabs_back = R"(
{
	out = ""
	blanks = 0
	column = 0
	for (i = 1; i <= length($0); i++) {
		c = substr($0, i, 1)
		if (c == "\t")
			column += 8 - column % 8
		else
			column++
		if (c == " ") {
			blanks++
			if (column % 8 == 0) {
				out = out "\t"
				blanks = 0
			}
			continue
		}
		for (; blanks > 0; blanks--)
			out = out " "
		out = out c
	}
	for (; blanks > 0; blanks--)
		out = out " "
	print out
})";

/*
 * The harness's own guard for the pane reader: a tmux that hands tabs back
 * wherever blanks reach a tab stop, as 3.6 on does, shows ruvok's screens
 * as they are.  The stand-in must really hand tabs back, after more than
 * one blank and after a single one, or this would prove nothing.
 */
TEST(PaneHarness, ReadsATmuxThatHandsTabsBack)
{
	const Pane pane(Pane::Standins{ruvok_command(),
	    {"bash", "-o", "pipefail", "-c",
	        R"(awk=$1; shift; "$0" "$@" | awk "$awk")", tmux_program(),
	        tabs_back}});
	check(pane, rows.front());
	const std::string raw = pane.raw_screen();
	EXPECT_NE(raw.find("Converting:\tinches"), std::string::npos) << raw;
	EXPECT_NE(raw.find("inches:\t3\n"), std::string::npos) << raw;
}

/*
 * What a traced run wrote to the terminal between one hold and the next.
 */
struct Timeline {
	std::vector<std::string> between{1};
	std::vector<std::string> requested; /* what each hold asked for */
	double held = 0;                    /* seconds, all holds together */
};

Timeline timeline(const std::string &trace)
{
	Timeline t;
	for (const Event &e : parse_trace(trace)) {
		if (!e.hold) {
			t.between.back() += e.bytes;
			continue;
		}
		t.requested.push_back(e.requested);
		t.held += e.seconds;
		t.between.emplace_back();
	}
	return t;
}

/* Runs 1 then 3 in a traced pane and returns the trace. */
std::string traced_run()
{
	const Pane pane(true);
	if (!play(pane, inches_3))
		return "";
	EXPECT_EQ(pane.status(), 0);
	return pane.trace();
}

/*
 * On a terminal each frame of the collapse must be on the screen before
 * its hold begins, which only line buffering with a newline at the end of
 * every frame gives.  The trace shows what reached the terminal and when.
 */
TEST(TracedCollapse, EachFrameIsShownBeforeItsHold)
{
	if (!no_strace().empty())
		SKIP_TEST(no_strace());

	const std::string trace = traced_run();
	const Timeline t = timeline(trace);
	const std::string hold = "{tv_sec=0, tv_nsec=20000000}";
	ASSERT_EQ(t.requested, std::vector<std::string>(3, hold))
	    << "expected three holds of 20 ms in:\n"
	    << trace;
	const std::vector<std::string> f = frames(to_mm.label);
	EXPECT_EQ(t.between[0], menu() + f[0]);
	EXPECT_EQ(t.between[1], f[1]);
	EXPECT_EQ(t.between[2], f[2]);
	EXPECT_EQ(t.between[3].rfind(f[3], 0), 0U)
	    << "the last frame must follow the third hold at once";
	EXPECT_GE(t.held, 0.060) << "the collapse holds for at least 60 ms";
}

/* The names in a folder, or none if it does not exist. */
std::vector<std::string> entries(const std::string &path)
{
	std::vector<std::string> names;
	std::error_code ignored;
	const std::filesystem::directory_iterator d(path, ignored);
	std::transform(begin(d), end(d), std::back_inserter(names),
	    [](const auto &e) { return e.path().filename(); });
	std::sort(names.begin(), names.end());
	return names;
}

/*
 * While it lives, TMUX_TMPDIR names a new empty folder, where a tmux that
 * is given no socket of its own makes one; other tmux servers of the
 * same user keep to theirs.
 */
class OwnTmuxFolder {
      public:
	OwnTmuxFolder() : path_(new_folder("tmux"))
	{
		const char *was = std::getenv("TMUX_TMPDIR");
		if (was != nullptr)
			was_ = was;
		if (setenv("TMUX_TMPDIR", path_.c_str(), 1) < 0)
			fail("setenv TMUX_TMPDIR");
	}

	~OwnTmuxFolder()
	{
		if (was_)
			(void)setenv("TMUX_TMPDIR", was_->c_str(), 1);
		else
			(void)unsetenv("TMUX_TMPDIR");
		std::error_code ignored;
		std::filesystem::remove_all(path_, ignored);
	}

	OwnTmuxFolder(const OwnTmuxFolder &) = delete;
	OwnTmuxFolder &operator=(const OwnTmuxFolder &) = delete;
	OwnTmuxFolder(OwnTmuxFolder &&) = delete;
	OwnTmuxFolder &operator=(OwnTmuxFolder &&) = delete;

	const std::string &path() const { return path_; }

      private:
	std::string path_;
	std::optional<std::string> was_;
};

/*
 * The harness's own test: a pane leaves no server, socket or folder
 * behind, in its folder or in tmux's.
 */
TEST(TmuxPane, LeavesNothingBehind)
{
	const OwnTmuxFolder tmux_dir;
	std::string dir;
	{
		const Pane pane;
		dir = pane.dir();
		ASSERT_TRUE(play(pane, {{"Choose 1 or 2:", {"0", "Enter"}}}));
		EXPECT_FALSE(entries(dir).empty());
	}
	EXPECT_TRUE(entries(dir).empty()) << dir << " is still there";
	EXPECT_TRUE(entries(tmux_dir.path()).empty())
	    << "in " << tmux_dir.path();
}

} // namespace
