// SPDX-License-Identifier: ISC
#include "ruvok.h"

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <string>

static_assert(std::numeric_limits<float>::is_iec559 && sizeof(float) == 4,
    "the factors and results assume IEEE single precision");

float inches;
float millimeters;
float mm_conversion;
float in_conversion;

void conversion_millimeters_per_inch()
{
	mm_conversion = 25.4F;
}

/*
 * The float nearest to 1/25.4 is written out rather than computed from
 * mm_conversion, so that the factor does not depend on how a division
 * happens to be rounded.  It is written as the shortest decimal that reads
 * as that float, so a change to any of its digits gives another float,
 * which the check refuses.  The check divides 5 by 127, which is 1/25.4:
 * both are exact in double and the division is correctly rounded, and
 * rounding that again to float cannot cross a midpoint between two floats,
 * since double's 53 bits (or x87's 64) are at least twice float's 24 and
 * two more.
 */
constexpr float inches_per_millimeter = 0.03937008F;
static_assert(inches_per_millimeter == static_cast<float>(5.0 / 127.0),
    "inches_per_millimeter must be the float nearest to 1/25.4");

void conversion_inches_per_millimeter()
{
	in_conversion = inches_per_millimeter;
}

namespace {

/* The blanks that may stand around a length on its line. */
bool is_blank(int c)
{
	return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

bool is_digit(int c)
{
	return c >= '0' && c <= '9';
}

/*
 * Reads a length from standard input.  The C++ libraries disagree on how
 * a stream reads a float (hexadecimal, inf and nan, tiny numbers), so the
 * number is taken here by one rule: after white space, an optional sign,
 * digits with at most one point, and an exponent only after a digit.  Only
 * blanks may follow it on its line, so that "25,4" or "3 1/2" is refused
 * rather than read as 25 or 3.  The newline that ends the line is left
 * unread, so a terminal is never waited on for more.
 *
 * strtof reads in the "C" locale, since ruvok never calls setlocale.  A
 * number beyond single precision is refused; one too small for it rounds
 * to the nearest float, 0 included.
 *
 * The same rule is modelled by Reader in tests/generated_test.cpp and
 * told to users under "Reading the answers" in ruvok.1: a change here
 * belongs in both.
 */
bool read_length(float &length)
{
	std::streambuf *const in = std::cin.rdbuf();
	constexpr int end = std::char_traits<char>::eof();
	int c = in->sgetc();
	std::string token;
	const auto take = [&] {
		token += static_cast<char>(c);
		c = in->snextc();
	};

	while (c == '\n' || is_blank(c))
		c = in->snextc();
	if (c == '+' || c == '-')
		take();
	bool digit = false;
	bool point = false;
	while (is_digit(c) || (c == '.' && !point)) {
		digit = digit || c != '.';
		point = point || c == '.';
		take();
	}
	if (digit && (c == 'e' || c == 'E')) {
		take();
		if (c == '+' || c == '-')
			take();
		while (is_digit(c))
			take();
	}
	while (is_blank(c))
		c = in->snextc();
	if (c != '\n' && c != end)
		return false;

	char *converted_to = nullptr;
	const float value = std::strtof(token.c_str(), &converted_to);
	if (token.empty() || converted_to != token.c_str() + token.size() ||
	    std::isinf(value))
		return false;
	length = value;
	return true;
}

/* A length that could not be read leaves std::cin failed; see ruvok.h. */
void get_length(float &length)
{
	flush_output();
	if (!read_length(length))
		std::cin.setstate(std::ios::failbit);
}

} // namespace

void get_inches()
{
	std::cout << "Enter inches: ";
	get_length(inches);
}

void get_millimeters()
{
	std::cout << "Enter millimeters: ";
	get_length(millimeters);
}

namespace {

/*
 * The result line is flushed as soon as it is complete, so that a script
 * reading a pipe has the answer before the program has finished.
 *
 * The length is written as the float that it is.  An x87 unit (i386)
 * holds a product wider than a float, and a compiler may hand that wider
 * value on to the output unrounded; a volatile float has to be stored,
 * and so rounded, before it is read back.
 */
void write_result(const char *label, float length)
{
	const volatile float rounded = length;
	std::cout << label << rounded << '\n';
	flush_output();
	separator();
	std::cout << '\n';
}

} // namespace

void find_millimeters()
{
	millimeters = mm_conversion * inches;
	write_result("millimeters:\t", millimeters);
}

void find_inches()
{
	inches = in_conversion * millimeters;
	write_result("inches:\t", inches);
}
