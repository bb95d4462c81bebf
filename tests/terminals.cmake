# SPDX-License-Identifier: ISC
# The table of terminals that the terminal tests run in, one row each, and
# all that follows from it: which terminals a build may name in
# RUVOK_TERMINALS, the tools that configuring looks for and what it says
# of them, the version it reads, the header that hands the drivers their
# tools, and, in tests/CMakeLists.txt, each terminal's tests and label.
# Where a tool is missing, the terminal's tests are there all the same,
# and skip saying why (and fail where all must run).
#
# ruvok_terminal(NAME DRIVER CLASS TOOLS PROGRAM=PACKAGE... VERSION WORD...
#                TIMEOUT SECONDS [ENVIRONMENT NAME=value...])
#   NAME         the terminal's name: its tests' label, the first part of
#                their names, and a word of RUVOK_TERMINALS
#   DRIVER       the class of tests/ that drives it
#   TOOLS        what it needs: each a program and the Debian packages that
#                have it, "," between two; RUVOK_PROGRAM holds its path
#   VERSION      the words that tell its version, the first a program of
#                its TOOLS; configuring shows the first line they print
#   TIMEOUT      how long each of its tests may take
#   ENVIRONMENT  what that needs beyond the clean environment of a probe
set(xtermjs_dir ${CMAKE_CURRENT_LIST_DIR}/xtermjs)
set(x Xvfb=xvfb xdpyinfo=x11-utils)

ruvok_terminal(tmux DRIVER Pane TOOLS tmux=tmux
	VERSION tmux -V TIMEOUT 60)
ruvok_terminal(xterm DRIVER Xterm TOOLS ${x} xdotool=xdotool xterm=xterm
	VERSION xterm -version TIMEOUT 120)
# (Python's lines, not semicolons, which would split CMake's list.)
ruvok_terminal(vte DRIVER Vte TOOLS ${x} vte=python3-gi,gir1.2-vte-2.91
	VERSION vte -c "import gi\ngi.require_version('Vte', '2.91')\nfrom gi.repository import Vte as v\nprint('VTE %d.%d.%d' % (v.get_major_version(), v.get_minor_version(), v.get_micro_version()))"
	TIMEOUT 120)
ruvok_terminal(kitty DRIVER Kitty TOOLS ${x} kitty=kitty
	VERSION kitty --version TIMEOUT 120)
ruvok_terminal(screen DRIVER Screen TOOLS screen=screen
	VERSION screen -v TIMEOUT 60)
ruvok_terminal(xtermjs DRIVER Xtermjs TOOLS node=nodejs xtermjs=npm
	VERSION node ${xtermjs_dir}/xtermjs_terminal.js --version TIMEOUT 60)
ruvok_terminal(urxvt DRIVER Urxvt
	TOOLS ${x} xdotool=xdotool urxvt=rxvt-unicode
	VERSION urxvt -help TIMEOUT 120)
# Konsole, a Qt program, needs a display even to tell its version.
ruvok_terminal(konsole DRIVER Konsole
	TOOLS ${x} xdotool=xdotool xclip=xclip konsole=konsole
	VERSION konsole --version ENVIRONMENT QT_QPA_PLATFORM=offscreen
	TIMEOUT 120)
ruvok_terminal(foot DRIVER Foot TOOLS sway=sway swaymsg=sway wtype=wtype
	foot=foot VERSION foot --version TIMEOUT 60)
