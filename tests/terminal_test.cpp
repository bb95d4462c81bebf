// SPDX-License-Identifier: ISC
/*
 * ruvok in tmux: an 80x24 pane of a tmux server of its own, on the rows
 * that every terminal is checked on, and the harness's own tests of the
 * terminal checks, which a stand-in tmux or a stand-in ruvok must fail.
 */
#include "runner.h"
#include "screens.h"
#include "terminal.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

using namespace screens;
using namespace terminal;

namespace {

/*
 * A tmux server of its own, with one pane running ruvok.  Its socket lives
 * in the pane's own folder, so that nothing is left behind in tmux's.
 */
class Pane : public Terminal {
      public:
	/*
	 * A traced pane runs ruvok under strace, with the trace in a file
	 * beside it.
	 */
	explicit Pane(bool traced = false) : Terminal("tty")
	{
		start(traced ? traced_ruvok_command(dir() + "/trace")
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

	explicit Pane(const Standins &s) : Terminal("tty"), tmux_(s.tmux)
	{
		start(s.program);
	}

	~Pane() override { shell(tmux() + " kill-server 2>/dev/null"); }

	Pane(const Pane &) = delete;
	Pane &operator=(const Pane &) = delete;
	Pane(Pane &&) = delete;
	Pane &operator=(Pane &&) = delete;

	/* tmux takes Enter and Control-D by name, and the rest as text. */
	void type(const std::string &keys) const override
	{
		const std::string send = tmux() + " send-keys ";
		type_in_pieces(
		    keys,
		    [&](const std::string &text) {
			    shell(send + "-l " + quote(text));
		    },
		    [&](char key) {
			    shell(send + (key == '\r' ? "Enter" : "C-d"));
		    });
	}

	/* The pane as tmux hands it back: with tabs, or blanks for them. */
	std::string raw_screen() const
	{
		return shell(tmux() + " capture-pane -p");
	}

	std::optional<std::string> screen() const override
	{
		return raw_screen();
	}

	std::string everything() const override
	{
		return shell(tmux() + " capture-pane -p -S -");
	}

	std::string about() const override
	{
		return shell(quote(tmux_) + "-V");
	}

	std::string trace() const { return slurp(dir() + "/trace"); }

      private:
	void start(const std::vector<std::string> &words) const
	{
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
		        "default-shell /bin/sh \\; new-session -d -x " +
		        std::to_string(columns) + " -y " +
		        std::to_string(rows_on_screen) + " " +
		        quote(session(words)) + " 2>&1",
		    &started);
		if (started == 0 && said.empty())
			said = shell(tmux() + " has-session 2>&1", &started);
		if (started != 0 || !said.empty())
			throw std::runtime_error(
			    "tmux did not start in " + dir() + ": " + said);
	}

	std::string tmux() const
	{
		return quote(tmux_) + "-S " + quote(dir() + "/socket");
	}

	std::vector<std::string> tmux_ = {tmux_program()};
};

class InTmux : public testing::TestWithParam<Row> {};

TEST_P(InTmux, Row)
{
	const Pane pane;
	check(pane, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Ruvok, InTmux, testing::ValuesIn(rows),
    [](const testing::TestParamInfo<Row> &param) {
	    return row_name(param.param);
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
	if (!play(pane, rows.front().steps))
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
		ASSERT_TRUE(play(pane, {{"Choose 1 or 2:", "0\r"}}));
		EXPECT_FALSE(entries(dir).empty());
	}
	EXPECT_TRUE(entries(dir).empty()) << dir << " is still there";
	EXPECT_TRUE(entries(tmux_dir.path()).empty())
	    << "in " << tmux_dir.path();
}

} // namespace
