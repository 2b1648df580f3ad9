"""The windows as a screen reader reads them over AT-SPI: roles, names, the
result list's rows, actions."""
import unittest

from desktop import Catalogue, EventLog, descendants, find, states, wait_until

HITS = ["[Backup]:\\Photos\\beach.jpg", "[Backup]:\\Photos\\Beach Party\\dune.png"]


def unnamed_focusable(window):
    """Controls a user can reach that have no name."""
    return [f"{child.getRoleName()} in {child.parent.name!r}" for child in descendants(window)
            if "focusable" in states(child) and not child.name.strip()
            and child.getRoleName() not in ("list item", "filler")]


class AccessibilityTest(unittest.TestCase):
    desktop = None

    @classmethod
    def setUpClass(cls):
        cls.catalogue = Catalogue(cls.desktop, volumes={
            "Backup": ["C:\\Photos\\beach.jpg", "C:\\Photos\\Beach Party\\dune.png",
                       "C:\\Music\\song.mp3"],
            "Games 1": ["D:\\SETUP.EXE"],
        })
        cls.program = cls.catalogue.program()
        cls.main = cls.program.top_level("KOB DELV")

    @classmethod
    def tearDownClass(cls):
        cls.program.kill()

    def control(self, role, name):
        found = find(self.main, role, name)
        self.assertIsNotNone(found, f"no {role} named {name!r} in {self.names(self.main)}")
        return found

    @staticmethod
    def names(window):
        return [(child.getRoleName(), child.name) for child in descendants(window)]

    def test_main_window_is_a_frame_whose_controls_have_their_labels_names(self):
        self.assertEqual(self.main.getRoleName(), "frame")
        self.control("text", "Search Text")
        self.control("list", "2 Available Volumes")
        self.control("list", "Found Files")
        self.control("progress bar", "Total")
        self.control("progress bar", "Volume")
        self.assertEqual(unnamed_focusable(self.main), [])
        # The hidden button that measures the layout unit is no control of the user's.
        self.assertEqual([c for c in descendants(self.main)
                          if c.getRoleName() == "push button" and not c.name], [])

    def test_banner_is_a_described_picture_that_opens_the_about_window(self):
        banner = self.control("image", "KOB DELV banner")
        self.assertTrue(banner.description)
        action = banner.queryAction()
        names = [action.getName(index).lower() for index in range(action.nActions)]
        self.assertIn("press", names)
        action.doAction(names.index("press"))
        about = self.program.active("About", "dialog")
        for picture in ("KOB DELV picture",):
            self.assertIsNotNone(find(about, "image", picture))
        self.assertEqual(unnamed_focusable(about), [])
        self.program.key("Return")  # OK is the About window's default button
        self.program.gone("About")

    def test_result_rows_are_list_items_named_by_their_hit_lines(self):
        search = self.control("text", "Search Text")
        search.queryComponent().grabFocus()
        wait_until(lambda: "focused" in states(search), what="the search box's focus")
        self.program.type("beach")
        added = EventLog("object:children-changed:add")
        try:
            self.program.key("Return")
            results = wait_until(lambda: find(self.main, "list", "Found 2 Files"),
                                 what="the result list named \"Found 2 Files\"")
            # The new rows are told, with their number.
            added.wait_for(lambda event: event[1] == "Found 2 Files" and event[2] == len(HITS)
                           or event[1] == "Found Files" and event[2] == len(HITS),
                           what="the rows' arrival")
        finally:
            added.close()
        self.assertIn("manages descendants", states(results))
        self.assertEqual(results.childCount, len(HITS))
        rows = [results.getChildAtIndex(index) for index in range(results.childCount)]
        self.assertEqual([row.getRoleName() for row in rows], ["list item"] * len(HITS))
        self.assertEqual([row.name for row in rows], HITS)

        # The keyboard moves through the rows; the current one is selected and
        # focused, and a screen reader is told so.
        events = EventLog("object:state-changed:focused", "object:state-changed:selected")
        try:
            results.queryComponent().grabFocus()
            wait_until(lambda: "focused" in states(results), what="the list's focus")
            self.program.key("Down", "Down")
            second = results.getChildAtIndex(1)
            wait_until(lambda: {"selected", "focused"} <= states(second),
                       what="the second row selected and focused")
            self.assertNotIn("selected", states(results.getChildAtIndex(0)))
            for change in ("object:state-changed:focused", "object:state-changed:selected"):
                events.wait_for(lambda event: event == (change, HITS[1], 1),
                                what=f"{change} of the second row")
        finally:
            events.close()


class OtherWindowsTest(unittest.TestCase):
    desktop = None

    @classmethod
    def setUpClass(cls):
        cls.catalogue = Catalogue(cls.desktop)
        cls.program = cls.catalogue.program()
        cls.main = cls.program.top_level("KOB DELV")

    @classmethod
    def tearDownClass(cls):
        cls.program.kill()

    def press(self, name):
        button = find(self.main, "push button", name)
        action = button.queryAction()
        action.doAction(0)

    def test_index_volume_window_names_its_controls_and_hides_its_helpers(self):
        self.press("Add Volume")
        window = self.program.top_level("Index Volume", "dialog")
        try:
            self.assertIsNotNone(find(window, "combo box", "Index Drive"))
            self.assertIsNotNone(find(window, "list", "File List"))
            self.assertIsNotNone(find(window, "progress bar", "Progress"))
            picture = find(window, "image")
            self.assertTrue(picture is not None and picture.name and picture.description)
            self.assertEqual(unnamed_focusable(window), [])
            shown = [(c.getRoleName(), c.name) for c in descendants(window)]
            for helper in ("Enter File Name To Search:", "*.*", "txtshortpath"):
                self.assertNotIn(helper, [name for _, name in shown])
            self.assertNotIn(("label", ""), shown)  # the hidden total label
        finally:
            self.program.desktop.run("wmctrl", "-i", "-c",
                                     hex(self.program.window("Index Volume")))
            self.program.gone("Index Volume")

    def test_password_dialog_names_every_field(self):
        self.press("View Protected")
        dialog = self.program.top_level("Enter Password", "dialog")
        try:
            for role, name in (("password text", "Enter Password"), ("password text", "Password"),
                               ("password text", "Re-enter"), ("check box", "Change Password")):
                self.assertIsNotNone(find(dialog, role, name),
                                     f"{role} {name!r} in {AccessibilityTest.names(dialog)}")
            self.assertEqual(unnamed_focusable(dialog), [])
        finally:
            find(dialog, "push button", "Cancel").queryAction().doAction(0)
            self.program.gone("Enter Password")
