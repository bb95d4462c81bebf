// SPDX-License-Identifier: ISC
/*
 * Whole runs of ruvok: each row gives standard input and where standard
 * output goes, and the exact standard output, exit status and standard
 * error that must come back.
 */
#include "runner.h"
#include "screens.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

using namespace screens;

namespace {

/*
 * The {} let a row leave the fields that follow out without a
 * -Wmissing-field-initializers warning, which clang-tidy does not know.
 */
// NOLINTBEGIN(readability-redundant-member-init)
struct Row {
	const char *name;
	std::string input;
	std::string out;
	int status;
	std::string err{};
	In in = In::bytes;
	Out where = Out::captured;
	long long file_limit = no_limit;
	std::vector<std::string> args{};
};
// NOLINTEND(readability-redundant-member-init)

void PrintTo(const Row &row, std::ostream *os)
{
	*os << row.name;
}

const std::string enospc = "ruvok: write error: No space left on device\n";
const std::string efbig = "ruvok: write error: File too large\n";
const std::string eio = "ruvok: write error: Input/output error\n";
const std::string ebadf = "ruvok: write error: Bad file descriptor\n";
const std::string eperm = "ruvok: write error: Operation not permitted\n";

/* What a terminal shows of bytes written to it: newlines go out as CR LF. */
std::string through_terminal(const std::string &bytes)
{
	std::string shown;
	for (const char c : bytes)
		shown += c == '\n' ? std::string("\r\n") : std::string(1, c);
	return shown;
}

/* A run of 3 inches, and where its flushes fall. */
const std::string whole_run = inches_3_run();
const std::string until_result_line =
    whole_run.substr(0, whole_run.size() - closing.size());
/* Output that fills up as the second frame of the collapse goes out. */
const std::string until_second_frame = menu() + frames(to_mm.label)[0];

long long size(const std::string &bytes)
{
	return static_cast<long long>(bytes.size());
}

const std::vector<Row> rows = {
    /* The two directions, and the results that show single precision. */
    {"inches_3", "1\n3\n", whole_run, 0},
    {"millimeters_25_4", "2\n25.4\n", converted(to_in, "25.4", "1"), 0},
    {"inches_1", "1\n1\n", converted(to_mm, "1", "25.4"), 0},
    {"inches_0_5", "1\n0.5\n", converted(to_mm, "0.5", "12.7"), 0},
    {"inches_10", "1\n10\n", converted(to_mm, "10", "254"), 0},
    {"inches_negative", "1\n-1\n", converted(to_mm, "-1", "-25.4"), 0},
    {"inches_million", "1\n1000000\n", converted(to_mm, "1e+06", "2.54e+07"),
        0},
    {"millimeters_254", "2\n254\n", converted(to_in, "254", "10"), 0},
    {"millimeters_1", "2\n1\n", converted(to_in, "1", "0.0393701"), 0},
    {"millimeters_2_54", "2\n2.54\n", converted(to_in, "2.54", "0.1"), 0},
    {"millimeters_304_8_rounds_up", "2\n304.8\n",
        converted(to_in, "304.8", "12"), 0},
    {"inches_zero", "1\n0\n", converted(to_mm, "0", "0"), 0},
    {"millimeters_zero", "2\n0\n", converted(to_in, "0", "0"), 0},
    {"negative_zero", "1\n-0\n", converted(to_mm, "-0", "-0"), 0},
    {"underflow_is_zero", "1\n1e-46\n", converted(to_mm, "0", "0"), 0},
    {"product_overflows_to_inf", "1\n3e38\n", converted(to_mm, "3e+38", "inf"),
        0},
    {"largest_millimeters", "2\n-3.4e38\n",
        converted(to_in, "-3.4e+38", "-1.33858e+37"), 0},
    {"smallest_subnormal", "1\n1e-45\n",
        converted(to_mm, "1.4013e-45", "3.50325e-44"), 0},
    {"subnormal", "2\n1e-40\n", converted(to_in, "9.99995e-41", "3.93765e-42"),
        0},

    /*
     * Six digits that only the float product gives: dividing by the other
     * factor, or multiplying in double, would show another last digit.
     */
    {"product_not_quotient_mm", "2\n0.63\n",
        converted(to_in, "0.63", "0.0248031"), 0},
    {"product_not_quotient_in", "1\n394.75\n",
        converted(to_mm, "394.75", "10026.6"), 0},
    {"float_product_mm", "2\n2.59\n", converted(to_in, "2.59", "0.101968"), 0},
    {"float_product_in", "1\n1294.38\n", converted(to_mm, "1294.38", "32877.2"),
        0},
    /* (float)(1.88F / 25.4) ends in 8. */
    {"float_product_not_double_quotient", "2\n1.88\n",
        converted(to_in, "1.88", "0.0740157"), 0},
    /*
     * Just above the midway point between two floats: read straight to a
     * float it rounds up, but through a double it lands on the midpoint
     * and rounds to even, down, which shows as 25.4.
     */
    {"length_rounded_once", "1\n1.0000019669532775878906250000001\n",
        converted(to_mm, "1", "25.4001"), 0},

    /* How the input is read. */
    {"same_line", "1 3\n", whole_run, 0},
    {"choice_1_5_is_length_0_5", "1.5\n", converted(to_mm, "0.5", "12.7"), 0},
    {"blank_lines_skipped", "\n \t\n2\n\n\n  25.4\n",
        converted(to_in, "25.4", "1"), 0},
    {"no_final_newline", "2\n254", converted(to_in, "254", "10"), 0},
    {"leading_plus", "+1\n+3\n", whole_run, 0},
    {"blanks_after_length", "1\n3 \t\v\f \n", whole_run, 0},
    {"crlf_line", "1\r\n3\r\n", whole_run, 0},
    {"blanks_then_end", "1\n3  ", whole_run, 0},
    {"next_line_unread", "1 3\nabc\n", whole_run, 0},
    {"exponent", "2\n2.54E3\n", converted(to_in, "2540", "100"), 0},
    {"point_first", "1\n-.5\n", converted(to_mm, "-0.5", "-12.7"), 0},
    {"point_last", "1\n3.\n", whole_run, 0},
    {"point_before_exponent", "1\n1.e5\n",
        converted(to_mm, "100000", "2.54e+06"), 0},

    /* A choice that names no direction. */
    {"choice_0", "0\n", choice_refused(), 1},
    {"choice_3", "3\n", choice_refused(), 1},
    {"choice_minus_1", "-1\n", choice_refused(), 1},
    {"choice_letter", "x\n", choice_refused(), 1},
    {"choice_above_int", "99999999999\n", choice_refused(), 1},
    {"choice_below_int", "-99999999999\n", choice_refused(), 1},
    {"end_at_choice", "", choice_refused(), 1},
    {"blank_then_end_at_choice", "\n\n  \n", choice_refused(), 1},
    {"input_closed", "", choice_refused(), 1, "", In::closed},
    {"input_directory", "", choice_refused(), 1, "", In::directory},

    /* A length that could not be read is not converted. */
    {"length_letters", "1\nabc\n", length_refused(to_mm), 1},
    {"length_after_1x", "1x\n", length_refused(to_mm), 1},
    {"end_at_length", "1\n", length_refused(to_mm), 1},
    {"end_at_length_no_newline", "2", length_refused(to_in), 1},
    {"length_above_float", "1\n1e39\n", length_refused(to_mm), 1},
    {"length_below_float", "2\n-1e39\n", length_refused(to_in), 1},
    {"length_bare_exponent", "1\n3e\n", length_refused(to_mm), 1},
    {"length_sign_only", "1\n-\n", length_refused(to_mm), 1},
    {"length_point_only", "1\n.\n", length_refused(to_mm), 1},

    /* A length with more than blanks after it on its line. */
    {"text_after_length", "1\n3abc\n", length_refused(to_mm), 1},
    {"decimal_comma", "2\n25,4\n", length_refused(to_in), 1},
    {"fraction", "1\n3 1/2\n", length_refused(to_mm), 1},
    {"unit_after_length", "1\n3in\n", length_refused(to_mm), 1},
    {"two_points", "1\n3.2.1\n", length_refused(to_mm), 1},
    {"second_number_on_choice_line", "1 3 4\n", length_refused(to_mm), 1},
    {"nul_after_length", std::string("1\n3\0\n", 5), length_refused(to_mm), 1},

    /* Spellings that some C++ libraries read as numbers. */
    {"hexadecimal", "1\n0x10\n", length_refused(to_mm), 1},
    {"hexadecimal_float", "1\n0x1p3\n", length_refused(to_mm), 1},
    {"infinity", "1\ninf\n", length_refused(to_mm), 1},
    {"minus_infinity", "2\n-inf\n", length_refused(to_in), 1},
    {"infinity_capitals", "1\nINF\n", length_refused(to_mm), 1},
    {"not_a_number", "2\nnan\n", length_refused(to_in), 1},

    /* Giant numbers end promptly, with the answer their value gives. */
    {"choice_million_digits", std::string(1000000, '1') + "\n",
        choice_refused(), 1},
    {"choice_one_after_million_zeros", std::string(1000000, '0') + "1\n3\n",
        whole_run, 0},
    {"length_millions_of_digits", "1\n" + std::string(5000000, '3') + "\n",
        length_refused(to_mm), 1},
    {"length_millions_of_zero_decimals",
        "2\n254." + std::string(4000000, '0') + "\n",
        converted(to_in, "254", "10"), 0},
    {"length_millions_of_leading_decimals",
        "2\n0." + std::string(4000000, '0') + "254\n",
        converted(to_in, "0", "0"), 0},

    /* Standard output that cannot be written. */
    {"output_full", "1\n3\n", "", 1, enospc, In::bytes, Out::full},
    {"output_closed", "1\n3\n", "", 1, ebadf, In::bytes, Out::closed},
    {"output_full_refused_choice", "7\n", "", 1, enospc, In::bytes, Out::full},
    /* Neither a failing read nor a float underflow hides the cause. */
    {"output_full_input_directory", "", "", 1, enospc, In::directory,
        Out::full},
    {"output_full_length_underflow", "1\n1e-46\n", "", 1, enospc, In::bytes,
        Out::full},

    /*
     * Output that fills up part of the way through: in the collapse, so
     * that the flush before the length prompt fails (and a tiny length's
     * ERANGE comes after it), after the flushed result line, and one byte
     * short of the end.
     */
    {"output_fills_in_collapse", "1\n1e-46\n", until_second_frame, 1, efbig,
        In::bytes, Out::captured, size(until_second_frame)},
    {"output_fills_after_result_line", "1\n3\n", until_result_line, 1, efbig,
        In::bytes, Out::captured, size(until_result_line)},
    /* All but the empty line at the end. */
    {"output_fills_in_last_byte", "1\n3\n", until_result_line + rule, 1, efbig,
        In::bytes, Out::captured, size(whole_run) - 1},
    {"output_fits_exactly", "1\n3\n", whole_run, 0, "", In::bytes,
        Out::captured, size(whole_run)},
    /* The terminal hangs up once the choice prompt is on it. */
    {"terminal_hangs_up", "", through_terminal(menu()), 1, eio, In::bytes,
        Out::hung_up_terminal},
    /* Everything was written, but closing the output reports it lost. */
    {"output_lost_at_close", "1\n3\n", whole_run, 1, eio, In::bytes,
        Out::close_fails},
    {"output_write_refused", "1\n3\n", "", 1, eperm, In::bytes,
        Out::write_refused},

    /*
     * Help and version answer before anything is drawn or read; any other
     * argument, or one of them after another, is ignored.
     */
    {"help", "1\n3\n", usage, 0, "", In::bytes, Out::captured, no_limit,
        {"--help"}},
    {"help_short", "1\n3\n", usage, 0, "", In::bytes, Out::captured, no_limit,
        {"-h"}},
    {"version", "1\n3\n", version, 0, "", In::bytes, Out::captured, no_limit,
        {"--version"}},
    {"help_output_full", "", "", 1, enospc, In::bytes, Out::full, no_limit,
        {"--help"}},
    {"version_output_closed", "", "", 1, ebadf, In::bytes, Out::closed,
        no_limit, {"--version"}},
    {"other_arguments_ignored", "1\n3\n", whole_run, 0, "", In::bytes,
        Out::captured, no_limit, {"extra", "args"}},
    {"help_after_another_argument", "1\n3\n", whole_run, 0, "", In::bytes,
        Out::captured, no_limit, {"-x", "--help"}},
    {"help_misspelt", "1\n3\n", whole_run, 0, "", In::bytes, Out::captured,
        no_limit, {"--helpme"}},
    /* Arguments that sort before --help, and so catch a sloppy compare. */
    {"argument_before_help", "1\n3\n", whole_run, 0, "", In::bytes,
        Out::captured, no_limit, {"--foo"}},
    {"argument_dash", "1\n3\n", whole_run, 0, "", In::bytes, Out::captured,
        no_limit, {"-"}},
    {"argument_empty", "1\n3\n", whole_run, 0, "", In::bytes, Out::captured,
        no_limit, {""}},
};

class Run : public testing::TestWithParam<Row> {};

/* What a row checks, of ruvok or of a stand-in that takes its place. */
void check(const Row &row, const std::vector<std::string> &command)
{
	const Result r =
	    run_program(command, row.input, row.in, row.where, row.file_limit);
	EXPECT_EQ(r.out, row.out);
	EXPECT_EQ(r.status, row.status);
	EXPECT_EQ(r.err, row.err);
}

TEST_P(Run, Row)
{
	const Row &row = GetParam();
	if (needs_strace(row.where) && !no_strace().empty())
		SKIP_TEST(no_strace());
	std::vector<std::string> command = ruvok_command();
	command.insert(command.end(), row.args.begin(), row.args.end());
	check(row, command);
}

std::string row_name(const testing::TestParamInfo<Row> &param)
{
	return param.param.name;
}

/* The rows whose output strace makes, or the others. */
std::vector<Row> rows_traced(bool traced)
{
	std::vector<Row> some;
	std::copy_if(rows.begin(), rows.end(), std::back_inserter(some),
	    [&](const Row &row) { return needs_strace(row.where) == traced; });
	return some;
}

INSTANTIATE_TEST_SUITE_P(
    Ruvok, Run, testing::ValuesIn(rows_traced(false)), row_name);
/* The harness's guard finds the tests under strace by this name. */
INSTANTIATE_TEST_SUITE_P(
    Traced, Run, testing::ValuesIn(rows_traced(true)), row_name);

/*
 * The harness's own guards: each stand-in runs in ruvok's place on the
 * first row and gets one thing wrong, which the row's checks must report.
 * The stand-in is a shell script, given the right output as $1.
 */
TEST(RowHarness, ReportsEachFaultOfAStandIn)
{
	const Row &row = rows.front();
	struct Standin {
		const char *fault;
		const char *script;
		const char *check; /* the failing check names this */
	};
	for (const Standin &s : {
	         Standin{"the right output, then death by a signal",
	             "printf %s \"$1\"; kill -s KILL $$", "r.status"},
	         Standin{"wrong in the last line alone",
	             "printf %s \"$1\" | sed '$s/$/x/'", "r.out"},
	         Standin{"a word on standard error",
	             "printf %s \"$1\"; echo stray >&2", "r.err"},
	     }) {
		SCOPED_TRACE(s.fault);
		EXPECT_NONFATAL_FAILURE(
		    check(row, {"sh", "-c", s.script, "sh", row.out}), s.check);
	}
}

/*
 * The harness's own guard for the traces below: of everything strace
 * shows, only the writes to standard output and the holds count.
 */
TEST(TraceParser, TakesStandardOutputAndHoldsAlone)
{
	const std::vector<Event> events =
	    parse_trace("write(2, \"\\x65\", 1) = 1 <0.000010>\n"
	                "write(1, \"\\x6f\\x6b\", 2) = 2 <0.000010>\n"
	                "write(10, \"\\x78\", 1) = 1 <0.000010>\n"
	                "clock_nanosleep(CLOCK_REALTIME, 0, {tv_sec=0, "
	                "tv_nsec=20000000}, NULL) = 0 <0.020125>\n");
	ASSERT_EQ(events.size(), 2U);
	EXPECT_FALSE(events[0].hold);
	EXPECT_EQ(events[0].bytes, "ok");
	EXPECT_TRUE(events[1].hold);
	EXPECT_EQ(events[1].requested, "{tv_sec=0, tv_nsec=20000000}");
	EXPECT_DOUBLE_EQ(events[1].seconds, 0.020125);
}

/*
 * The harness's own guard for the rule that a test running strace has
 * Traced in its name, by which the guard for the traced tests finds them
 * all: asking for a traced command from a test without it must fail.
 * Nothing is run, so this needs no strace.
 */
TEST(TraceRule, RefusesATestWithoutTheWordInItsName)
{
	EXPECT_NONFATAL_FAILURE((void)traced_ruvok_command("/dev/null"),
	    "runs strace, so Traced must stand in its name");
}

/*
 * A script reading a pipe gets the result line as soon as it is complete:
 * it goes out in a write of its own, ahead of the closing rule.  Each
 * write is one flush: before each read, after the result line, at the end.
 */
TEST(TracedPipe, ResultLineArrivesBeforeTheEnd)
{
	if (!no_strace().empty())
		SKIP_TEST(no_strace());
	struct Conversion {
		std::string input;
		const Direction &d;
		std::string out; /* the whole run */
	};
	for (const Conversion &c : {Conversion{"1\n3\n", to_mm, whole_run},
	         Conversion{
	             "2\n25.4\n", to_in, converted(to_in, "25.4", "1")}}) {
		SCOPED_TRACE(c.input);
		std::string trace;
		const Result r = run_ruvok_traced(c.input, trace);
		ASSERT_EQ(r.out, c.out);

		std::vector<std::string> writes;
		for (const Event &e : parse_trace(trace))
			if (!e.hold)
				writes.push_back(e.bytes);
		/* The redraw, the echo and the result line lie in between. */
		const std::string first = menu();
		const std::string second = collapse(c.d.label) + c.d.prompt;
		const std::size_t from = first.size() + second.size();
		const std::vector<std::string> expected = {first, second,
		    c.out.substr(from, c.out.size() - from - closing.size()),
		    closing};
		EXPECT_EQ(writes, expected) << trace;
	}
}

} // namespace
