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

Pane::Pane(bool traced) : Terminal("tty"), tmux_{tmux_program()}
{
	start(
	    traced ? traced_ruvok_command(dir() + "/trace") : ruvok_command());
}

Pane::Pane(const Standins &s) : Terminal("tty"), tmux_(s.tmux)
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
	const std::string send = tmux() + " send-keys ";
	type_in_pieces(
	    keys,
	    [&](const std::string &text) { shell(send + "-l " + quote(text)); },
	    [&](char key) { shell(send + (key == '\r' ? "Enter" : "C-d")); });
}

std::string Pane::screen() const
{
	return shell(tmux() + " capture-pane -p");
}

std::string Pane::whole() const
{
	return shell(tmux() + " capture-pane -p -S -");
}

std::string Pane::ended() const
{
	return server_ > 0 && kill(server_, 0) == 0
	    ? ""
	    : "the tmux server is gone\n";
}

std::string Pane::about() const
{
	return shell(quote(tmux_) + "-V");
}

std::string Pane::trace() const
{
	return slurp(dir() + "/trace");
}

void Pane::start(const std::vector<std::string> &words)
{
	/*
	 * tmux hands the command to the user's login shell, which need not
	 * be a POSIX one, so the pane gets /bin/sh.  A tmux that cannot start
	 * fails the test now, not at a deadline; tmux 3.3 exits 0 even then,
	 * so the server must name its process.
	 */
	int started = 0;
	const std::string said = shell(tmux() +
	        " -f /dev/null start-server \\; set-option -g default-shell "
	        "/bin/sh \\; new-session -d -x " +
	        std::to_string(columns) + " -y " +
	        std::to_string(rows_on_screen) + " " + quote(session(words)) +
	        " 2>&1",
	    &started);
	const std::string pid =
	    shell(tmux() + " display-message -p '#{pid}' 2>&1");
	server_ = static_cast<decltype(server_)>(
	    std::strtol(pid.c_str(), nullptr, 10));
	if (started != 0 || !said.empty() || server_ <= 0)
		throw std::runtime_error(
		    "tmux did not start in " + dir() + ": " + said + pid);
}

std::string Pane::tmux() const
{
	return quote(tmux_) + "-S " + quote(dir() + "/socket");
}

} // namespace terminal
