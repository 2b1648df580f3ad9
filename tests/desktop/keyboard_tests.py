"""The keyboard, with real key presses: Enter in the Index Volume window,
Enter on a focused command button, F1, and where the focus goes after
indexing."""
import time
import unittest

from desktop import Catalogue, find, states, wait_until


def checked_volumes(main):
    volumes = wait_until(lambda: next(
        (c for c in _lists(main) if c.name.endswith("Available Volumes")), None),
        what="the volume list")
    return [volumes.getChildAtIndex(i).name for i in range(volumes.childCount)
            if "checked" in states(volumes.getChildAtIndex(i))]


def _lists(main):
    return [main.getChildAtIndex(i) for i in range(main.childCount)
            if main.getChildAtIndex(i).getRoleName() == "list"]


class KeyboardTest(unittest.TestCase):
    desktop = None

    def setUp(self):
        self.catalogue = Catalogue(self.desktop, volumes={"Old": ["C:\\old.txt"]})
        self.program = self.catalogue.program()
        self.main = self.program.top_level("KOB DELV")

    def tearDown(self):
        self.program.kill()

    def focus(self, accessible):
        accessible.queryComponent().grabFocus()
        wait_until(lambda: "focused" in states(accessible),
                   what=f"the focus on {accessible.name!r}")

    def search_box_has_the_focus(self):
        search = find(self.main, "text", "Search Text")
        return "active" in states(self.main) and "focused" in states(search)

    def test_enter_clicks_the_focused_command_button(self):
        self.assertEqual(checked_volumes(self.main), ["Old"])
        self.focus(find(self.main, "push button", "Invert Selection"))
        self.program.key("Return")
        wait_until(lambda: checked_volumes(self.main) == [], what="Enter to invert the ticks")
        # The button gives the focus to the search box, as a click does.
        wait_until(self.search_box_has_the_focus, what="the focus back in the search box")

    def test_f1_opens_the_about_window(self):
        wait_until(self.search_box_has_the_focus, what="the focus in the search box")
        self.program.key("F1")
        self.program.active("About", "dialog")
        self.program.key("Return")
        self.program.gone("About")

    def open_index_volume_window(self):
        self.focus(find(self.main, "push button", "Add Volume"))
        self.program.key("Return")  # Enter on a focused button opens the window
        window = self.program.active("Index Volume", "dialog")
        drive_box = find(window, "combo box", "Index Drive")
        wait_until(lambda: "focused" in states(drive_box), what="the focus in the drive box")
        return window

    def index_with_enter_on_begin(self, window, title):
        self.program.key("Tab")  # to Begin
        wait_until(lambda: "focused" in states(find(window, "push button", "Begin")),
                   what="the focus on Begin")
        self.program.key("Return")
        save = self.program.active("Ready To Write Volume...", "dialog")
        field = find(save, "text", "Volume Title")
        self.assertIsNotNone(field, "the save dialog's title field is named after its label")
        wait_until(lambda: "focused" in states(field), what="the focus in the title field")
        self.program.type(title)
        self.program.key("Return")
        self.program.active("Success")
        # The box belongs to the window that shows it, which gets the focus back.
        box = wait_until(lambda: self.program.window("Success"), what="the success box")
        owner = self.program.window("Index Volume")
        transient = self.desktop.run("xprop", "-id", str(box), "WM_TRANSIENT_FOR")
        self.assertEqual(int(transient.rsplit("#", 1)[1].strip(), 16), owner, transient)
        self.program.key("Return")
        self.program.gone("Index Volume")

    def test_enter_in_the_drive_box_does_nothing(self):
        window = self.open_index_volume_window()
        self.program.key("Return")
        time.sleep(0.5)  # a walk started by Enter would have opened the save dialog by now
        self.assertEqual(sorted(name for _, name in self.program.windows()),
                         ["Index Volume", "KOB DELV"])
        self.assertIsNotNone(find(window, "push button", "Begin"))
        self.index_with_enter_on_begin(window, "New")
        self.assertEqual(sorted(checked_volumes(self.main)), ["New", "Old"])

    def test_focus_is_back_in_the_search_box_after_every_indexing(self):
        for cycle in range(3):
            window = self.open_index_volume_window()
            self.index_with_enter_on_begin(window, f"Volume {cycle}")
            # The main window is active again, with the focus in the search box.
            wait_until(self.search_box_has_the_focus,
                       what=f"the focus back in the search box (indexing {cycle + 1})")
