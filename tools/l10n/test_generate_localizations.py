#!/usr/bin/env python3
"""Checks that the localisation generator refuses text files that disagree."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

GENERATOR = pathlib.Path(__file__).with_name("generate_localizations.py")


class GeneratorTest(unittest.TestCase):
    def run_generator(self, files):
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            paths = []
            for name, text in files.items():
                path = root / name
                path.write_text(text, encoding="utf-8")
                paths.append(str(path))
            result = subprocess.run(
                [sys.executable, str(GENERATOR), "--output", str(root / "out"), *paths],
                capture_output=True,
                text=True,
            )
            header = root / "out" / "app_localizations.h"
            source = root / "out" / "app_localizations.cpp"
            generated = (header.read_text(), source.read_text()) if header.exists() else None
            return result, generated

    def test_placeholders_become_parameters(self):
        result, generated = self.run_generator(
            {
                "app_en.txt": '# Greets.\nhello = "Hi {name}, {{x}} \\"q\\""\n',
                "app_zh.txt": 'hello = "{name}你好"\n',
            }
        )
        self.assertEqual(result.returncode, 0, result.stderr)
        header, source = generated
        self.assertIn("    // Greets.\n    virtual QString hello(const QString& name) const = 0;", header)
        self.assertIn("class AppLocalizationsZh final", header)
        self.assertIn('return QStringLiteral("Hi ") + name + QStringLiteral(", {x} \\"q\\"");', source)
        self.assertIn('return name + QStringLiteral("你好");', source)

    def test_disagreeing_files_are_refused(self):
        cases = {
            "missing key": {"app_en.txt": 'a = "A"\nb = "B"\n', "app_ja.txt": 'a = "A"\n'},
            "extra key": {"app_en.txt": 'a = "A"\n', "app_ja.txt": 'a = "A"\nc = "C"\n'},
            "placeholders": {"app_en.txt": 'a = "{n}"\n', "app_ja.txt": 'a = "{m}"\n'},
            "lone brace": {"app_en.txt": 'a = "{"\n'},
            "repeated key": {"app_en.txt": 'a = "A"\na = "B"\n'},
            "not a string": {"app_en.txt": "a = 3\n"},
            "no template": {"app_ja.txt": 'a = "A"\n'},
            "bad name": {"app_en.txt": 'a = "A"\n', "strings_ja.txt": 'a = "A"\n'},
        }
        for name, files in cases.items():
            with self.subTest(name):
                result, generated = self.run_generator(files)
                self.assertNotEqual(result.returncode, 0)
                self.assertTrue(result.stderr.startswith("generate_localizations: "), result.stderr)
                self.assertIsNone(generated)


if __name__ == "__main__":
    unittest.main()
