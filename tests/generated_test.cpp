// SPDX-License-Identifier: ISC
/*
 * Generated input: hundreds of answers put together from pieces whose
 * meaning is known as they are made.  Each length is a float printed with
 * nine significant digits, which read back to that very float, or a text
 * whose value is known otherwise, so the expected screens never lean on
 * the strtof that ruvok itself calls.  A small model of the two reads
 * takes the input apart again, and the program must agree with it byte
 * for byte.  The seed is printed; RUVOK_SEED runs the same inputs again.
 */
#include "runner.h"
#include "screens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace screens;

namespace {

constexpr int inputs = 600;
constexpr int workers = 8;

/* Every length text made so far, with its float, or none if refused. */
using Known = std::map<std::string, std::optional<float>>;

bool is_digit(int c)
{
	return c >= '0' && c <= '9';
}

bool is_blank(char c)
{
	return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

bool is_space(char c)
{
	return is_blank(c) || c == '\n';
}

/*
 * The model's reading of the input, one read at a time.  length() follows
 * read_length in src/conversion.cpp, where the rule is written in full;
 * the two change together, with the manual's "Reading the answers".
 */
class Reader {
      public:
	explicit Reader(const std::string &input) : in_(input) {}

	/*
	 * The menu choice, if the integer read gives 1 or 2; 0 for every
	 * other outcome, all of which ruvok treats alike.
	 */
	int choice()
	{
		skip_space();
		bool negative = false;
		if (more() && (in_[pos_] == '+' || in_[pos_] == '-'))
			negative = in_[pos_++] == '-';
		std::string digits;
		while (more() && is_digit(in_[pos_]))
			digits += in_[pos_++];
		const std::size_t first = digits.find_first_not_of('0');
		const std::string value =
		    first == std::string::npos ? "0" : digits.substr(first);
		if (digits.empty() || negative ||
		    (value != "1" && value != "2"))
			return 0;
		return value[0] - '0';
	}

	/*
	 * The length, or none if the read fails.  A complete number followed
	 * by nothing but blanks on its line must be one of the known texts.
	 */
	std::optional<float> length(const Known &known)
	{
		skip_space();
		const std::optional<std::string> token = number();
		while (is_blank(static_cast<char>(peek())))
			pos_++;
		if (!token || (more() && peek() != '\n'))
			return std::nullopt;
		const auto it = known.find(*token);
		if (it == known.end()) {
			ADD_FAILURE() << "the model cannot tell the value of "
			              << token->substr(0, 40);
			return std::nullopt;
		}
		return it->second;
	}

      private:
	bool more() const { return pos_ < in_.size(); }

	int peek() const { return more() ? in_[pos_] : -1; }

	/* Takes a sign and digits, then digits, as long as `wanted` says. */
	void take(std::string &token, bool (*wanted)(int))
	{
		if (peek() == '+' || peek() == '-')
			token += in_[pos_++];
		while (more() && wanted(peek()))
			token += in_[pos_++];
	}

	/* A number's text, or none if it is incomplete. */
	std::optional<std::string> number()
	{
		std::string token;
		take(token, [](int c) { return is_digit(c) || c == '.'; });
		/* At most one point: a second one ends the number. */
		const std::size_t second = token.find('.', token.find('.') + 1);
		if (second != std::string::npos) {
			pos_ -= token.size() - second;
			token.erase(second);
		}
		if (token.find_first_of("0123456789") == std::string::npos)
			return std::nullopt;
		if (peek() != 'e' && peek() != 'E')
			return token;
		token += in_[pos_++];
		const std::size_t exponent = token.size();
		take(token, [](int c) { return is_digit(c); });
		if (token.find_first_of("0123456789", exponent) ==
		    std::string::npos)
			return std::nullopt;
		return token;
	}

	void skip_space()
	{
		while (more() && is_space(in_[pos_]))
			pos_++;
	}

	const std::string &in_;
	std::size_t pos_ = 0;
};

std::string number(float f)
{
	char buf[64];
	(void)std::snprintf(buf, sizeof buf, "%g", static_cast<double>(f));
	return buf;
}

struct Expected {
	std::string out;
	int status;
	bool length_read; /* the run got as far as the length */
};

Expected predict(const std::string &input, const Known &known)
{
	const float per_inch = 25.4F;
	const float per_millimeter = 0.0393700787F;

	Reader reader(input);
	const int choice = reader.choice();
	if (choice == 0)
		return {choice_refused(), 1, false};
	const Direction &d = choice == 1 ? to_mm : to_in;
	const std::optional<float> length = reader.length(known);
	if (!length)
		return {length_refused(d), 1, true};
	/* Rounded to a float as ruvok rounds it: see write_result. */
	const volatile float result =
	    *length * (choice == 1 ? per_inch : per_millimeter);
	return {converted(d, number(*length), number(result)), 0, true};
}

template <typename T>
const T &pick(std::mt19937_64 &rng, const std::vector<T> &v)
{
	return v[std::uniform_int_distribution<std::size_t>(0, v.size() - 1)(
	    rng)];
}

/* Texts whose value is known without reading them as a number. */
Known fixed_lengths()
{
	const float smallest = std::numeric_limits<float>::denorm_min();
	return {
	    {"1e-46", 0.0F},
	    {"-1e-46", -0.0F},
	    {"1e-45", smallest},
	    {"0." + std::string(2000, '0') + "1", 0.0F},
	    {"254." + std::string(2000, '0'), 254.0F},
	    {"1" + std::string(2000, '0') + "e-2000", 1.0F},
	    {"." + std::string(2500, '3'), static_cast<float>(1.0 / 3)},
	    {"1e39", std::nullopt},
	    {"-1e39", std::nullopt},
	    {std::string(3000, '9'), std::nullopt},
	};
}

/* Texts that are no length at all, whatever follows them. */
const std::vector<std::string> no_lengths = {"", ".", "+", "-", "e5", "3e",
    "3e+", "+.e1", "inf", "-inf", "nan", "INF", "0x10", "0x1p3", "x", "\x80",
    "\xc3\xa9", std::string(1, '\0')};

/*
 * A float from anywhere in the range, or a few digits after the point.
 * Each draw from rng changes it, which cppcheck does not see.
 */
// cppcheck-suppress constParameterReference
float random_float(std::mt19937_64 &rng)
{
	if (rng() % 2 == 0)
		return static_cast<float>(
		    static_cast<double>(rng() % 10000000) /
		    static_cast<double>(rng() % 2 == 0 ? 100 : 1000));
	for (;;) {
		const auto bits = static_cast<std::uint32_t>(rng());
		float f;
		std::memcpy(&f, &bits, sizeof f);
		if (std::isfinite(f))
			return f;
	}
}

/* Nine significant digits, in one of the spellings that keep the value. */
std::string spell(std::mt19937_64 &rng, float f)
{
	char buf[64];
	const bool exponent = rng() % 3 == 0;
	(void)std::snprintf(buf, sizeof buf, exponent ? "%.8e" : "%.9g",
	    static_cast<double>(f));
	std::string s = buf;
	const std::size_t sign = s[0] == '-' ? 1 : 0;
	switch (rng() % 6) {
	case 0:
		if (sign == 0)
			s.insert(0, "+");
		break;
	case 1:
		s.insert(sign, "00");
		break;
	case 2:
		if (s.find('.') != std::string::npos) {
			const std::size_t e = s.find('e');
			s.insert(e == std::string::npos ? s.size() : e, "000");
		}
		break;
	case 3:
		if (s.compare(sign, 2, "0.") == 0)
			s.erase(sign, 1);
		break;
	case 4:
		std::replace(s.begin(), s.end(), 'e', 'E');
		break;
	default:
		break;
	}
	return s;
}

/* What may follow a length on its line, and what may not. */
const std::vector<std::string> good_tails = {
    "", "\n", " \n", "\t\r\n", " \v\f ", "\nabc\n", "\r\n3\n", "  \n\n"};
const std::vector<std::string> bad_tails = {"abc", " abc", ",4", " 1/2", "in",
    "mm", "x", " 4", "\t5\n", "\x80", std::string(1, '\0'), "/2", " .",
    "\r3\n"};

const std::vector<std::string> blank_tails = {"", "\n", " \n\n"};
const std::vector<std::string> leads = {"", " ", "\n", "\n \t\n", "\r\n"};
const std::vector<std::string> good_choices = {"1", "2", "01", "+2", "0002"};
const std::vector<std::string> bad_choices = {
    "0", "3", "-1", "-2", "99999999999", "-2147483649", "x", "+", ".5", "e"};
const std::vector<std::string> separators = {
    "\n", " ", "\t", "\n\n", "  \n ", "\r\n"};

std::string generate(std::mt19937_64 &rng, Known &known)
{
	static const Known fixed = fixed_lengths();
	std::string length;
	const auto kind = rng() % 10;
	if (kind < 5) {
		const float f = random_float(rng);
		length = spell(rng, f);
		known[length] = f;
	} else if (kind < 7) {
		const auto it = std::next(
		    fixed.begin(), static_cast<long>(rng() % fixed.size()));
		length = it->first;
		known.insert(*it);
	} else {
		length = pick(rng, no_lengths);
	}

	/* Nothing may join the choice and the length into one number. */
	std::string separator = pick(rng, separators);
	if (!length.empty() && !is_digit(length[0]) && rng() % 3 == 0)
		separator.clear();
	/* With no length at all, the tail would be read as the length. */
	const std::vector<std::string> *tails = &good_tails;
	if (length.empty())
		tails = &blank_tails;
	else if (rng() % 3 == 0)
		tails = &bad_tails;
	const std::string &tail = pick(rng, *tails);
	return pick(rng, leads) +
	    pick(rng, rng() % 4 == 0 ? bad_choices : good_choices) + separator +
	    length + tail;
}

std::string printable(const std::string &s)
{
	std::string out;
	for (const char byte : s.substr(0, 200)) {
		const auto c = static_cast<unsigned char>(byte);
		if (c >= 0x20 && c < 0x7f && c != '\\') {
			out += byte;
		} else {
			char buf[8];
			(void)std::snprintf(buf, sizeof buf, "\\x%02x", c);
			out += buf;
		}
	}
	return s.size() > 200 ? out + "..." : out;
}

/* Runs every input, a few at a time. */
std::vector<Result> run_all(const std::vector<std::string> &cases)
{
	std::vector<Result> results(cases.size());
	std::vector<std::thread> pool;
	pool.reserve(workers);
	std::atomic<std::size_t> next{0};
	for (int w = 0; w < workers; w++)
		pool.emplace_back([&] {
			for (std::size_t i; (i = next++) < cases.size();)
				results[i] = run_ruvok(cases[i]);
		});
	for (std::thread &t : pool)
		t.join();
	return results;
}

std::string last_bytes(const std::string &s)
{
	return printable(s.substr(s.size() > 80 ? s.size() - 80 : 0));
}

bool agrees(const Result &r, const Expected &e)
{
	return r.out == e.out && r.status == e.status && r.err.empty();
}

void report(const std::string &input, const Result &r, const Expected &e)
{
	ADD_FAILURE() << "input \"" << printable(input) << "\"\n"
	              << "status " << r.status << ", model " << e.status
	              << "\nstderr \"" << r.err << "\"\n"
	              << "output tail \"" << last_bytes(r.out) << "\"\n"
	              << "model tail  \"" << last_bytes(e.out) << "\"";
}

TEST(Generated, ProgramAgreesWithModel)
{
	const char *env = std::getenv("RUVOK_SEED");
	const unsigned long long seed =
	    env != nullptr ? std::strtoull(env, nullptr, 0) : 20261211ULL;
	std::cout << "seed " << seed << " (set RUVOK_SEED to change it)\n";

	std::mt19937_64 rng(seed);
	Known known;
	std::vector<std::string> cases;
	cases.reserve(inputs);
	for (int i = 0; i < inputs; i++)
		cases.push_back(generate(rng, known));

	const std::vector<Result> results = run_all(cases);

	int disagreements = 0;
	int converted_runs = 0;
	int refused_lengths = 0;
	int refused_choices = 0;
	for (std::size_t i = 0; i < cases.size(); i++) {
		const Expected e = predict(cases[i], known);
		const Result &r = results[i];
		if (e.status == 0)
			converted_runs++;
		else if (e.length_read)
			refused_lengths++;
		else
			refused_choices++;
		if (agrees(r, e))
			continue;
		if (++disagreements <= 5)
			report(cases[i], r, e);
	}
	std::cout << converted_runs << " converted, " << refused_lengths
	          << " lengths refused, " << refused_choices
	          << " choices refused, " << disagreements
	          << " disagreements\n";

	/* A generator that never reaches one of the outcomes proves nothing. */
	EXPECT_GT(converted_runs, 0);
	EXPECT_GT(refused_lengths, 0);
	EXPECT_GT(refused_choices, 0);
}

/*
 * The harness's own guard: a stand-in that takes ruvok's place on one
 * input and gets one thing wrong must disagree with the model.  It is a
 * shell script, given the predicted output as $1.
 */
TEST(GeneratedHarness, ReportsEachFaultOfAStandIn)
{
	const std::string input = "x\n";
	const Expected e = predict(input, {});
	ASSERT_EQ(e.status, 1);
	struct Standin {
		const char *fault;
		const char *script;
	};
	for (const Standin &s : {
	         Standin{"wrong in the last byte alone",
	             "printf %s \"$1\" | head -c -1; printf x; exit 1"},
	         Standin{"a word on standard error",
	             "printf %s \"$1\"; echo stray >&2; exit 1"},
	     }) {
		const Result r =
		    run_program({"sh", "-c", s.script, "sh", e.out}, input,
		        In::bytes, Out::captured, no_limit);
		EXPECT_FALSE(agrees(r, e)) << s.fault;
	}
}

} // namespace
