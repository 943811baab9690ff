"""The write step: the engine's writer decides a scene's text when a built
colorgame offers it, the pretty form otherwise; --check writes nothing.
Run by tests/app/scenegen_test.cpp (python3 -m unittest)."""
import json
import os
import stat
import tempfile
import unittest

from scenegen import write

DOC = {"name": "S", "objects": [{"name": "A", "position": [1, 2.5, 0], "children": [], "components": [
    {"type": "BezierPath", "controlPoints": [[0, 0, 0], [1, 0, 0]]}, {"type": "X", "empty": {}}]}]}


class WriteStep(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.addCleanup(write.colorgame.cache_clear)
        self.old = os.environ.get("COLORGAME")
        self.addCleanup(lambda: os.environ.__setitem__("COLORGAME", self.old) if self.old is not None
                        else os.environ.pop("COLORGAME", None))

    def fake_colorgame(self, help_text):
        # Saves a scene as "saved by the engine" plus what it was given.
        path = os.path.join(self.dir.name, "colorgame")
        with open(path, "w") as f:
            f.write('#!/bin/sh\nif [ "$1" = --help ]; then echo "%s"; exit 0; fi\n'
                    '[ "$1" = --scene ] && [ "$3" = --save-scene ] || exit 2\n'
                    '{ echo "saved by the engine"; cat "$2"; } > "$4"\n' % help_text)
        os.chmod(path, os.stat(path).st_mode | stat.S_IEXEC)
        os.environ["COLORGAME"] = path
        write.colorgame.cache_clear()

    def test_pretty_form_keeps_plain_lists_on_one_line_and_reads_back_the_same(self):
        os.environ["COLORGAME"] = os.path.join(self.dir.name, "none")
        write.colorgame.cache_clear()
        text = write.to_text("scenes/s.scene.json", DOC)
        self.assertEqual(json.loads(text), DOC)
        self.assertIn('"position": [1, 2.5, 0]', text)
        self.assertIn('  "controlPoints": [\n', text)  # a list of lists opens up
        self.assertIn('\n      [0, 0, 0],\n', text)
        self.assertTrue(text.startswith('{\n "name": "S",\n'))  # indent 1

    def test_a_colorgame_that_saves_scenes_writes_scene_files_only(self):
        self.fake_colorgame("  --scene FILE  --save-scene OUT   write the loaded scene")
        pretty = write._pretty(DOC, 0) + "\n"
        self.assertEqual(write.to_text("scenes/s.scene.json", DOC), "saved by the engine\n" + pretty)
        self.assertEqual(write.to_text("materials/m.mat.json", DOC), pretty)
        self.fake_colorgame("  --scene FILE   play a scene")  # an older build: no writer
        self.assertEqual(write.to_text("scenes/s.scene.json", DOC), pretty)

    def test_check_reports_stale_files_and_writes_nothing(self):
        os.environ["COLORGAME"] = os.path.join(self.dir.name, "none")
        write.colorgame.cache_clear()
        root = os.path.join(self.dir.name, "assets")
        blob = bytes([0, 0xFF, 13, 10, 0x80])  # not text: written and compared as bytes
        files = {"scenes/s.scene.json": DOC, "templates/t.json": DOC, "models/m.bin": blob}
        # Scenes last: the engine's writer loads templates.
        order = ["models/m.bin", "templates/t.json", "scenes/s.scene.json"]
        self.assertEqual(write.write_or_check(files, True, root=root), order)
        self.assertFalse(os.path.exists(os.path.join(root, "scenes")))
        self.assertEqual(write.write_or_check(files, False, root=root), order)
        self.assertEqual(write.write_or_check(files, True, root=root), [])
        with open(os.path.join(root, "models/m.bin"), "rb") as f:
            self.assertEqual(f.read(), blob)
        with open(os.path.join(root, "templates/t.json"), "a") as f:
            f.write(" ")  # a hand edit
        self.assertEqual(write.write_or_check(files, True, root=root), ["templates/t.json"])


if __name__ == "__main__":
    unittest.main()
