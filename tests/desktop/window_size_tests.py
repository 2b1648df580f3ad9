"""The main window's outer size and maximised state, as the settings file
stores them, under a real window manager that frames the window."""
import time
import unittest

from desktop import Catalogue, wait_until

TWIPS_PER_PIXEL = 15


class MainWindowSizeTest(unittest.TestCase):
    desktop = None

    def screen_width_twips(self):
        return self.desktop.size[0] * TWIPS_PER_PIXEL

    def test_stored_size_survives_start_and_close_cycles(self):
        catalogue = Catalogue(self.desktop, 9900, 6600)
        for cycle in range(3):
            program = catalogue.program()
            try:
                # The window on the screen has the stored outer size, frame included.
                wait_until(lambda: program.outer_size(program.window_id) == (660, 440),
                           what=f"an outer size of 660 x 440 pixels (cycle {cycle + 1}), "
                                f"not {program.outer_size(program.window_id)}")
                self.assertEqual(program.close(), 0)
            finally:
                program.kill()
            width, height = catalogue.stored_size()
            self.assertLessEqual(abs(width - 9900), TWIPS_PER_PIXEL, f"cycle {cycle + 1}")
            self.assertLessEqual(abs(height - 6600), TWIPS_PER_PIXEL, f"cycle {cycle + 1}")

    def test_maximise_is_kept_and_restored_at_the_next_start(self):
        catalogue = Catalogue(self.desktop)  # the size "kob init" writes
        program = catalogue.program()
        try:
            # A user maximises the window right after the first start.
            program.maximise(program.window_id)
            wait_until(lambda: program.is_maximised(program.window_id), what="a maximised window")
            time.sleep(0.5)  # whatever the window does once framed must not undo it
            self.assertTrue(program.is_maximised(program.window_id))
            self.assertEqual(program.outer_size(program.window_id)[0], self.desktop.size[0])
            self.assertEqual(program.close(), 0)
        finally:
            program.kill()
        stored_width, _ = catalogue.stored_size()
        self.assertGreater(stored_width, self.screen_width_twips(),
                           "a maximised window stores an outer width wider than the screen")

        program = catalogue.program()
        try:
            wait_until(lambda: program.is_maximised(program.window_id),
                       what="the window to open maximised")
            self.assertEqual(program.close(), 0)
        finally:
            program.kill()
        self.assertGreater(catalogue.stored_size()[0], self.screen_width_twips())
