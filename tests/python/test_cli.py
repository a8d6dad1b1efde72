"""The command line run in-process through `core.cli.main`."""
import io
import os
import pathlib
import subprocess
import sys
import time

import pytest

import _radude.core as core

SHARED = pathlib.Path(os.environ.get("RADUDE_SHARED_DIR", pathlib.Path(__file__).parents[3] / "shared"))


def test_help_and_usage_errors_go_through_the_python_streams(capsys):
    assert core.cli.main(["radude", "--help"]) == 0
    out = capsys.readouterr().out
    assert out.startswith("Usage: radude")
    assert "check" in out and "rule" in out

    assert core.cli.main(["radude", "--bogus"]) == 2
    captured = capsys.readouterr()
    assert captured.out == ""
    assert captured.err.startswith("error: unexpected argument '--bogus' found")
    assert captured.err.endswith("For more information, try '--help'.\n")


def test_help_from_python_ends_with_the_notice_of_the_current_year(capsys):
    year = str(time.localtime().tm_year)
    for arguments in (["radude", "--help"], ["radude"], ["radude", "help", "rule"], ["radude", "check", "-h"]):
        assert core.cli.main(arguments) == 0
        lines = capsys.readouterr().out.rstrip("\n").split("\n")
        assert lines[-2] == "" and lines[-1].endswith(year), arguments
    assert core.cli.main(["radude", "--version"]) == 0
    assert year not in capsys.readouterr().out.split(")")[-1]


def test_module_name_arguments_are_dropped(capsys):
    assert core.cli.main(["python3", "-m", "radude", "--version"]) == 0
    assert capsys.readouterr().out.startswith("radude " + core.__version__)


def test_check_passes_on_the_corpus(capsys):
    if not (SHARED / "corpus").is_dir():
        pytest.skip("no corpus")
    assert core.cli.main(["radude", "check", str(SHARED / "corpus")]) == 0
    assert capsys.readouterr().out.endswith("All checks passed!\n")


def test_check_reports_a_syntax_error(tmp_path, capsys, monkeypatch):
    monkeypatch.chdir(tmp_path)
    (tmp_path / ".git").mkdir()
    (tmp_path / "bad.sysml").write_text("package P {\n  part def A\n}\n")
    assert core.cli.main(["radude", "check", "bad.sysml"]) == 1
    out = capsys.readouterr().out
    assert "error (syntax-error)" in out
    assert out.endswith("Found 1 error.\n")


def test_a_file_that_is_not_utf8_is_reported_not_raised(tmp_path, capsys, monkeypatch):
    # The diagnostic quotes the offending line; its stray bytes reach the
    # Python stream as replacement characters.
    monkeypatch.chdir(tmp_path)
    (tmp_path / ".git").mkdir()
    (tmp_path / "bytes.sysml").write_bytes(b"package P { part x; }\xff\xfe\n")
    assert core.cli.main(["radude", "check", "bytes.sysml"]) == 1
    out = capsys.readouterr().out
    assert "\ufffd" in out
    assert out.endswith("Found 1 error.\n")


class Greet(core.cli.ExternalCommand):
    def __init__(self):
        super().__init__("greet", "Say hello", ["hi"])

    def help(self, arguments, ctx):
        return "greet help " + " ".join(arguments)

    def execute(self, arguments, ctx):
        print("hello", *arguments, "from", "/".join(ctx.path))
        return 7


def test_external_and_interactive_commands(capsys):
    assert core.cli.main(["radude", "hi", "--loud", "x"], external=[Greet()]) == 7
    assert capsys.readouterr().out == "hello --loud x from radude/hi\n"

    assert core.cli.main(["radude", "help", "greet", "sub"], external=[Greet()]) == 0
    assert capsys.readouterr().out == "greet help sub\n"

    seen = []

    def interactive(arguments):
        seen.append((arguments.paths, arguments.werror))
        return 3

    assert core.cli.main(["radude", "interactive", "a.sysml", "-Werror"], interactive=interactive) == 3
    assert seen == [([pathlib.Path("a.sysml")], True)]


def test_python_errors_raised_by_commands_reach_the_caller():
    class Failing(core.cli.ExternalCommand):
        def __init__(self):
            super().__init__("fail", "Fails")

        def help(self, arguments, ctx):
            return ""

        def execute(self, arguments, ctx):
            raise ValueError("broken on purpose")

    with pytest.raises(ValueError, match="broken on purpose"):
        core.cli.main(["radude", "fail"], external=[Failing()])


def test_launcher_runs_the_command_line(tmp_path):
    launcher = pathlib.Path(core.__file__).parents[2] / "bin" / "radude"
    if not launcher.exists():
        pytest.skip("no launcher beside the package")
    done = subprocess.run([str(launcher), "--version"], capture_output=True, text=True)
    assert done.returncode == 0
    assert done.stdout.startswith("radude " + core.__version__)


def test_streams_carry_unicode_during_a_run_and_get_their_encoding_back(monkeypatch):
    class Probe(core.cli.ExternalCommand):
        def __init__(self):
            super().__init__("probe", "Records the encoding")
            self.seen = None

        def help(self, arguments, ctx):
            return ""

        def execute(self, arguments, ctx):
            self.seen = sys.stdout.encoding
            return 0

    out = io.TextIOWrapper(io.BytesIO(), encoding="cp1252")
    monkeypatch.setattr(sys, "stdout", out)
    probe = Probe()
    assert core.cli.main(["radude", "probe"], external=[probe]) == 0
    assert probe.seen == "utf-8" and out.encoding == "cp1252"

    class BrokenStderr:
        encoding = "ascii"

        def reconfigure(self, **_):
            raise OSError("cannot reconfigure")

        def write(self, text):
            return len(text)

    monkeypatch.setattr(sys, "stderr", BrokenStderr())
    with pytest.raises(OSError, match="cannot reconfigure"):
        core.cli.main(["radude", "probe"], external=[probe])
    assert out.encoding == "cp1252"


def test_arguments_must_be_text_and_interactive_results_whole_numbers(capsys):
    with pytest.raises(TypeError):
        core.cli.main(["radude", b"--help"])
    assert core.cli.main(["radude", "interactive"], interactive=lambda options: "4") == 4
    with pytest.raises(TypeError):
        core.cli.main(["radude", "interactive"], interactive=lambda options: 1.5)
