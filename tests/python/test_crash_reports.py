"""A process that imports `core` and then crashes prints a report, saves it
compressed with the recent log lines, and exits with status 1."""
import ctypes
import ctypes.util
import os
import pathlib
import subprocess
import sys
import time

import pytest


def _decompress(data: bytes) -> str:
    zstd = ctypes.CDLL(ctypes.util.find_library("zstd") or "libzstd.so.1")
    zstd.ZSTD_getFrameContentSize.restype = ctypes.c_ulonglong
    zstd.ZSTD_getFrameContentSize.argtypes = [ctypes.c_char_p, ctypes.c_size_t]
    zstd.ZSTD_decompress.restype = ctypes.c_size_t
    zstd.ZSTD_decompress.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.c_char_p, ctypes.c_size_t]
    size = zstd.ZSTD_getFrameContentSize(data, len(data))
    out = ctypes.create_string_buffer(size)
    written = zstd.ZSTD_decompress(out, size, data, len(data))
    assert written == size
    return out.raw[:written].decode("utf-8", "replace")


def _crash(kind, state_home, extra_env=None, log_lines=()):
    env = dict(os.environ, XDG_STATE_HOME=str(state_home))
    env.pop("RADUDE_TELEMETRY_CONTEXT", None)
    env.update(extra_env or {})
    code = (
        "import _radude.core as core\n"
        f"core._internal.crash({kind!r}, {list(log_lines)!r})\n"
    )
    return subprocess.run([sys.executable, "-X", "faulthandler", "-c", code], env=env,
                          capture_output=True, text=True, timeout=120)


@pytest.mark.parametrize("kind, description", [
    ("abort", "Signal SIGABRT (0x6) was raised"),
    ("null", "Signal SIGSEGV (0xb) was raised"),
    ("exception", "Terminate called after throwing an instance of std::runtime_error: escaped on purpose"),
])
def test_crash_is_reported_saved_and_exits_with_status_one(tmp_path, kind, description):
    result = _crash(kind, tmp_path, {"RADUDE_TELEMETRY_CONTEXT": "run-42"}, ["first line", "last line"])
    assert result.returncode == 1
    err = result.stderr
    assert err.startswith("Radude ") and " has crashed. Please report this crash by either:" in err
    assert "\n\nCrash report context: run-42\n" in err
    section = err[err.index("\n---\n\nThread "):]
    assert description in section
    assert "Stack trace (most recent call first):\n#0 " in section

    reports = list((tmp_path / "radude").iterdir())
    assert len(reports) == 1 and reports[0].name.startswith("radude-crash-")
    assert reports[0].name.endswith(".txt.zst")
    saved = _decompress(reports[0].read_bytes())
    assert "Crash report context: run-42" in saved
    backtrace = saved[saved.index("\n---\n\nBacktrace:\n\n"):].splitlines()
    assert backtrace[-2].endswith("[test] [info] last line")
    assert backtrace[-1].endswith("[test] [info] first line")


def test_no_context_line_without_the_variable(tmp_path):
    result = _crash("abort", tmp_path)
    assert result.returncode == 1
    assert "Crash report context" not in result.stderr


def test_at_most_five_reports_are_kept_and_other_files_survive(tmp_path):
    folder = tmp_path / "radude"
    folder.mkdir()
    (folder / "notes.txt").write_text("mine")
    for _ in range(6):
        # Reports are named by the second they were made in.
        time.sleep(1.05 - time.time() % 1)
        assert _crash("abort", tmp_path).returncode == 1
    names = sorted(p.name for p in folder.iterdir())
    assert "notes.txt" in names
    assert len([n for n in names if n.startswith("radude-crash-")]) == 5

