"""The viewer as a screen reader meets it: the accessibility bus of a private
D-Bus session, the real program on it, its accessible tree and the events it
sends. Used by screen_reader.py, which runs inside dbus-run-session and
xvfb-run."""

import os
import subprocess
import threading
import time
from dataclasses import dataclass, field

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

import pyatspi  # noqa: E402


class Failure(Exception):
    """The program did not get where a step waited for it to be."""


def enable_accessibility():
    """Starts the accessibility bus of this D-Bus session (its launcher is
    activated by the first GetAddress) and says that assistive technology is
    on, so that toolkits export their trees. Qt looks once, at start-up: this
    runs before the program starts."""
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                  GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 20000, None)
    bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                  GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled", GLib.Variant("b", True))),
                  None, Gio.DBusCallFlags.NONE, 20000, None)


def wait_for(condition, timeout, what):
    """Handles AT-SPI events until condition() returns something true, and
    returns it; raises Failure naming `what` when the time runs out."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        left = deadline - time.monotonic()
        if left <= 0:
            raise Failure("waited %.0f s for %s" % (timeout, what))
        # Wake at least every 50 ms to look again at what sends no event.
        GLib.timeout_add(min(50, int(left * 1000) + 1), lambda: False)
        context.iteration(True)


def state_names(accessible):
    """The object's states as the program gives them now."""
    try:
        accessible.clear_cache()
        return {pyatspi.stateToString(s) for s in accessible.getState().getStates()}
    except GLib.Error:
        return {"defunct"}


@dataclass(eq=False)
class Node:
    """One object of the accessible tree, as read at one moment."""
    accessible: object
    role: str
    name: str
    states: set
    extents: tuple
    parent: "Node" = None
    children: list = field(default_factory=list)

    @property
    def showing(self):
        return "showing" in self.states

    def describe(self):
        return "%s %r" % (self.role, self.name)

    def path(self):
        """This object and its ancestors, innermost first."""
        names, node = [], self
        while node is not None:
            names.append(node.describe())
            node = node.parent
        return " < ".join(names)

    def text(self):
        """What the Text interface gives, or None when there is none."""
        try:
            text = self.accessible.queryText()
        except NotImplementedError:
            return None
        return text.getText(0, text.characterCount)

    def ancestors(self):
        node = self.parent
        while node is not None:
            yield node
            node = node.parent


def _read_node(accessible, parent):
    box = accessible.get_extents(pyatspi.DESKTOP_COORDS)
    extents = (box.x, box.y, box.width, box.height)
    return Node(accessible, accessible.getRoleName(), accessible.name or "",
                state_names(accessible), extents, parent)


def walk(root):
    """Every object under root, root first, read afresh: libatspi's cache is
    dropped first, so that what is read is what the program says now. An
    object that goes while it is read (a screen changing) starts the walk
    again."""
    for _ in range(50):
        try:
            return _walk_once(root)
        except GLib.Error:
            continue
    raise Failure("the tree kept changing while it was read")


def _walk_once(root):
    root.clear_cache()
    nodes = []

    def visit(accessible, parent):
        node = _read_node(accessible, parent)
        nodes.append(node)
        if parent is not None:
            parent.children.append(node)
        for child in accessible:
            if child is not None:
                visit(child, node)

    visit(root, None)
    return nodes


@dataclass
class Event:
    kind: str
    source: object
    role: str
    name: str
    detail1: int
    text: str


class EventLog:
    """The AT-SPI events that a screen reader acts on, as they come."""
    KINDS = ("focus:", "object:state-changed:focused", "object:state-changed:showing",
             "object:property-change:accessible-name", "object:text-changed",
             "object:announcement")

    def __init__(self):
        self.events = []
        for kind in self.KINDS:
            pyatspi.Registry.registerEventListener(self._on_event, kind)

    def _on_event(self, event):
        try:
            role, name = event.source.getRoleName(), event.source.name or ""
        except GLib.Error:
            role, name = "defunct", ""
        data = event.any_data
        self.events.append(Event(event.type, event.source, role, name, event.detail1,
                                 data if isinstance(data, str) else ""))

    def mark(self):
        return len(self.events)

    def since(self, mark):
        return self.events[mark:]


class Viewer:
    """The real quorvane-viewer, with its test trace on: its standard error
    names its window once drawn."""

    def __init__(self, binary, arguments, environment):
        self.lines = []
        self._process = subprocess.Popen([binary] + arguments, env=environment,
                                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                         stderr=subprocess.PIPE, text=True)
        threading.Thread(target=self._read, daemon=True).start()
        self.app = None

    def _read(self):
        for line in self._process.stderr:
            self.lines.append(line.rstrip("\n"))

    def running(self):
        return self._process.poll() is None

    def stop(self):
        if self.running():
            self._process.terminate()
            try:
                self._process.wait(15)
            except subprocess.TimeoutExpired:
                self._process.kill()
                self._process.wait()

    def _alive(self):
        if not self.running():
            raise Failure("the viewer ended; it wrote:\n" + "\n".join(self.lines))

    def window(self, timeout):
        """The X window id, once the window has drawn its first frame."""
        def named():
            self._alive()
            return next((l[7:] for l in self.lines if l.startswith("window ")), None)
        return wait_for(named, timeout, "the viewer's window")

    def application(self, timeout):
        """The program's accessible application, found by its process id,
        once its window is in the tree."""
        def find():
            self._alive()
            for app in pyatspi.Registry.getDesktop(0):
                try:
                    if app is not None and app.get_process_id() == self._process.pid \
                            and app.childCount > 0:
                        return app
                except GLib.Error:
                    continue
            return None
        self.app = wait_for(find, timeout, "the viewer on the accessibility bus")
        return self.app


def xdotool(*arguments):
    try:
        subprocess.run(["xdotool"] + list(arguments), check=True, timeout=30,
                       stdout=subprocess.DEVNULL)
    except (subprocess.CalledProcessError, subprocess.TimeoutExpired) as error:
        raise Failure("xdotool %s: %s" % (" ".join(arguments), error)) from error


def private_environment(home):
    """The program's environment: its own home and XDG folders (no other
    viewer to hand its files to, nothing left behind), the X platform, and
    the accessibility bridge on."""
    env = dict(os.environ)
    for name, sub in (("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"),
                      ("XDG_CACHE_HOME", "cache"), ("XDG_RUNTIME_DIR", "runtime"),
                      ("TMPDIR", "tmp")):
        path = os.path.join(home, sub)
        os.makedirs(path, mode=0o700, exist_ok=True)
        env[name] = path
    env.update(HOME=home, QT_QPA_PLATFORM="xcb", QT_MEDIA_BACKEND="gstreamer",
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
               QVN_VIEWER_TRACE="1")
    return env
