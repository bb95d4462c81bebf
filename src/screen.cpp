// SPDX-License-Identifier: ISC
#include "ruvok.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>

const char *const choices_arr[4] = {
    "Error\n",
    "1.\tConvert inches to millimeters\n",
    "2.\tConvert millimeters to inches\n",
    "Choose 1 or 2:\t",
};

namespace {

const char *const operation[3] = {
    "Error\n",
    "inches to millimeters\n",
    "millimeters to inches\n",
};

/* Each of the first three frames of the collapse stays up this long. */
constexpr useconds_t frame_hold = 20000;

/* The cause of the first failed write, or 0 while every write has gone out. */
int output_errno;

void note_failure(int cause)
{
	if (output_errno == 0)
		output_errno = cause != 0 ? cause : EIO;
}

} // namespace

/*
 * A failed write shows up as the buffer goes out.  The reads that follow
 * can change errno (a directory as input, a length out of range), so the
 * cause of the first failure is kept as soon as it is seen.  Every read is
 * preceded by this flush, which is the flush that tying the input to the
 * output would make anyway.
 */
void flush_output()
{
	std::cout.flush();
	if (std::cout.bad() || std::ferror(stdout))
		note_failure(errno);
}

/*
 * Output that never arrived is no success, so a failed write decides the
 * exit status whatever the run did.  The descriptor itself is closed and
 * checked, because some file systems report a lost write only then.  The
 * FILE stays open, since the C++ runtime still flushes cout through it at
 * exit.  By then its buffer is empty, or holds what a failed write left;
 * that write fails again on the closed descriptor, since nothing is opened
 * after this that could take its number.
 */
bool close_output()
{
	flush_output();
	if (close(STDOUT_FILENO) != 0)
		note_failure(errno);
	if (output_errno == 0)
		return true;

	/*
	 * One write, so that the line cannot be torn by another writer, made
	 * up in a fixed buffer: nothing need be allocated once output fails.
	 */
	char message[256];
	const int length = std::snprintf(message, sizeof message,
	    "ruvok: write error: %s\n", std::strerror(output_errno));
	if (length > 0)
		(void)!write(STDERR_FILENO, message,
		    std::min(
		        static_cast<std::size_t>(length), sizeof message - 1));
	return false;
}

void clear_screen()
{
	/* Home, erase the display, then erase the scroll-back (xterm). */
	std::cout << "\33[H\33[2J\33[3J";
}

void separator()
{
	std::cout << "---- ---- ---- ----\n";
}

void splash()
{
	separator();
	std::cout << "ruvok\n";
	separator();
}

void converting()
{
	/*
	 * A choice that names no operation, including the limits that an
	 * out-of-range number is read as, is labelled like a failed read.
	 */
	const std::int32_t index = choice == 1 || choice == 2 ? choice : 0;

	std::cout << "Converting:\t" << operation[index];
	separator();
}

/*
 * The menu folds away from the bottom up while the status line stays.  No
 * flush is asked for: every frame ends with a newline, so a line-buffered
 * terminal shows it before the hold.
 */
void collapse_choice()
{
	for (int shown = 3; shown >= 0; shown--) {
		clear_screen();
		splash();
		for (int i = 1; i <= shown; i++)
			std::cout << choices_arr[i];
		converting();
		if (shown > 0)
			// cppcheck-suppress usleepCalled
			usleep(frame_hold);
	}
}

void collapse_inches()
{
	std::cout << "inches:\t" << inches << "\n";
	separator();
}

void collapse_millimeters()
{
	std::cout << "millimeters:\t" << millimeters << "\n";
	separator();
}
