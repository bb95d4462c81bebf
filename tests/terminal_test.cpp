// SPDX-License-Identifier: ISC
/*
 * ruvok in every terminal that the tests can read back, one driver each:
 * the same rows in each, and the harness's own tests of the terminal
 * checks, which stand-ins in tmux must fail.
 */
#include "pane.h"
#include "process.h"
#include "runner.h"
#include "screens.h"
#include "terminal.h"
#include "terminals.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

using namespace screens;
using namespace terminal;

namespace {

using Run = std::tuple<std::string, Row>;

class Terminal : public testing::TestWithParam<Run> {};

TEST_P(Terminal, Row)
{
	const std::string &driver = std::get<0>(GetParam());
	const std::string missing = missing_for(driver);
	if (!missing.empty())
		SKIP_TEST(missing);
	/*
	 * A driver that gives up says why.  The terminal's folder outlives
	 * it until what was left running has been looked for, so that a
	 * failure of either part keeps it.
	 */
	std::shared_ptr<Folder> folder;
	try {
		const std::unique_ptr<terminal::Terminal> t = start(driver);
		folder = t->folder();
		check(*t, std::get<1>(GetParam()));
	} catch (const std::exception &e) {
		ADD_FAILURE() << e.what();
	}
	expect_nothing_left_running();
}

/* Each driver's runs are named driver/Terminal.Row/row. */
std::string run_name(const testing::TestParamInfo<Run> &run)
{
	return row_name(std::get<1>(run.param));
}

/* Every terminal of the table of terminals runs every row. */
#define RUVOK_RUNS(name, driver)                                               \
	INSTANTIATE_TEST_SUITE_P(name, Terminal,                               \
	    testing::Combine(testing::Values(#name), testing::ValuesIn(rows)), \
	    run_name);
RUVOK_EACH_TERMINAL(RUVOK_RUNS)
#undef RUVOK_RUNS

/* The harness's tests below run their stand-ins in tmux. */
#define REQUIRE_TMUX()                                                         \
	do {                                                                   \
		const std::string why = missing_for("tmux");                   \
		if (!why.empty())                                              \
			SKIP_TEST(why);                                        \
	} while (false)

/* A pane whose reading hands back its screen alone. */
class ScreenAlone : public Pane {
      public:
	using Pane::Pane;
	std::string whole() const override { return screen(); }
};

/* A pane that claims to keep its history, as GNU screen does. */
class KeepsHistory : public Pane {
      public:
	using Pane::Pane;
	History history() const override { return History::whole_run; }
};

/*
 * A pane that claims to keep what scrolled off before ruvok started, and
 * nothing of the run, as rxvt-unicode does.
 */
class KeepsWhatScrolledOff : public Pane {
      public:
	using Pane::Pane;
	History history() const override { return History::run_erased; }
};

/* A pane whose tmux server is left running when it goes. */
class LeftRunning : public Pane {
      public:
	using Pane::Pane;
	~LeftRunning() override { leave_server_running(); }
	LeftRunning(const LeftRunning &) = delete;
	LeftRunning &operator=(const LeftRunning &) = delete;
	LeftRunning(LeftRunning &&) = delete;
	LeftRunning &operator=(LeftRunning &&) = delete;
};

/*
 * The harness's own guards: each stand-in takes ruvok's place on the first
 * row, writes its final screen at once and gets one thing wrong, which
 * the part of the check named must report.  The stand-in is a shell
 * script, given what it should write as $1.
 */
struct Standin {
	const char *fault;
	const char *script;
	std::string written;
	const char *part; /* the failing part of the check says this */
	std::function<std::unique_ptr<terminal::Terminal>(
	    const Pane::Standins &)>
	    pane;
};

template <class P>
std::unique_ptr<terminal::Terminal> made(const Pane::Standins &s)
{
	return std::make_unique<P>(s);
}

class StandinRow : public testing::TestWithParam<Standin> {};

TEST_P(StandinRow, IsReportedByItsPart)
{
	REQUIRE_TMUX();
	Row row = rows.front();
	row.steps.clear();
	const Standin &s = GetParam();
	mark_descendants();
	const std::unique_ptr<terminal::Terminal> pane =
	    s.pane({{"sh", "-c", s.script, "sh", s.written}, {tmux_program()}});
	EXPECT_NONFATAL_FAILURE(check(*pane, row, short_wait), s.part);
}

/* The first row's screen, which every stand-in writes, right or wrong. */
std::string first()
{
	return rows.front().screen;
}

INSTANTIATE_TEST_SUITE_P(Harness, StandinRow,
    testing::Values(Standin{"wrong_in_the_last_line_alone",
                        "printf %s \"$1\" | sed '$s/$/x/'", clear + first(),
                        "the screen: the final screen", made<Pane>},
        Standin{"wrong_in_the_top_row_alone_in_a_terminal_that_keeps_history",
            "printf %s \"$1\"",
            clear + banner.substr(0, banner.find('\n')) + "x" +
                first().substr(first().find('\n')),
            "the screen: the final screen", made<KeepsHistory>},
        Standin{"the_scroll_back_left", "printf %s \"$1\"",
            "\33[H\33[2J" + first(), "the scroll-back: it was not erased",
            made<Pane>},
        Standin{"lines_of_the_run_above_the_screen_in_a_terminal_that_keeps_"
                "what_scrolled_off_before",
            "printf %s \"$1\"", clear + menu_1 + "\33[H\33[2J" + first(),
            "the scroll-back: it does not hold just what scrolled off",
            made<KeepsWhatScrolledOff>},
        Standin{"a_wrong_exit_status", "printf %s \"$1\"; exit 3",
            clear + first(), "the status:", made<Pane>},
        Standin{"a_reading_of_the_screen_alone", "printf %s \"$1\"",
            clear + first(), "the control:", made<ScreenAlone>}),
    [](const testing::TestParamInfo<Standin> &s) { return s.param.fault; });

void PrintTo(const Standin &s, std::ostream *os)
{
	*os << s.fault;
}

/*
 * The harness's own guard for what a run leaves behind: a driver that
 * leaves its emulator running, here a pane that leaves its tmux server,
 * is reported, and what it left is stopped.
 */
TEST(TerminalHarness, ReportsADriverThatLeavesItsEmulatorRunning)
{
	REQUIRE_TMUX();
	mark_descendants();
	{
		const LeftRunning pane(
		    Pane::Standins{{"sh", "-c", "exit 0"}, {tmux_program()}});
		/* It fails alone, and what it left is stopped below. */
		EXPECT_TRUE(play(pane, {}));
	}
	EXPECT_NONFATAL_FAILURE(
	    expect_nothing_left_running(), "left running once its terminal");
	std::string left;
	EXPECT_TRUE(poll_until(
	    [&] { return (left = left_running()).empty(); }, stop_wait))
	    << left;
}

/*
 * While it lives, the test's own environment holds what a desktop session
 * would give it: a display, a Wayland display, a session bus, Qt told to
 * use Wayland, and a variable that no allow-list could know of.
 */
class UsersSession {
      public:
	UsersSession()
	{
		for (const auto &[name, value] : settings_)
			if (setenv(name, value, 1) < 0)
				fail(std::string("setenv ") + name);
	}

	~UsersSession()
	{
		for (const auto &setting : settings_)
			(void)unsetenv(setting.first);
	}

	UsersSession(const UsersSession &) = delete;
	UsersSession &operator=(const UsersSession &) = delete;
	UsersSession(UsersSession &&) = delete;
	UsersSession &operator=(UsersSession &&) = delete;

	/* Each as NAME=value. */
	std::vector<std::string> settings() const
	{
		std::vector<std::string> all;
		all.reserve(settings_.size());
		for (const auto &[name, value] : settings_)
			all.push_back(std::string(name) + "=" + value);
		return all;
	}

      private:
	const std::vector<std::pair<const char *, const char *>> settings_ = {
	    {"DISPLAY", ":99"}, {"WAYLAND_DISPLAY", "wayland-9"},
	    {"XDG_SESSION_TYPE", "wayland"}, {"XDG_CURRENT_DESKTOP", "KDE"},
	    {"QT_QPA_PLATFORM", "wayland"},
	    {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/9/bus"},
	    {"RUVOK_TEST_DESKTOP_OF_TOMORROW", "1"}};
};

/*
 * The variables of an environment as `env` lists them, sorted, but for
 * the mark of what the test started.
 */
std::vector<std::string> listed(const std::string &text)
{
	std::vector<std::string> lines;
	std::istringstream in(text);
	std::string line;
	while (std::getline(in, line))
		if (line.rfind("RUVOK_TEST_MARK=", 0) != 0)
			lines.push_back(line);
	std::sort(lines.begin(), lines.end());
	return lines;
}

/*
 * The harness's own guard for the allow-list: a program that the tests
 * start has the environment it is given, all of it and nothing more,
 * whatever the test's own environment holds, but the mark of what the
 * test started.
 */
TEST(ProcessHarness, AProgramGetsNothingOfTheUsersSession)
{
	const Folder folder("environment");
	Environment given;
	Ran r{};
	std::vector<std::string> users;
	{
		const UsersSession session;
		users = session.settings();
		given = clean_environment(folder.path());
		r = run_helper({"env"}, given, folder.path());
	}
	EXPECT_EQ(r.status, 0) << r.err;
	const std::vector<std::string> seen = listed(r.out);
	/* Neither the allow-list nor the start lets the session through. */
	for (const std::string &setting : users)
		EXPECT_EQ(std::count(seen.begin(), seen.end(), setting), 0)
		    << setting << " reached the program:\n"
		    << r.out;
	std::sort(given.settings.begin(), given.settings.end());
	EXPECT_EQ(seen, given.settings) << r.out;
}

/*
 * The harness's own guard for the deadline of a helper: one that hangs is
 * stopped at its deadline, with what it started, and the test is told,
 * by the helper's name.
 */
TEST(ProcessHarness, AHelperThatHangsIsStoppedAtItsDeadline)
{
	mark_descendants();
	const Folder folder("hang");
	const auto began = std::chrono::steady_clock::now();
	try {
		(void)run_helper({"sh", "-c", "sleep 60; :"},
		    clean_environment(folder.path()), folder.path(),
		    std::chrono::seconds(1));
		ADD_FAILURE() << "a helper that hangs was let run to its end";
	} catch (const std::runtime_error &e) {
		EXPECT_NE(
		    std::string(e.what()).find("sh did not end within 1 s"),
		    std::string::npos)
		    << e.what();
	}
	EXPECT_LT(std::chrono::steady_clock::now() - began,
	    std::chrono::seconds(1) + 2 * stop_wait);
	EXPECT_EQ(left_running(), "");
}

/*
 * Tests that fail on purpose, for the harness's own test of what a failing
 * test leaves behind.  They do so only in a run of this program that the
 * harness starts with RUVOK_PLANTED set; ctest lists none of them.
 */
bool planted()
{
	return std::getenv("RUVOK_PLANTED") != nullptr;
}

TEST(Planted, AWrongScreen)
{
	if (!planted())
		return;
	mark_descendants();
	Row row = rows.front();
	row.steps.clear();
	const Pane pane(Pane::Standins{
	    {"sh", "-c", "printf %s \"$1\"", "sh", clear + "wrong\n"},
	    {tmux_program()}});
	check(pane, row, short_wait);
}

TEST(Planted, ATerminalThatCannotStart)
{
	if (!planted())
		return;
	mark_descendants();
	try {
		const Pane pane(Pane::Standins{ruvok_command(), {"false"}});
	} catch (const std::exception &e) {
		ADD_FAILURE() << e.what();
	}
}

/*
 * Runs one of the tests that fail on purpose in a run of this program of
 * its own, with its TMPDIR in `scratch`, and returns the folder that its
 * failure names as kept, or "" where it named none.
 */
std::string folder_kept_by(const std::string &test, const std::string &scratch)
{
	std::vector<std::string> argv = emulated(RUVOK_TERMINAL_TEST);
	argv.push_back("--gtest_filter=" + test);
	std::string said;
	try {
		const Ran r = run_helper(argv,
		    clean_environment().with(
		        {"TMPDIR=" + scratch, "RUVOK_PLANTED=1"}),
		    scratch, long_wait);
		said = r.out + r.err;
		EXPECT_EQ(r.status, 1) << test << ":\n" << said;
	} catch (const std::exception &e) {
		ADD_FAILURE() << test << ": " << e.what();
		return "";
	}
	const std::string kept =
	    "the test's folder is kept, with what its programs wrote: ";
	const std::size_t at = said.find(kept);
	if (at == std::string::npos) {
		ADD_FAILURE() << test << " named no folder:\n" << said;
		return "";
	}
	const std::size_t from = at + kept.size();
	return said.substr(from, said.find('\n', from) - from);
}

/*
 * The harness's own guard: a test that fails keeps its terminal's folder,
 * with what the programs there wrote, and names it, whether its check
 * failed or its terminal could not start.
 */
TEST(TerminalHarness, AFailingTestKeepsItsFolder)
{
	REQUIRE_TMUX();
	mark_descendants();
	const Folder scratch("planted");
	for (const char *test :
	    {"Planted.AWrongScreen", "Planted.ATerminalThatCannotStart"}) {
		const std::string folder = folder_kept_by(test, scratch.path());
		EXPECT_EQ(folder.rfind(scratch.path() + "/ruvok-tmux-", 0), 0U)
		    << test << " kept " << folder;
		EXPECT_TRUE(std::filesystem::exists(folder + "/helpers.log"))
		    << test << ": " << folder << " was not kept";
	}
	expect_nothing_left_running();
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
	REQUIRE_TMUX();
	const Pane pane(Pane::Standins{ruvok_command(),
	    {"bash", "-o", "pipefail", "-c",
	        R"(awk=$1; shift; "$0" "$@" | awk "$awk")", tmux_program(),
	        tabs_back}});
	check(pane, rows.front());
	const std::string raw = pane.screen();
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
	if (!play(pane, rows.front().steps))
		return "";
	EXPECT_EQ(pane.status(), 0);
	return pane.trace();
}

/* Why a traced run in tmux cannot be made here, or "". */
std::string no_strace_or_tmux()
{
	return no_strace().empty() ? missing_for("tmux") : no_strace();
}

/*
 * On a terminal each frame of the collapse must be on the screen before
 * its hold begins, which only line buffering with a newline at the end of
 * every frame gives.  The trace shows what reached the terminal and when.
 */
TEST(TracedCollapse, EachFrameIsShownBeforeItsHold)
{
	if (!no_strace_or_tmux().empty())
		SKIP_TEST(no_strace_or_tmux());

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
 * The harness's own test: a pane's server listens on a socket in the
 * pane's own folder, tmux makes no folder of its own there, and once the
 * pane has gone, so have its folder and its server.
 */
TEST(TmuxPane, LeavesNothingBehind)
{
	REQUIRE_TMUX();
	mark_descendants();
	std::string dir;
	{
		const Pane pane;
		dir = pane.dir();
		ASSERT_TRUE(play(pane, {{"Choose 1 or 2:", "0\r"}}));
		EXPECT_TRUE(std::filesystem::is_socket(dir + "/socket"));
		EXPECT_TRUE(entries(dir + "/tmp").empty())
		    << "tmux made a folder of its own in " << dir << "/tmp";
	}
	EXPECT_FALSE(std::filesystem::exists(dir)) << dir << " is still there";
	expect_nothing_left_running();
}

} // namespace
