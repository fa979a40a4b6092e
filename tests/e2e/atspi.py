#!/usr/bin/python3
"""Reads and drives the game through the accessibility bus, as a screen reader does.

  wait-app SECONDS              waits until the game is on the bus
  texts                         the field's static texts: "role<TAB>name<TAB>x y width height"
                                each, then "field<TAB>description<TAB>name"
  geometry                      "frame width height" and "field x y width height"
  press ITEM                    the menu item's press action
  await-name NAME SECONDS CMD   runs CMD (press ITEM, or a program), then waits for an
                                accessible-name change to NAME; prints the names seen
  await-counts SECONDS WANT...  waits until the three texts read as one WANT does, each a
                                line like "targets=5;hits=0;misses=0" whose counts may be
                                fewer; prints the counts in that form, all three
"""

import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

APPLICATION = "Project1"


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == APPLICATION:
            return app
    return None


def game():
    app = application()
    if app is None:
        sys.exit("the game is not on the accessibility bus")
    return app


def find(root, role, name=None):
    return pyatspi.findDescendant(
        root, lambda node: node is not None and node.getRoleName() == role
        and (name is None or node.name == name))


def texts():
    field = find(game(), "canvas")
    if field is None:
        sys.exit("no field on the accessibility bus")
    for child in field:
        # The score's announcements are heard, not shown.
        if child.getRoleName() == "notification":
            continue
        extents = child.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        print(f"{child.getRoleName()}\t{child.name}\t"
              f"{extents.x} {extents.y} {extents.width} {extents.height}")
    print(f"field\t{field.description}\t{field.name}")


def geometry():
    app = game()
    frame = find(app, "frame")
    field = find(app, "canvas")
    if frame is None or field is None:
        sys.exit("no frame or no field on the accessibility bus")
    size = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    place = field.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    print("frame", size.width, size.height)
    print("field", place.x - size.x, place.y - size.y, place.width, place.height)


def press(item):
    node = find(game(), "menu item", item)
    if node is None:
        sys.exit(f"no menu item {item!r}")
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if "Press" not in names:
        sys.exit(f"menu item {item!r} offers {names}, no Press")
    action.doAction(names.index("Press"))


def await_name(name, seconds, command):
    seen = []
    outcome = {"found": False}

    def on_name(event):
        seen.append(event.source.name)
        if event.source.name == name:
            outcome["found"] = True
            pyatspi.Registry.stop()

    def trigger():
        if command[0] == "press":
            press(command[1])
        else:
            subprocess.run(command, check=True)
        return False

    def give_up():
        pyatspi.Registry.stop()
        return False

    game()
    pyatspi.Registry.registerEventListener(on_name, "object:property-change:accessible-name")
    GLib.idle_add(trigger)
    GLib.timeout_add(int(seconds * 1000), give_up)
    pyatspi.Registry.start()
    print("\n".join(seen))
    if not outcome["found"]:
        sys.exit(f"no name change to {name!r} within {seconds} s; seen {seen}")


COUNTS = ("targets", "hits", "misses")


def counts_now(field):
    """The three texts as {"targets": "5", ...}: each is named "targets = 5" and so on."""
    found = {}
    for child in field:
        # The score's announcements are heard, not shown.
        if child.getRoleName() == "notification":
            continue
        name, separator, value = (child.name or "").partition(" = ")
        if separator and name in COUNTS:
            found[name] = value
    return found


def counts_line(counts):
    return ";".join(f"{name}={counts.get(name, '?')}" for name in COUNTS)


def await_counts(seconds, wanted):
    """Reads the texts again at each change of a name, and every half second besides, so
    that a change made before the listener was in place is seen too."""
    field = find(game(), "canvas")
    if field is None:
        sys.exit("no field on the accessibility bus")
    wants = [dict(part.split("=", 1) for part in want.split(";")) for want in wanted]
    latest = {}

    def matched():
        return any(all(latest.get(name) == value for name, value in want.items())
                   for want in wants)

    def look(_event=None):
        latest.clear()
        latest.update(counts_now(field))
        if matched():
            pyatspi.Registry.stop()
        return True

    def give_up():
        pyatspi.Registry.stop()
        return False

    pyatspi.Registry.registerEventListener(look, "object:property-change:accessible-name")
    GLib.idle_add(lambda: look() and False)
    GLib.timeout_add(500, look)
    GLib.timeout_add(int(seconds * 1000), give_up)
    pyatspi.Registry.start()
    print(counts_line(latest))
    if not matched():
        sys.exit(1)


def main(argv):
    command = argv[1]
    if command == "wait-app":
        deadline = time.monotonic() + float(argv[2])
        while application() is None:
            if time.monotonic() > deadline:
                sys.exit("the game did not appear on the accessibility bus")
            time.sleep(0.1)
    elif command == "texts":
        texts()
    elif command == "geometry":
        geometry()
    elif command == "press":
        press(argv[2])
    elif command == "await-name":
        await_name(argv[2], float(argv[3]), argv[4:])
    elif command == "await-counts":
        await_counts(float(argv[2]), argv[3:])
    else:
        sys.exit(f"unknown command {command}")


if __name__ == "__main__":
    main(sys.argv)
