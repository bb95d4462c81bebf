# SPDX-License-Identifier: ISC
"""A VTE terminal, the widget inside GNOME Terminal and most Linux
desktops, in a window of its own, driven through standard input.

usage: python3 vte_terminal.py COLUMNS ROWS COMMAND...

It runs COMMAND in a terminal of COLUMNS x ROWS on $DISPLAY and then
answers one request a line on standard input:

  type HEX     types the bytes that HEX spells, as keys would
  whole        the whole terminal: the scroll-back, then the screen
  screen       the screen alone, its top row first
  version      VTE's version

Each answer is its length in bytes on a line of its own, then the bytes.
It exits when standard input ends.
"""

import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Vte", "2.91")
from gi.repository import GLib, Gtk, Vte  # noqa: E402


def answer(text):
    data = text.encode()
    sys.stdout.buffer.write(b"%d\n" % len(data) + data)
    sys.stdout.buffer.flush()


def whole(terminal):
    """Every row from the first the terminal keeps to the last of the
    screen.  After an erase of the scroll-back VTE keeps numbering its
    rows from the start, and hands back the rows it dropped as blank
    ones, so the rows are taken from 0 to the cursor's row plus the
    height, never through the scroll bar's adjustment."""
    last = terminal.get_cursor_position()[1] + terminal.get_row_count()
    columns = terminal.get_column_count()
    # The *_format calls are new in 0.76, and the others deprecated there.
    if hasattr(terminal, "get_text_range_format"):
        text = terminal.get_text_range_format(
            Vte.Format.TEXT, 0, 0, last, columns - 1)[0]
    else:
        text = terminal.get_text_range(0, 0, last, columns - 1, None)[0]
    return text or ""


def screen(terminal):
    """The rows in view, which follow the output when nobody scrolls:
    the screen, its top row first."""
    if hasattr(terminal, "get_text_format"):
        text = terminal.get_text_format(Vte.Format.TEXT)
    else:
        text = terminal.get_text(None)[0]
    return text or ""


def main():
    columns, rows = int(sys.argv[1]), int(sys.argv[2])
    window = Gtk.Window()
    terminal = Vte.Terminal()
    terminal.set_size(columns, rows)
    terminal.set_scrollback_lines(1000)
    window.add(terminal)
    window.show_all()
    terminal.spawn_async(
        Vte.PtyFlags.DEFAULT, None, sys.argv[3:], None,
        GLib.SpawnFlags.DEFAULT, None, None, -1, None, None, None)

    def request(channel, condition):
        line = sys.stdin.readline()
        if not line:
            Gtk.main_quit()
            return False
        verb, _, argument = line.rstrip("\n").partition(" ")
        if verb == "type":
            terminal.feed_child(bytes.fromhex(argument))
            answer("")
        elif verb == "whole":
            answer(whole(terminal))
        elif verb == "screen":
            answer(screen(terminal))
        elif verb == "version":
            answer("VTE %d.%d.%d" % (Vte.get_major_version(),
                                     Vte.get_minor_version(),
                                     Vte.get_micro_version()))
        else:
            answer("unknown request: " + verb)
        return True

    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()),
                      GLib.PRIORITY_DEFAULT, GLib.IO_IN | GLib.IO_HUP,
                      request)
    Gtk.main()


main()
