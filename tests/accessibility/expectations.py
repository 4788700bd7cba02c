"""What a screen reader must find in the viewer: the names and roles of each
screen, the verdicts, and the rules that every screen keeps. Each rule
returns the problems it finds, as text; none means it holds."""

import re

PASSWORD = "quorvane sample"
PASSWORD_FIELD = ("password text", "Password or unlock key")

# The toolbar's buttons while a package is open (a wide window: no "More").
TOOLBAR = [("push button", "Record details"), ("push button", "Compare a file…"),
           ("push button", "Check a Quorvane"), ("push button", "Choose .qvnproof…"),
           ("push button", "About")]

# Every control of a screen, and the texts that carry its meaning, by role
# and name. The controls listed are all the controls on the screen (shown,
# whether or not scrolled into view), so that none goes unnamed or unlisted;
# the password field has rules of its own.
UNLOCK_SCREEN = TOOLBAR + [
    ("heading", "Check a Quorvane"),
    ("check box", "Show password"),
    ("push button", "Unlock"),
    ("push button", "Back to start"),
    ("push button", "Choose a .qvnproof package to check"),
]

MEDIA_PANEL = [("push button", "Save report…"), ("push button", "View larger"),
               ("push button", "Save verified media")]

# What the samples' photo says about itself (no EXIF): each fact's value and its Copy.
MEDIA_FACTS = [("text", "Media type (from the bytes)"),
               ("push button", "Copy Media type (from the bytes)"),
               ("text", "Pixel size"), ("push button", "Copy Pixel size")]

# package -> (what the screen reader must be told after the unlock, the
# screen's names and roles)
VERDICTS = {
    "harbour-match.qvnproof": (
        "This copy matches its Quorvane record.",
        TOOLBAR + MEDIA_PANEL + MEDIA_FACTS + [
            ("heading", "Verdict: This copy matches its Quorvane record."),
            ("push button", "Check another file"), ("push button", "Done"),
        ]),
    "harbour-other-signer.qvnproof": (
        "The file matches its recorded fingerprint, but the owner signature was not confirmed.",
        TOOLBAR + MEDIA_PANEL + MEDIA_FACTS + [
            ("heading", "The file matches its recorded fingerprint, but the owner signature "
                        "was not confirmed."),
            ("label", "File — confirmed. Decrypted media matches the fingerprint recorded in "
                      "this package."),
            ("label", "Signature — failed. Owner signature does not recover to the manifest "
                      "owner address."),
            ("push button", "Check another file"), ("push button", "Done"),
        ]),
    "harbour-changed.qvnproof": (
        "This copy does not match its Quorvane record.",
        TOOLBAR + [
            ("heading", "Verdict: This copy does not match its Quorvane record."),
            ("push button", "Copy Recorded fingerprint"),
            ("push button", "Copy Fingerprint of this copy"),
            ("push button", "Check another file"), ("push button", "What “changed” means"),
            ("push button", "Save report…"), ("push button", "Back to start"),
        ]),
}

# The first action of every verdict screen: Tab from the verdict goes there
# (on the changed screen, the Copy of the recorded fingerprint below it).
FIRST_ACTION = ("push button", "Check another file")
FIRST_ACTIONS = {"changed": ("push button", "Copy Recorded fingerprint")}

# Shown on a verdict screen once this window has checked several packages
# (the samples are opened one after another in one window).
REPORT_OF_ALL = re.compile(r"^Save report of all \d+ checked packages…$")

ABOUT_NAME = re.compile(r"^QuorvaneFile Viewer \S+$")
RECORD_DETAILS_BUTTON = ("push button", "Record details")
RECORD_DETAILS_NAME = re.compile(r"^Record details$")

# The rules that fail on the program as it is, and why. A rule listed here
# that holds fails the run: take it off the list with its fix.
KNOWN_FAILURES = {}

# Roles whose objects a screen reader can only present by their name.
NAMED_ROLES = {"push button", "check box", "alert", "label", "heading", "dialog",
               "password text", "text", "entry", "image", "progress bar", "page tab list"}
CONTROL_ROLES = {"push button", "check box", "password text", "text", "entry"}


def shown(node):
    """Shown by the program, whether or not scrolled into view: Qt gives a
    hidden object no extents."""
    return node.extents[2] > 0 and node.extents[3] > 0


def find(nodes, role, name):
    return [n for n in nodes if n.role == role and n.name == name and shown(n)]


def names_and_roles(nodes, expected):
    """Every expected (role, name) is shown, and every control shown is
    expected."""
    problems = ["missing: %s %r" % (role, name)
                for role, name in expected if not find(nodes, role, name)]
    wanted = set(expected)
    problems += ["not expected: " + n.path() for n in nodes
                 if n.role in CONTROL_ROLES and shown(n) and (n.role, n.name) not in wanted
                 and n.role != PASSWORD_FIELD[0]
                 and not (n.role == "push button" and REPORT_OF_ALL.match(n.name))]
    return problems


def no_empty_names(nodes):
    return ["no name: " + n.path() for n in nodes
            if n.showing and n.role in NAMED_ROLES and not n.name.strip()]


def no_dangling_names(nodes):
    """A name that ends in a space or a colon lost the value it introduces
    ("Open package " with no package)."""
    return ["dangling: " + n.path() for n in nodes
            if n.showing and n.name and (n.name[-1].isspace() or n.name.endswith(":"))]


def no_nested_repeats(nodes):
    """A text inside an object that already says it ("FREE VIEWER" inside
    "FREE VIEWER", "RESULT" inside "Result: Match") is read twice."""
    containers = {"label", "heading", "image", "push button", "check box", "alert"}
    return ["repeats its parent: " + n.path() for n in nodes
            if n.showing and n.name and n.parent is not None and n.parent.role in containers
            and n.name.casefold() in n.parent.name.casefold()]


def nothing_hidden_showing(nodes, believed_showing):
    """No progress bar or Cancel button while nothing runs, and nothing off
    screen, is reported showing: neither when asked now nor by the events a
    caching client (a screen reader) has received."""
    problems = []
    for n in nodes:
        said = n.showing or believed_showing.get(n.accessible, False)
        if not said:
            continue
        if n.role == "progress bar" or (n.role == "push button" and n.name == "Cancel"):
            problems.append("showing while idle: " + n.path())
        elif not shown(n) and n.role not in ("application",):
            problems.append("showing but not shown: " + n.path())
    return problems


def generic_rules(nodes, believed_showing):
    """The rules that every settled screen keeps, by name."""
    return {
        "no empty names": no_empty_names(nodes),
        "no dangling names": no_dangling_names(nodes),
        "no nested repeats": no_nested_repeats(nodes),
        "nothing hidden showing": nothing_hidden_showing(nodes, believed_showing),
    }
