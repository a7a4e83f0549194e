#!/usr/bin/python3
"""The corpus tools: the scorer against a fake cli that is right and one that is wrong in known
ways, the geometry of the two layouts, and the generator's truth."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import background  # noqa: E402
import graphics  # noqa: E402
import lcd  # noqa: E402
import pictures  # noqa: E402
import score  # noqa: E402

SIZE = 65536
REGIONS = [
    {"offset": 1000, "length": 1152, "kind": "image", "layout": "byte", "widths": [96], "tags": []},
    {"offset": 4096, "length": 480, "kind": "font", "layout": "byte", "widths": graphics.multiples(6), "tags": []},
    {"offset": 4576, "length": 3072, "kind": "font", "layout": "byte", "widths": [16], "tags": ["tall-font"]},
    {"offset": 9000, "length": 1536, "kind": "image", "layout": "packed", "widths": [127, 128], "tags": ["packed"]},
    {"offset": 20000, "length": 1024, "kind": "image", "layout": "byte", "widths": [16], "tags": ["tileset"]},
    {"offset": 30000, "length": 3584, "kind": "font", "layout": "row", "widths": [1], "tags": ["row"]},
]


def write_corpus(folder):
    with open(os.path.join(folder, "d.bin"), "wb") as f:
        f.write(bytes(SIZE))
    regions = [dict(r, source="hand-made") for r in REGIONS]
    with open(os.path.join(folder, "d.truth.json"), "w") as f:
        json.dump({"dump": "d.bin", "size": SIZE, "set": "train", "regions": regions}, f)


def run_score(folder, mode, cli=os.path.join(HERE, "fake_cli.py"), layouts="byte packed byte-msb row row-lsb"):
    env = dict(os.environ, FAKE_CLI_MODE=mode, FAKE_CLI_LAYOUTS=layouts)
    return subprocess.run([os.path.join(HERE, "score.py"), "--corpus", folder, "--cli", cli, "--json"],
                          capture_output=True, text=True, env=env)


class ScorerTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        write_corpus(self.folder)

    def test_right_answers_score_one_everywhere(self):
        done = run_score(self.folder, "right")
        self.assertEqual(done.returncode, 0, done.stderr)
        result = json.loads(done.stdout)
        for name, group in result["groups"].items():
            for key in ("widths_top1", "widths_top3", "find_recall", "find_precision", "kind_accuracy"):
                self.assertEqual(group[key], 1.0, f"{name} {key}")
        self.assertEqual(result["misses"], [])

    def test_wrong_answers_score_what_they_deserve(self):
        done = run_score(self.folder, "wrong")
        self.assertEqual(done.returncode, 0, done.stderr)
        result = json.loads(done.stdout)
        cases = [  # group, figure, value
            ("all", "widths_top1", round(2 / 6, 4)), ("all", "widths_top3", round(5 / 6, 4)),
            ("all", "find_recall", round(4 / 6, 4)), ("all", "find_precision", round(5 / 7, 4)),
            ("all", "kind_accuracy", 0.75), ("all", "reported", 7),
            ("tall-font", "find_recall", 0.0), ("tall-font", "find_precision", None),
            ("tall-font", "widths_top3", 1.0), ("packed", "widths_top3", 0.0),
            ("packed", "find_recall", 0.0), ("packed", "find_precision", 1.0),
            ("tileset", "kind_accuracy", 0.0), ("untagged", "find_precision", round(2 / 3, 4)),
        ]
        for group, figure, value in cases:
            with self.subTest(group=group, figure=figure):
                self.assertEqual(result["groups"][group][figure], value)
        kinds = sorted(m["miss"] for m in result["misses"])
        self.assertEqual(kinds, ["find", "find", "imprecise", "imprecise", "kind", "widths",
                                 "widths top-1", "widths top-1", "widths top-1"])
        whys = sorted(m["why"] for m in result["misses"] if m["miss"] == "imprecise")
        self.assertEqual(whys, ["not inside a true region", "repeats bytes reported before"])

    def test_a_layout_the_cli_does_not_know_scores_as_a_miss(self):
        done = run_score(self.folder, "right", layouts="byte packed")
        self.assertEqual(done.returncode, 0, done.stderr)
        result = json.loads(done.stdout)
        self.assertEqual(result["layouts_unknown_to_cli"], ["row"])
        self.assertEqual(result["groups"]["row"]["find_recall"], 0.0)
        self.assertEqual(result["groups"]["row"]["widths_top3"], 0.0)
        self.assertEqual(result["groups"]["tileset"]["find_recall"], 1.0)

    def test_a_failing_cli_is_one_line_and_exit_1(self):
        done = run_score(self.folder, "right", cli="false")
        self.assertEqual(done.returncode, 1)
        self.assertEqual(len(done.stderr.strip().splitlines()), 1, done.stderr)


class PrecisionRuleTest(unittest.TestCase):
    def test_a_region_is_imprecise_only_when_more_than_half_was_reported_before(self):
        truth = [{"offset": 0, "length": 400}, {"offset": 1000, "length": 100}]
        cases = [  # reported regions (offset, length) in output order, and the verdict of the last
            ([(0, 100), (50, 100)], 0),  # half already reported: still judged by where it lies
            ([(0, 100), (40, 100)], "repeats bytes reported before"),
            ([(0, 10), (20, 10), (5, 20)], 0),  # two earlier pieces cover exactly half
            ([(0, 10), (12, 10), (2, 18)], "repeats bytes reported before"),
            ([(0, 10), (8, 4), (10, 10)], 0),  # merged earlier pieces are not counted twice
            ([(950, 100)], 1),  # half inside the second region
            ([(940, 100)], "not inside a true region"),
        ]
        for reports, verdict in cases:
            with self.subTest(reports=reports):
                regions = [{"offset": o, "length": n} for o, n in reports]
                self.assertEqual(score.judge_reports(truth, regions)[-1], verdict)


class LayoutTest(unittest.TestCase):
    def test_render_follows_the_viewer(self):
        byte = lcd.render(bytes((0x01, 0x80)), 2, "byte")
        self.assertEqual({(x, y) for y, row in enumerate(byte) for x, v in enumerate(row) if v}, {(0, 0), (1, 7)})
        packed = lcd.render(bytes((0x21, 0x01, 0x80)), 2, "packed")
        self.assertEqual({(x, y) for y, row in enumerate(packed) for x, v in enumerate(row) if v},
                         {(0, 0), (1, 1), (0, 4), (1, 11)})

    def test_a_picture_reads_upright_only_at_its_widths(self):
        library = graphics.Library("train")
        name, path = library.icon(__import__("random").Random(3), 40)
        bitmap = pictures.one_bit(path, 40, "threshold")
        bitmap = lcd.padded(bitmap, 24)
        self.assertGreater(pictures.ink_share(bitmap), 0.05, name)
        for layout, right, wrong in (("byte", (40,), (39, 41, 80)), ("packed", (39, 40), (38, 42))):
            data = (lcd.encode_byte_layout if layout == "byte" else lcd.encode_packed_layout)(bitmap)
            for width in right:
                self.assertEqual(lcd.render(data, width, layout), bitmap, f"{layout} at {width}")
            for width in wrong:
                self.assertNotEqual(lcd.render(data, width, layout)[:len(bitmap)], bitmap, f"{layout} at {width}")


    def test_the_new_layouts_read_upright_only_at_their_row_length(self):
        bitmap = [[(x * y + x) % 3 == 0 for x in range(21)] for y in range(16)]
        bitmap = [[int(v) for v in row] for row in bitmap]
        cases = [  # layout, bytes a row is padded to, widths that show it, widths that do not
            ("byte-msb", 1, (21,), (20, 22, 42)), ("row", 1, (3,), (2, 4, 6)), ("row-lsb", 1, (3,), (2, 4)),
            ("row", 2, (4,), (3, 8)), ("row-lsb", 4, (4,), (3, 8)),
        ]
        for layout, word, right, wrong in cases:
            region = graphics.image_region(bitmap, layout, "hand-made", word)
            self.assertEqual(region.widths, list(right), layout)
            for width in right + wrong:
                shown = [row[:21] for row in lcd.render(region.data, width, layout)[:16]]
                self.assertEqual(shown == bitmap, width in right, f"{layout} padded to {word} at {width}")

    def test_a_row_font_reads_upright_at_one_glyph_row_and_at_no_multiple(self):
        glyphs = [[[(x + y + g) % 4 == 0 for x in range(6)] for y in range(8)] for g in range(6)]
        glyphs = [[[int(v) for v in row] for row in glyph] for glyph in glyphs]
        for layout in ("row", "row-lsb"):
            data = lcd.encode_glyphs(glyphs, layout)
            stacked = [row[:6] for row in lcd.render(data, 1, layout)]
            self.assertEqual(stacked, [row for glyph in glyphs for row in glyph], layout)
            side_by_side = lcd.render(data, 2, layout)
            self.assertNotEqual([row[:6] for row in side_by_side[:8]], glyphs[0], layout)


class GeneratorTest(unittest.TestCase):
    def test_the_same_seed_makes_the_same_dumps(self):
        made = []
        for _ in range(2):
            folder = tempfile.mkdtemp()
            subprocess.run([os.path.join(HERE, "make_corpus.py"), folder, "--set", "all", "--count", "1",
                            "--size", str(1 << 18)], check=True, capture_output=True)
            made.append({name: open(os.path.join(folder, s, name), "rb").read()
                         for s in ("train", "heldout", "unseen") for name in os.listdir(os.path.join(folder, s))})
        self.assertEqual(sorted(made[0]), sorted(made[1]))
        for name in made[0]:
            self.assertEqual(made[0][name], made[1][name], name)
        self.assertEqual(background.sox_sounds(), background.sox_sounds())  # sox's noise is random unless told

    def test_truth_describes_the_dumps_and_the_sets_share_no_source(self):
        folder = tempfile.mkdtemp()
        subprocess.run([os.path.join(HERE, "make_corpus.py"), folder, "--set", "all", "--count", "2",
                        "--size", str(1 << 20)], check=True, capture_output=True)
        allowed_tags = {"small", "back-to-back", "resource", "tileset", "blank", "dither", "packed", "packed-font",
                        "tall-font", "small-fixed-font", "large-glyph-table", "proportional-font", "ui-screen",
                        "byte-msb", "row", "row-lsb"}
        layouts = {"byte", "packed", "byte-msb", "row", "row-lsb"}
        for set_name in ("train", "heldout", "unseen"):
            for index in range(2):
                base = os.path.join(folder, set_name, f"{set_name}-{index:02d}")
                with open(base + ".truth.json") as f:
                    truth = json.load(f)
                self.assertEqual(truth["set"], set_name)
                self.assertEqual(truth["size"], os.path.getsize(base + ".bin"))
                end = 0
                for region in truth["regions"]:
                    self.assertGreaterEqual(region["offset"], end)
                    end = region["offset"] + region["length"]
                    self.assertLessEqual(end, truth["size"])
                    self.assertEqual(region["widths"], sorted(region["widths"]))
                    self.assertTrue(set(region["tags"]) <= allowed_tags, region["tags"])
                    self.assertIn(region["kind"], ("image", "font"))
                    self.assertIn(region["layout"], layouts)
                    if region["layout"] in graphics.NEW_LAYOUTS:
                        self.assertIn(region["layout"], region["tags"])
                self.assertGreater(len(truth["regions"]), 5)
        libraries = [graphics.Library(s) for s in ("train", "heldout", "unseen")]
        def fonts_of(library):
            return set(library.face_files) | set(library.table_names) | set(library.proportional_names)
        def drawings(library):  # an icon's sizes, mirrored and one-colour forms are one drawing
            return {n.split(".")[0].replace("-symbolic", "").replace("-rtl", "") for n in library.icons}
        def pictures_of(library):
            return {p for p, _ in library.artwork} | set(library.wallpapers)
        for one, other in ((0, 1), (0, 2), (1, 2)):
            a, b = libraries[one], libraries[other]
            self.assertFalse(fonts_of(a) & fonts_of(b))
            self.assertFalse(pictures_of(a) & pictures_of(b))
            if 2 not in (one, other):
                self.assertFalse(drawings(a) & drawings(b))  # the unseen set's icons are another theme's


if __name__ == "__main__":
    unittest.main()
