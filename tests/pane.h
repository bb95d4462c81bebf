// SPDX-License-Identifier: ISC
#ifndef RUVOK_TEST_PANE_H
#define RUVOK_TEST_PANE_H

#include "terminal.h"

#include <sys/types.h>

#include <string>
#include <vector>

namespace terminal {

/* The tmux that configuring found, or "" where it found none. */
std::string tmux_program();

/*
 * A tmux server of its own, with one 80x24 pane running ruvok.  Its socket
 * lives in the pane's own folder, so that nothing is left behind in tmux's,
 * and the server, which leaves its parent, is stopped by its process id.
 */
class Pane : public Terminal {
      public:
	/*
	 * A traced pane runs ruvok under strace, with the trace in a file
	 * beside it.
	 */
	explicit Pane(bool traced = false);

	/*
	 * The harness's own tests put a stand-in in ruvok's place, or in
	 * tmux's: the words that start it.
	 */
	struct Standins {
		std::vector<std::string> program;
		std::vector<std::string> tmux;
	};

	explicit Pane(const Standins &s);

	~Pane() override;

	Pane(const Pane &) = delete;
	Pane &operator=(const Pane &) = delete;
	Pane(Pane &&) = delete;
	Pane &operator=(Pane &&) = delete;

	void type(const std::string &keys) const override;

	/* The pane as tmux hands it back: with tabs, or blanks for them. */
	std::string screen() const override;

	std::string whole() const override;

	std::string ended() const override;

	std::string trace() const;

      protected:
	/* For a stand-in of a driver that leaves its emulator running. */
	void leave_server_running() { server_ = -1; }

      private:
	void start(const std::vector<std::string> &program);

	/* tmux's client with the command words, on this pane's server. */
	Ran client(const std::vector<std::string> &words) const;

	/* What the client prints for the command words. */
	std::string tmux(const std::vector<std::string> &words) const;

	std::vector<std::string> tmux_;
	pid_t server_ = -1;
};

} // namespace terminal

#endif
