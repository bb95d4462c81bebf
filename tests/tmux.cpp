// SPDX-License-Identifier: ISC
#include "pane.h"

#include "process.h"
#include "runner.h"
#include "terminal.h"
#include "terminals.h"

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace terminal {

std::string tmux_program()
{
	return RUVOK_TMUX;
}

Pane::Pane(bool traced) : Terminal("tmux"), tmux_{tmux_program()}
{
	start(
	    traced ? traced_ruvok_command(dir() + "/trace") : ruvok_command());
}

Pane::Pane(const Standins &s) : Terminal("tmux"), tmux_(s.tmux)
{
	start(s.program);
}

Pane::~Pane()
{
	stop_process(server_);
}

/* tmux takes Enter and Control-D by name, and the rest as text. */
void Pane::type(const std::string &keys) const
{
	const auto text = [&](const std::string &run) {
		tmux({"send-keys", "-l", run});
	};
	const auto named = [&](char key) {
		tmux({"send-keys", key == '\r' ? "Enter" : "C-d"});
	};
	type_in_pieces(keys, text, named);
}

std::string Pane::screen() const
{
	return tmux({"capture-pane", "-p"});
}

std::string Pane::whole() const
{
	return tmux({"capture-pane", "-p", "-S", "-"});
}

std::string Pane::ended() const
{
	return server_ > 0 && kill(server_, 0) == 0
	    ? ""
	    : "the tmux server is gone\n";
}

std::string Pane::trace() const
{
	return slurp(dir() + "/trace");
}

void Pane::start(const std::vector<std::string> &program)
{
	/*
	 * tmux runs the words of a command itself, with no shell between.
	 * A tmux that cannot start fails the test now, not at a deadline;
	 * tmux 3.3 exits 0 even then, so the server must name its process.
	 */
	std::vector<std::string> words = {"-f", "/dev/null", "new-session",
	    "-d", "-x", std::to_string(columns), "-y",
	    std::to_string(rows_on_screen)};
	const std::vector<std::string> command = session(program);
	words.insert(words.end(), command.begin(), command.end());
	const Ran started = client(words);
	const std::string pid = started.status == 0
	    ? tmux({"display-message", "-p", "#{pid}"})
	    : "";
	server_ = static_cast<decltype(server_)>(
	    std::strtol(pid.c_str(), nullptr, 10));
	if (started.status != 0 || !started.out.empty() ||
	    !started.err.empty() || server_ <= 0) {
		/*
		 * A server that started all the same goes now: the pane's
		 * destructor, which would stop it, is never run.
		 */
		stop_process(server_);
		server_ = -1;
		throw std::runtime_error("tmux did not start in " + dir() +
		    " (exit status " + std::to_string(started.status) +
		    "): " + started.out + started.err + pid);
	}
}

Ran Pane::client(const std::vector<std::string> &words) const
{
	std::vector<std::string> argv = tmux_;
	argv.insert(argv.end(), {"-S", dir() + "/socket"});
	argv.insert(argv.end(), words.begin(), words.end());
	return run(argv);
}

std::string Pane::tmux(const std::vector<std::string> &words) const
{
	return client(words).out;
}

} // namespace terminal
