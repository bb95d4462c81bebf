# SPDX-License-Identifier: ISC
"""Records a session with ruvok as an asciicast (version 2).

A shell runs in a pseudo-terminal of WIDTH by HEIGHT; this script types
"ruvok", the choice 1 and the length 3 into it, each once its prompt is
on the screen, and writes everything the terminal receives with the time
it arrived.  Nothing is written into the recording but what came through
the terminal.

usage: record.py RUVOK_DIRECTORY OUTPUT.cast
"""

import fcntl
import json
import os
import pty
import select
import signal
import struct
import sys
import termios
import time

# The final screen's 10 lines and the shell's prompt below them; the
# prompt that started ruvok is cleared away with the first screen.
WIDTH, HEIGHT = 80, 11

# What to wait for on the screen, then what to type, key by key.
SCRIPT = [
    ("$ ", "ruvok\r"),
    ("Choose 1 or 2:\t", "1\r"),
    ("Enter inches: ", "3\r"),
    ("\n$ ", ""),
]
THINK = 1.2  # seconds before a person starts typing
KEY = 0.25  # seconds between keys
LINGER = 3.0  # seconds the last screen stays in the picture


def main():
    directory, output = sys.argv[1], sys.argv[2]
    env = {
        "PATH": directory + ":/usr/bin:/bin",
        "PS1": "$ ",
        "TERM": "xterm-256color",
        "LANG": "C.UTF-8",
        "HOME": "/nonexistent",
    }
    pid, fd = pty.fork()
    if pid == 0:
        os.execve("/bin/sh", ["sh", "-i"], env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", HEIGHT, WIDTH, 0, 0))

    start = time.monotonic()
    events = []
    seen = ""

    def pump(until):
        """Reads what arrives until `until` (seconds from now) has passed."""
        nonlocal seen
        while True:
            left = until - time.monotonic()
            if left <= 0:
                return True
            ready, _, _ = select.select([fd], [], [], left)
            if not ready:
                return True
            try:
                data = os.read(fd, 65536)
            except OSError:
                return False
            if not data:
                return False
            text = data.decode("utf-8", "replace")
            events.append([round(time.monotonic() - start, 6), "o", text])
            seen += text

    deadline = time.monotonic() + 30
    for wait_for, keys in SCRIPT:
        while wait_for not in seen:
            if time.monotonic() > deadline or not pump(time.monotonic() + 0.05):
                sys.exit("record.py: gave up waiting for %r" % wait_for)
        seen = ""
        if not keys:
            break
        pump(time.monotonic() + THINK)
        for key in keys:
            os.write(fd, key.encode())
            pump(time.monotonic() + KEY)
    # The picture ends on the shell's prompt below ruvok's last screen,
    # which stays a while before the shell is hung up on.
    pump(time.monotonic() + LINGER)
    events.append([round(time.monotonic() - start, 6), "o", ""])
    os.kill(pid, signal.SIGHUP)
    os.waitpid(pid, 0)

    header = {"version": 2, "width": WIDTH, "height": HEIGHT,
              "env": {"TERM": env["TERM"], "SHELL": "/bin/sh"}}
    with open(output, "w", encoding="utf-8") as cast:
        cast.write(json.dumps(header) + "\n")
        for event in events:
            cast.write(json.dumps(event) + "\n")


if __name__ == "__main__":
    main()
