"""Drives the viewer as a keyboard and screen-reader user would, and hands
what it finds at each step to the rules of expectations.py."""

import time

import expectations as x
from atspi_session import Failure, state_names, walk, wait_for, xdotool

# How long an announcement or a focus change may lag behind the screen that
# caused it. Both are sent as the screen changes, before the tree that shows
# the new screen can be read, so this only bounds a failing wait.
SETTLE = 2

PHASES = {"harbour-match.qvnproof": "match", "harbour-other-signer.qvnproof": "details",
          "harbour-changed.qvnproof": "changed"}


def key_of(accessible):
    """The same object, whether met in an event or in a walk."""
    return accessible.path


class Session:
    def __init__(self, viewer, events, run, timeout):
        self.viewer = viewer
        self.events = events
        self.run = run
        self.timeout = timeout
        self.window = viewer.window(timeout)
        self.app = viewer.application(timeout)

    # ---- reading ----------------------------------------------------------

    def tree(self):
        return walk(self.app)

    def believed_showing(self):
        """What a client that caches states (as screen readers do) takes to
        be showing, from the showing events it was sent."""
        believed = {}
        for event in self.events.events:
            if event.kind == "object:state-changed:showing":
                believed[key_of(event.source)] = bool(event.detail1)
        return believed

    def _rules(self, phase, nodes):
        if self.run.dump:
            print("---- %s" % phase)
            for n in nodes:
                print("  " * len(list(n.ancestors())) + "%s %r %s %s" % (
                    n.role, n.name, n.extents, ",".join(sorted(n.states))))
        believed = self.believed_showing()
        by_node = {n.accessible: believed.get(key_of(n.accessible), False) for n in nodes}
        for rule, problems in x.generic_rules(nodes, by_node).items():
            self.run.check(phase, rule, problems)

    def _wait_for_node(self, test, what, timeout=None):
        return wait_for(lambda: next((n for n in self.tree() if test(n)), None),
                        timeout or self.timeout, what)

    # ---- the unlock -------------------------------------------------------

    def _field(self, package):
        """The password field of `package`'s unlock screen, once shown."""
        def ready(n):
            return n.role == x.PASSWORD_FIELD[0] and n.showing and any(
                a.role == "frame" and a.name.startswith(package) for a in n.ancestors())
        return self._wait_for_node(ready, "the unlock screen of " + package)

    def _focus_field(self, field):
        """Gives the window the X focus until the field reports the keyboard
        focus: without a window manager the first request is now and then
        lost."""
        for _ in range(10):
            xdotool("windowfocus", "--sync", self.window)
            try:
                return wait_for(lambda: "focused" in state_names(field.accessible), 3,
                                "the focused password field")
            except Failure:
                continue
        raise Failure("the password field never got the keyboard focus")

    def _type_password(self, field):
        mark = self.events.mark()
        self._focus_field(field)
        xdotool("key", "ctrl+a", "BackSpace")
        xdotool("type", "--delay", "5", x.PASSWORD)
        text = field.accessible.queryText()
        wait_for(lambda: text.characterCount == len(x.PASSWORD), self.timeout,
                 "the typed password in the field")
        leaks = []
        if x.PASSWORD in (field.text() or ""):
            leaks.append("the Text interface reads %r" % field.text())
        leaks += ["the event %s carries it" % e.kind for e in self.events.since(mark)
                  if x.PASSWORD in e.text or x.PASSWORD in e.name]
        self.run.check("unlock", "password not readable", leaks)

    def _shown(self, mark, role, name, what, showing=True):
        """Waits until an object of `role` (named `name`, unless None) shows,
        or with showing=False stops showing: by the event that says so, or
        failing that by a look at the tree once a second."""
        def by_event():
            return any(e.kind == "object:state-changed:showing" and e.detail1 == int(showing)
                       and e.role == role and (name is None or e.name == name)
                       for e in self.events.since(mark))
        looked = [time.monotonic()]

        def by_tree():
            if time.monotonic() - looked[0] < 1:
                return False
            looked[0] = time.monotonic()
            found = any(n.role == role and (name is None or n.name == name) and n.showing
                        for n in self.tree())
            return found == showing
        wait_for(lambda: by_event() or by_tree(), self.timeout, what)

    def unlock(self, package, check_screen):
        verdict, expected = x.VERDICTS[package]
        phase = PHASES[package]
        field = self._field(package)
        if check_screen:
            nodes = self.tree()
            self.run.check("unlock", "password field named",
                           [] if field.name == x.PASSWORD_FIELD[1]
                           else ["the field is %s" % field.path()])
            self.run.check("unlock", "names and roles",
                           x.names_and_roles(nodes, x.UNLOCK_SCREEN))
            self._rules("unlock", nodes)
        self._type_password(field)
        mark = self.events.mark()
        xdotool("key", "Return")
        heading = next(name for role, name in expected if role == "heading")
        self._shown(mark, "heading", heading, "the verdict of " + package)
        self._after_unlock(phase, verdict, mark)
        nodes = self.tree()
        self.run.check(phase, "names and roles", x.names_and_roles(nodes, expected))
        self._rules(phase, nodes)
        self._tab_to_first_action(phase)

    def _focus_event(self, mark, role, name, timeout):
        """Whether the focus went to an object of `role` named `name` since
        `mark`, waiting up to `timeout` seconds for it."""
        def moved():
            return any(e.kind == "focus:" and e.role == role and e.name == name
                       for e in self.events.since(mark))
        try:
            return wait_for(moved, timeout, "the focus on %s %r" % (role, name))
        except Failure:
            return False

    def _tab_to_first_action(self, phase):
        """From the verdict, Tab goes on to the screen's first action."""
        mark = self.events.mark()
        xdotool("key", "Tab")
        role, name = x.FIRST_ACTIONS.get(phase, x.FIRST_ACTION)
        self.run.check(phase, "tab to the first action",
                       [] if self._focus_event(mark, role, name, SETTLE) else [
                           "focus events after Tab: %s" % (
                               [e.role + " " + repr(e.name) for e in self.events.since(mark)
                                if e.kind == "focus:"] or "none")])

    def _after_unlock(self, phase, verdict, mark):
        """A screen reader speaks what gets the focus, an alert that appears
        and an announcement: one of them must carry the verdict. The focus
        then rests on the verdict or on the screen's first action."""
        def announcing(event):
            if verdict not in event.name and verdict not in event.text:
                return False
            if event.kind in ("focus:", "object:announcement"):
                return True
            if event.kind == "object:state-changed:focused":
                return event.detail1 == 1
            return event.kind == "object:state-changed:showing" and event.detail1 == 1 \
                and event.role in ("alert", "notification")

        def useful(n):
            return "focused" in n.states and n.showing and (
                verdict in n.name or (n.role == "push button" and n.name == "Check another file"))

        def announced():
            return any(announcing(e) for e in self.events.since(mark))

        def focused():
            return [n for n in self.tree() if "focused" in n.states]
        try:
            wait_for(lambda: announced() and any(useful(n) for n in focused()), SETTLE,
                     "the verdict announced and the focus on its screen")
        except Failure:
            pass
        self.run.check(phase, "verdict announced", [] if announced() else [
            "nothing announced %r; focus events since Enter: %s" % (
                verdict, [e.role + " " + repr(e.name) for e in self.events.since(mark)
                          if e.kind == "focus:"] or "none")])
        now = focused()
        self.run.check(phase, "focus after unlock", [] if any(useful(n) for n in now) else [
            "focused: %s" % ([n.path() for n in now] or "nothing")])

    # ---- dialogs ----------------------------------------------------------

    def about(self):
        """F1 opens About."""
        self._dialog("about", x.ABOUT_NAME, lambda: xdotool("key", "F1"), "Close")

    def record_details(self):
        """The toolbar's Record details button opens the record details, as
        a screen reader's action on the button would."""
        def press():
            button = next(n for n in self.tree() if (n.role, n.name) == x.RECORD_DETAILS_BUTTON
                          and n.showing)
            button.accessible.queryAction().doAction(0)
        self._dialog("record details", x.RECORD_DETAILS_NAME, press, "Close")

    def _dialog(self, phase, title, open_it, first):
        """`open_it` opens a dialog named like `title`, with the focus on its
        control `first`; while it is open it is all that shows, and when Esc
        closes it the focus goes back where it was."""
        before = [n for n in self.tree() if "focused" in n.states]
        mark = self.events.mark()
        xdotool("windowfocus", "--sync", self.window)
        open_it()
        self._shown(mark, "dialog", None, "the %s dialog" % phase)
        wait_for(lambda: any(e.kind == "focus:" and e.name == first
                             for e in self.events.since(mark)), self.timeout,
                 "the focus on " + first)
        self._wait_for_node(lambda n: n.role == "dialog" and n.showing,
                            "the %s dialog in the tree" % phase)
        nodes = self.tree()
        dialog = next(n for n in nodes if n.role == "dialog" and n.showing)
        self.run.check(phase, "dialog named", [] if title.match(dialog.name)
                       else ["the dialog is %s" % dialog.path()])
        inside = [n for n in nodes if n is dialog or dialog in n.ancestors()]
        around = set(dialog.ancestors())
        self.run.check(phase, "nothing behind the dialog",
                       ["showing behind: " + n.path() for n in nodes
                        if n.showing and n not in inside and n not in around])
        self._rules(phase, inside)
        mark = self.events.mark()
        xdotool("key", "Escape")
        self._shown(mark, "dialog", None, phase + " to close", showing=False)
        back = before and self._focus_event(mark, before[0].role, before[0].name, SETTLE)
        self.run.check(phase, "focus back after the dialog", [] if back else [
            "focused before: %s; focus events after Esc: %s" % (
                [n.path() for n in before] or "nothing",
                [e.role + " " + repr(e.name) for e in self.events.since(mark)
                 if e.kind == "focus:"] or "none")])
