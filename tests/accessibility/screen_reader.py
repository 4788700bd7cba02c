#!/usr/bin/python3
"""The real viewer as a screen reader meets it, through AT-SPI.

Starts quorvane-viewer on the sample packages under a private X server and
D-Bus session with accessibility on, unlocks each with the keyboard as a
user would (the password typed into the focused field, then Enter), and
checks the accessible tree and events against expectations.py: names and
roles, that the password cannot be read, that the verdict is announced, and
the rules every screen keeps; then the About dialog (F1) and the record
details.

Run by CTest; alone: tests/accessibility/screen_reader.py --viewer
build/bin/quorvane-viewer --examples examples [--dump]. Needs Debian's
python3 with python3-pyatspi (not another python3 on PATH)."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TIMEOUT = 60  # seconds for any one step; an event or a condition ends each wait sooner


def outside(args):
    """Runs this script again inside its own X server and D-Bus session,
    with a temporary home (where the accessibility bus puts its socket)."""
    home = tempfile.mkdtemp(prefix="qvn-a11y-")
    try:
        runtime = os.path.join(home, "runtime")
        os.makedirs(runtime, mode=0o700)
        env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=runtime)
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        env.pop("AT_SPI_BUS_ADDRESS", None)
        command = ["xvfb-run", "-a", "-s", "-screen 0 1600x1200x24 -noreset",
                   "dbus-run-session", "--", "/usr/bin/python3", os.path.abspath(__file__),
                   "--inside", "--viewer", args.viewer, "--examples", args.examples] \
            + (["--dump"] if args.dump else [])
        return subprocess.run(command, env=env, stdin=subprocess.DEVNULL).returncode
    finally:
        shutil.rmtree(home, ignore_errors=True)


class Run:
    """One run of the checks: what each rule found, against the known
    failures."""

    def __init__(self, dump):
        self.dump = dump
        self.results = []  # (phase, rule, problems)

    def check(self, phase, rule, problems):
        self.results.append((phase, rule, list(problems)))

    def report(self, known):
        failed = passed = expected = 0
        for rule in sorted({r for _, r, _ in self.results}):
            problems = [(phase, p) for phase, r, found in self.results if r == rule
                        for p in found]
            phases = sorted({phase for phase, r, _ in self.results if r == rule})
            if not problems and rule in known:
                print("FAIL  %s now holds (%s): take it off KNOWN_FAILURES" %
                      (rule, ", ".join(phases)))
                failed += 1
            elif not problems:
                print("PASS  %s (%s)" % (rule, ", ".join(phases)))
                passed += 1
            else:
                label = "XFAIL" if rule in known else "FAIL "
                print("%s %s%s" % (label, rule, " — known: " + known[rule] if rule in known
                                   else ""))
                for phase, problem in problems:
                    print("        [%s] %s" % (phase, problem))
                if rule in known:
                    expected += 1
                else:
                    failed += 1
        print("%d passed, %d failed, %d known failures" % (passed, failed, expected))
        return failed == 0


def inside(args):
    from atspi_session import EventLog, Failure, Viewer, enable_accessibility, \
        private_environment
    import expectations as x
    import driving

    enable_accessibility()
    events = EventLog()
    run = Run(args.dump)
    home = tempfile.mkdtemp(prefix="viewer-home-")
    env = private_environment(home)
    packages = list(x.VERDICTS)
    viewer = Viewer(args.viewer, [os.path.join(args.examples, packages[0])], env)
    started = time.monotonic()
    try:
        session = driving.Session(viewer, events, run, TIMEOUT)
        for index, package in enumerate(packages):
            if index > 0:
                # A second launch hands the package to the running window.
                second = subprocess.run([args.viewer, os.path.join(args.examples, package)],
                                        env=env, timeout=TIMEOUT, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                if second.returncode != 0:
                    raise Failure("a second launch with %s failed" % package)
            session.unlock(package, check_screen=index == 0)
            if index == 0:
                session.about()
                session.record_details()
    except Failure as failure:
        print("FAIL  the run stopped: %s" % failure)
        return 1
    finally:
        viewer.stop()
        shutil.rmtree(home, ignore_errors=True)
    ok = run.report(x.KNOWN_FAILURES)
    print("took %.1f s" % (time.monotonic() - started))
    return 0 if ok else 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--viewer", required=True, help="the quorvane-viewer program")
    parser.add_argument("--examples", required=True, help="the folder of sample packages")
    parser.add_argument("--dump", action="store_true", help="print each tree checked")
    parser.add_argument("--inside", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()
    args.viewer = os.path.abspath(args.viewer)
    args.examples = os.path.abspath(args.examples)
    if not args.inside:
        return outside(args)
    sys.path.insert(0, HERE)
    return inside(args)


if __name__ == "__main__":
    sys.exit(main())
