// SPDX-License-Identifier: ISC
/*
 * ruvok converts one length between inches and millimeters per run.  It
 * clears the terminal, shows a menu of the two directions and reads the
 * choice from standard input, folds the menu away, then reads a length and
 * redraws the screen with that length and its conversion.  The factors and
 * the products are single-precision floats, written with six significant
 * digits.
 *
 * The exit status is 0 after a conversion, and 1 when the choice or the
 * length could not be used or standard output could not be written.
 * --help and --version answer without touching the terminal.
 */
#include "ruvok.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>

#ifndef RUVOK_VERSION
#error "RUVOK_VERSION must come from the build, which keeps the version"
#endif

std::int32_t choice;

namespace {

int finish(int status)
{
	return close_output() ? status : EXIT_FAILURE;
}

/* What --help and --version write; each ends the run at once. */
const char usage[] = R"(usage: ruvok [-h | --help | --version]

Converts one length between inches and millimeters.  ruvok clears
the terminal, then reads its answers from standard input: 1 for
inches to millimeters or 2 for millimeters to inches, then the
length.

Exit status: 0 when a length was converted, 1 when an answer was
refused or standard output could not be written.

The manual: man ruvok
)";

const char version[] =
    "ruvok " RUVOK_VERSION "\n"
    "Copyright (c) 2026 The ruvok developers; ISC licence.\n";

/*
 * Someone asking for help must not lose their screen and scroll-back to a
 * run they did not want, so these are answered before anything is drawn.
 * Other arguments are ignored.
 */
const char *answer_to(const char *option)
{
	if (std::strcmp(option, "--help") == 0 ||
	    std::strcmp(option, "-h") == 0)
		return usage;
	if (std::strcmp(option, "--version") == 0)
		return version;
	return nullptr;
}

/* The prompt and the typed length give way to the status line. */
void redraw()
{
	clear_screen();
	splash();
	converting();
}

/*
 * A length that could not be read is not converted: a missing or
 * unreadable one would otherwise show as 0, and one beyond single
 * precision as the largest float, neither of which the user typed.
 */
int refuse_length()
{
	std::cout << "\t**** Invalid length ****\n";
	return finish(EXIT_FAILURE);
}

} // namespace

int main(int argc, char *argv[])
{
	if (const char *answer = argc > 1 ? answer_to(argv[1]) : nullptr) {
		std::cout << answer;
		return finish(EXIT_SUCCESS);
	}

	conversion_millimeters_per_inch();
	conversion_inches_per_millimeter();

	clear_screen();
	splash();
	std::cout << choices_arr[1] << choices_arr[2] << choices_arr[3];
	flush_output();
	std::cin >> choice;

	collapse_choice();

	switch (choice) {
	case 1:
		get_inches();
		redraw();
		if (std::cin.fail())
			return refuse_length();
		collapse_inches();
		find_millimeters();
		break;
	case 2:
		get_millimeters();
		redraw();
		if (std::cin.fail())
			return refuse_length();
		collapse_millimeters();
		find_inches();
		break;
	default:
		std::cout << "\t**** Invalid operation ****\n";
		return finish(EXIT_FAILURE);
	}
	return finish(EXIT_SUCCESS);
}
