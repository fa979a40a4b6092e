#!/usr/bin/python3
"""Reads and drives the game through the accessibility bus, as a screen reader does.

  wait-app SECONDS              waits until the game is on the bus
  texts                         the field's static texts: "role<TAB>name<TAB>x y width height"
                                each, then "field<TAB>description<TAB>name"
  geometry                      "frame width height" and "field x y width height"
  press ITEM                    the menu item's press action
  await-name NAME SECONDS CMD   runs CMD (press ITEM, or a program), then waits for an
                                accessible-name change to NAME; prints the names seen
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
    else:
        sys.exit(f"unknown command {command}")


if __name__ == "__main__":
    main(sys.argv)
