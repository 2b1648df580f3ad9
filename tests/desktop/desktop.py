"""A private desktop for the tests: an X server (Xvfb), a window manager
(openbox), a session D-Bus and the accessibility bus, started together and torn
down together, and the real program run on it and read through AT-SPI, as a
screen reader reads it, and driven with real key events (XTest, through
xdotool) and window-manager requests (wmctrl).

Outside CI a machine that cannot start this desktop skips the tests with the
reason; under CI (CI=true) it fails them.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77  # ctest's SKIP_RETURN_CODE for this lane

TOOLS = ("Xvfb", "openbox", "dbus-daemon", "dbus-send", "xdotool", "wmctrl", "xprop")
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


class DesktopUnavailable(Exception):
    """The machine cannot start the private desktop."""


def wait_until(condition, timeout=10.0, interval=0.05, what="the condition"):
    """Polls condition() until it returns something true; returns that."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            value = condition()
        except Exception:  # a window or accessible that is not there yet
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


class Desktop:
    """Xvfb + session D-Bus + AT-SPI bus + openbox, for one test process."""

    def __init__(self, width=1280, height=1024):
        self.size = (width, height)
        self.processes = []
        self.folder = tempfile.mkdtemp(prefix="kob-desktop-")
        self.env = None

    # -- start and stop --------------------------------------------------
    def start(self):
        missing = [tool for tool in TOOLS if shutil.which(tool) is None]
        if not os.path.exists(BUS_LAUNCHER):
            missing.append(BUS_LAUNCHER)
        try:
            import gi
            gi.require_version("Atspi", "2.0")
            import pyatspi  # noqa: F401  (read once the buses are up)
        except (ImportError, ValueError):
            missing.append("python3-pyatspi")
        if missing:
            raise DesktopUnavailable("missing: " + ", ".join(missing) +
                                     " (scripts/install-dependencies.sh installs them)")
        runtime = os.path.join(self.folder, "runtime")
        os.mkdir(runtime, 0o700)
        env = {key: value for key, value in os.environ.items()
               if not key.startswith(("QT_", "DBUS_", "AT_SPI", "WAYLAND", "XDG_", "DISPLAY"))}
        env.update(XDG_RUNTIME_DIR=runtime,
                   XDG_CONFIG_HOME=os.path.join(self.folder, "config"),
                   XDG_CACHE_HOME=os.path.join(self.folder, "cache"),
                   XDG_DATA_HOME=os.path.join(self.folder, "data"),
                   HOME=self.folder, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        self.env = env
        env["DISPLAY"] = ":" + self._start_reading(
            ["Xvfb", "-displayfd", "{fd}", "-screen", "0", f"{self.size[0]}x{self.size[1]}x24",
             "-nolisten", "tcp", "-noreset", "-auth", "/dev/null"], "the X server")
        env["DBUS_SESSION_BUS_ADDRESS"] = self._start_reading(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address={fd}"],
            "the session bus")
        self._spawn([BUS_LAUNCHER, "--launch-immediately"])
        wait_until(lambda: self._run(["dbus-send", "--session", "--print-reply",
                                      "--dest=org.a11y.Bus", "/org/a11y/bus",
                                      "org.a11y.Bus.GetAddress"]).returncode == 0,
                   what="the accessibility bus")
        # Assistive technology is on: toolkits expose their accessibility.
        self._run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                   "/org/a11y/bus", "org.freedesktop.DBus.Properties.Set",
                   "string:org.a11y.Status", "string:IsEnabled", "variant:boolean:true"])
        self._spawn(["openbox", "--sm-disable"])
        wait_until(lambda: self._run(["wmctrl", "-m"]).returncode == 0,
                   what="the window manager")
        os.environ.update({key: env[key] for key in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS")})
        return self

    def stop(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
        for process in reversed(self.processes):
            try:
                process.wait(timeout=3)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        self.processes.clear()
        shutil.rmtree(self.folder, ignore_errors=True)

    def __enter__(self):
        try:
            return self.start()
        except BaseException:
            self.stop()
            raise

    def __exit__(self, *exc):
        self.stop()

    # -- helpers ------------------------------------------------------------
    def _spawn(self, command, **kwargs):
        process = subprocess.Popen(command, env=self.env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   **kwargs)
        self.processes.append(process)
        return process

    def _start_reading(self, command, what):
        """Starts a server that writes its address to a file descriptor."""
        read_end, write_end = os.pipe()
        command = [part.replace("{fd}", str(write_end)) for part in command]
        try:
            process = self._spawn(command, pass_fds=(write_end,))
        except OSError as error:
            raise DesktopUnavailable(f"{what} cannot start: {error}")
        finally:
            os.close(write_end)
        with os.fdopen(read_end) as pipe:
            line = pipe.readline().strip()
        if not line:
            process.wait(timeout=5)
            raise DesktopUnavailable(f"{what} did not start (status {process.returncode})")
        return line

    def _run(self, command):
        return subprocess.run(command, env=self.env, stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=10)

    def run(self, *command):
        """Runs an X client (xdotool, wmctrl, xprop); returns its output."""
        result = self._run(list(command))
        if result.returncode != 0:
            raise AssertionError(f"{' '.join(command)} failed: {result.stderr.strip()}")
        return result.stdout


def main(tests):
    """Runs the unittest TestCase classes on one private desktop; returns an
    exit status for ctest (0, 1, or SKIP outside CI when there is no desktop)."""
    import unittest
    in_ci = os.environ.get("CI", "").lower() == "true"
    desktop = Desktop()
    try:
        desktop.__enter__()
    except DesktopUnavailable as why:
        if in_ci:
            print(f"FAIL: the test desktop cannot start under CI: {why}", file=sys.stderr)
            return 1
        print(f"SKIPPED: no test desktop on this machine: {why}", file=sys.stderr)
        return SKIP
    try:
        suite = unittest.TestSuite()
        for case in tests:
            case.desktop = desktop
            suite.addTests(unittest.defaultTestLoader.loadTestsFromTestCase(case))
        result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
        return 0 if result.wasSuccessful() else 1
    finally:
        desktop.stop()


# -- the program ------------------------------------------------------------

def accessibility():
    """pyatspi, imported once the desktop's buses are in the environment."""
    import gi
    gi.require_version("Atspi", "2.0")
    import pyatspi
    return pyatspi


class Program:
    """One run of the real KOB-DELV on the desktop, with its own catalogue home."""

    def __init__(self, desktop, executable, home, env=None):
        self.desktop = desktop
        self.executable = executable
        self.home = home
        self.extra_env = dict(env or {})
        self.process = None
        self.app = None
        self.window_id = None

    def start(self):
        env = dict(self.desktop.env)
        env.update(QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   QT_ACCESSIBILITY="1", KOB_DELV_HOME=self.home)
        env.update(self.extra_env)
        self.process = subprocess.Popen([self.executable], env=env, stdin=subprocess.DEVNULL)
        self.window_id = wait_until(lambda: self.window("KOB DELV"), timeout=20,
                                    what="the main window")
        self.app = wait_until(self._find_app, timeout=20, what="the program on the AT-SPI bus")
        # The main window is laid out once the window manager has framed it.
        wait_until(lambda: self.frame_extents(self.window_id), what="the window frame")
        return self

    def _find_app(self):
        pyatspi = accessibility()
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            if app is not None and app.get_process_id() == self.process.pid:
                app.set_cache_mask(0)  # read every fact afresh: the tests change them
                if app.childCount > 0:
                    return app
        return None

    def windows(self):
        """(window id, title) of the program's top-level windows, as the window
        manager lists them."""
        found = []
        for line in self.desktop.run("wmctrl", "-lp").splitlines():
            parts = line.split(None, 4)
            if len(parts) >= 4 and parts[2] == str(self.process.pid):
                found.append((int(parts[0], 16), parts[4] if len(parts) > 4 else ""))
        return found

    def window(self, title):
        for window_id, name in self.windows():
            if name == title:
                return window_id
        return None

    def frame_extents(self, window_id):
        """(left, right, top, bottom) of the window manager's frame."""
        output = self.desktop.run("xprop", "-id", str(window_id), "_NET_FRAME_EXTENTS")
        if "=" not in output:
            return None
        return tuple(int(part) for part in output.split("=", 1)[1].split(","))

    def client_geometry(self, window_id):
        """x, y, width, height of the window's client area on the screen."""
        values = {}
        for line in self.desktop.run("xdotool", "getwindowgeometry", "--shell",
                                     str(window_id)).splitlines():
            key, _, value = line.partition("=")
            values[key] = int(value) if value.lstrip("-").isdigit() else value
        return values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]

    def outer_size(self, window_id):
        left, right, top, bottom = self.frame_extents(window_id)
        _, _, width, height = self.client_geometry(window_id)
        return width + left + right, height + top + bottom

    def window_state(self, window_id):
        return self.desktop.run("xprop", "-id", str(window_id), "_NET_WM_STATE")

    def is_maximised(self, window_id):
        state = self.window_state(window_id)
        return "_NET_WM_STATE_MAXIMIZED_HORZ" in state and "_NET_WM_STATE_MAXIMIZED_VERT" in state

    def maximise(self, window_id):
        self.desktop.run("wmctrl", "-i", "-r", hex(window_id), "-b",
                         "add,maximized_vert,maximized_horz")

    def close(self, timeout=15):
        """Closes the main window as its close box does; returns the exit status."""
        self.desktop.run("wmctrl", "-i", "-c", hex(self.window_id))
        return self.wait(timeout)

    def wait(self, timeout=15):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            raise AssertionError("the program did not end")

    def kill(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    def key(self, *keys):
        """Real key presses (XTest) into the window that has the focus."""
        self.desktop.run("xdotool", "key", "--clearmodifiers", *keys)

    def type(self, text):
        self.desktop.run("xdotool", "type", "--delay", "10", text)

    # -- through AT-SPI ------------------------------------------------------
    def top_level(self, name, role=None):
        """The program's top-level accessible with this name, once it is there."""
        def find():
            for index in range(self.app.childCount):
                child = self.app.getChildAtIndex(index)
                if child is not None and child.name == name and (
                        role is None or child.getRoleName() == role):
                    return child
            return None
        return wait_until(find, what=f"the window \"{name}\"")

    def active(self, name, role=None):
        """The top-level window with this name once it is the active one, so
        that key presses reach it."""
        window = self.top_level(name, role)
        wait_until(lambda: "active" in states(window), what=f"the window \"{name}\" active")
        return window

    def gone(self, name):
        wait_until(lambda: all(self.app.getChildAtIndex(i).name != name
                               for i in range(self.app.childCount)),
                   what=f"the window \"{name}\" to close")


class EventLog:
    """The AT-SPI events of some kinds, as a screen reader receives them:
    (type, source name, detail1)."""

    def __init__(self, *kinds):
        self.kinds = kinds
        self.seen = []
        accessibility().Registry.registerEventListener(self._receive, *kinds)

    def _receive(self, event):
        try:
            name = event.source.name if event.source is not None else None
        except Exception:
            name = None
        self.seen.append((event.type, name, event.detail1))

    def wait_for(self, wanted, timeout=10.0, what="the event"):
        """Waits until an event satisfies wanted((type, name, detail1))."""
        from gi.repository import GLib
        context = GLib.MainContext.default()

        def arrived():
            while context.iteration(False):
                pass
            return any(wanted(event) for event in self.seen)
        return wait_until(arrived, timeout=timeout, interval=0.02,
                          what=f"{what} (seen: {self.seen[-8:]})")

    def close(self):
        accessibility().Registry.deregisterEventListener(self._receive, *self.kinds)


def descendants(accessible):
    """Every accessible below this one, depth first (the result list's rows
    excluded: there may be millions)."""
    found = []
    for index in range(accessible.childCount):
        child = accessible.getChildAtIndex(index)
        if child is None:
            continue
        found.append(child)
        if child.getRoleName() != "list" or child.childCount < 200:
            found.extend(descendants(child))
    return found


def find(accessible, role=None, name=None):
    for child in descendants(accessible):
        if (role is None or child.getRoleName() == role) and (name is None or child.name == name):
            return child
    return None


def states(accessible):
    pyatspi = accessibility()
    state_set = accessible.getState()
    return {pyatspi.stateToString(state) for state in state_set.getStates()}


# -- catalogues ---------------------------------------------------------------

class Catalogue:
    """A catalogue home made at test time: settings file and volumes."""

    PASSWORD = "secret"

    def __init__(self, desktop, width=None, height=None, volumes=None):
        self.desktop = desktop
        self.home = tempfile.mkdtemp(prefix="home-", dir=desktop.folder)
        tool = os.environ["KOB_TEST_TOOL"]
        subprocess.run([tool, "init"], input=self.PASSWORD + "\n", text=True, check=True,
                       capture_output=True, env={**desktop.env, "KOB_DELV_HOME": self.home})
        if width is not None:
            self.set_size(width, height)
        for title, lines in (volumes or {}).items():
            with open(os.path.join(self.home, "Volumes", title + ".kobt"), "wb") as volume:
                volume.write(b"".join(line.encode() + b"\r\n" for line in lines))
        # Two drives for the Index Volume window, the second one small.
        self.drives = {}
        for letter, files in (("C", ["c.txt"]), ("D", ["notes.txt", "photos/beach.jpg"])):
            root = os.path.join(self.desktop.folder, "drive-" + letter + os.path.basename(self.home))
            for name in files:
                os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
                open(os.path.join(root, name), "w").close()
            self.drives[letter] = root

    @property
    def settings_path(self):
        return os.path.join(self.home, "Kob-Delv.ini")

    def set_size(self, width, height):
        with open(self.settings_path, "rb") as settings:
            password = settings.read().split(b"\r\n")[0]
        with open(self.settings_path, "wb") as settings:
            settings.write(password + b"\r\n%d\r\n%d\r\n" % (width, height))

    def stored_size(self):
        with open(self.settings_path, "rb") as settings:
            lines = settings.read().split(b"\r\n")
        return float(lines[1]), float(lines[2])

    def program(self):
        return Program(self.desktop, os.environ["KOB_TEST_PROGRAM"], self.home, env={
            "KOB_DELV_REGISTRY": os.environ["KOB_TEST_REGISTRY"],
            "KOB_DELV_DRIVES": ";".join(f"{letter}={root}|DISK{letter}"
                                        for letter, root in self.drives.items()),
        }).start()
