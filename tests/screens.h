// SPDX-License-Identifier: ISC
#ifndef RUVOK_TEST_SCREENS_H
#define RUVOK_TEST_SCREENS_H

/*
 * The bytes ruvok should write, put together from its texts.  The tests
 * compare whole runs against these, so a stray or missing byte anywhere in
 * a run shows up as a failure.
 */

#include "runner.h"

#include <string>
#include <vector>

namespace screens {

const std::string clear = "\33[H\33[2J\33[3J";
const std::string rule = "---- ---- ---- ----\n";
const std::string banner = rule + "ruvok\n" + rule;
const std::string menu_1 = "1.\tConvert inches to millimeters\n";
const std::string menu_2 = "2.\tConvert millimeters to inches\n";
const std::string menu_prompt = "Choose 1 or 2:\t";
const std::string invalid_operation = "\t**** Invalid operation ****\n";
const std::string invalid_length = "\t**** Invalid length ****\n";

/* The two directions, and the label of a choice that names neither. */
struct Direction {
	std::string label;
	std::string prompt;
	std::string from;
	std::string to;
};
const Direction to_mm = {
    "inches to millimeters\n", "Enter inches: ", "inches:\t", "millimeters:\t"};
const Direction to_in = {"millimeters to inches\n",
    "Enter millimeters: ", "millimeters:\t", "inches:\t"};
const std::string error_label = "Error\n";

inline std::string status(const std::string &label)
{
	return "Converting:\t" + label + rule;
}

inline std::string menu()
{
	return clear + banner + menu_1 + menu_2 + menu_prompt;
}

/*
 * The four frames of the collapse, each held before the next: the menu
 * folds from the bottom up under the banner while the status line stays.
 */
inline std::vector<std::string> frames(const std::string &label)
{
	return {
	    clear + banner + menu_1 + menu_2 + menu_prompt + status(label),
	    clear + banner + menu_1 + menu_2 + status(label),
	    clear + banner + menu_1 + status(label),
	    clear + banner + status(label),
	};
}

inline std::string collapse(const std::string &label)
{
	const std::vector<std::string> f = frames(label);
	return f[0] + f[1] + f[2] + f[3];
}

/* The screen drawn again once the length has been typed. */
inline std::string redraw(const Direction &d)
{
	return clear + banner + status(d.label);
}

inline std::string echo(const Direction &d, const std::string &length)
{
	return d.from + length + "\n" + rule;
}

/* Flushed on its own, before the closing rule. */
inline std::string result_line(const Direction &d, const std::string &result)
{
	return d.to + result + "\n";
}

const std::string closing = rule + "\n";

/* Everything up to the redraw that follows the typed length. */
inline std::string until_redraw(const Direction &d)
{
	return menu() + collapse(d.label) + d.prompt + redraw(d);
}

inline std::string converted(
    const Direction &d, const std::string &length, const std::string &result)
{
	return until_redraw(d) + echo(d, length) + result_line(d, result) +
	    closing;
}

/* A whole run on the answers 1 and 3, which ends as inches_3_tail says. */
inline std::string inches_3_run()
{
	return until_redraw(to_mm) + echo(to_mm, "3") + inches_3_tail();
}

inline std::string length_refused(const Direction &d)
{
	return until_redraw(d) + invalid_length;
}

inline std::string choice_refused(const std::string &label = error_label)
{
	return menu() + collapse(label) + invalid_operation;
}

/* What --help and --version write, and nothing else. */
const std::string usage = R"(usage: ruvok [-h | --help | --version]

Converts one length between inches and millimeters.  ruvok clears
the terminal, then reads its answers from standard input: 1 for
inches to millimeters or 2 for millimeters to inches, then the
length.

Exit status: 0 when a length was converted, 1 when an answer was
refused or standard output could not be written.

The manual: man ruvok
)";
const std::string version =
    "ruvok " RUVOK_VERSION "\nCopyright (c) 2026 The ruvok developers; ISC "
    "licence.\n";

} // namespace screens

#endif
