# SPDX-License-Identifier: ISC
"""Saves the whole screen of the X server on $DISPLAY as a PNG.

usage: python3 snapshot.py PATH
"""

import sys

import gi

gi.require_version("Gdk", "3.0")
from gi.repository import Gdk  # noqa: E402

root = Gdk.get_default_root_window()
if root is None:
    sys.exit("snapshot.py: no X display")
Gdk.pixbuf_get_from_window(root, 0, 0, root.get_width(),
                           root.get_height()).savev(sys.argv[1], "png", [], [])
