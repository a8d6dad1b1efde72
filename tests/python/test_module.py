"""What `import core` builds: version, debug, internal and experimental submodules, type variables."""
import datetime
import subprocess
import sys
import typing

import pytest

import _radude.core as core


def test_version_submodule():
    assert core.__version__ == "0.11.0"
    assert (core.version.major, core.version.minor, core.version.patch) == (0, 11, 0)
    assert core.version.tag == ""
    assert len(core.version.sha) == 40 and all(c in "0123456789abcdef" for c in core.version.sha)
    first, second = core.version.date(), core.version.date()
    assert first == datetime.datetime.fromisoformat(core.version.timestamp)
    assert first is not second
    assert first.utcoffset() == datetime.timedelta(0)


def test_debug_switches_take_only_booleans():
    assert core.debug.set_crash_report_upload(False) is None
    assert core.debug.set_leak_warnings(True) is None
    for value in (1, 0, None):
        with pytest.raises(TypeError):
            core.debug.set_crash_report_upload(value)


def test_submodules_and_type_variables():
    assert core.experimental.__unstable__ is True
    assert core.experimental.viz is not None
    assert core._internal.__doc__ is None
    assert hasattr(core._internal, "_ControlBlock")
    assert isinstance(core.T, typing.TypeVar) and core.T.__name__ == "T"
    assert not core.T.__covariant__ and not core.T.__contravariant__
    assert core.U.__covariant__
    assert core.cli.__doc__ == "Internal CLI exposed to Python."
    assert core.util.__doc__ == "Various Radude utilities"


def test_a_failing_set_up_step_makes_the_import_fail_with_import_error():
    # Without `typing.TypeVar` the step that makes `core.T` fails.
    code = (
        "import importlib.util, sys, types\n"
        "spec = importlib.util.find_spec('_radude.core')\n"
        "sys.modules['typing'] = types.ModuleType('typing')\n"
        "try:\n"
        "    importlib.util.module_from_spec(spec)\n"
        "except ImportError as error:\n"
        "    print(type(error).__name__, '|', error, '|', type(error.__cause__).__name__)\n"
    )
    result = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True)
    assert result.stdout.strip() == (
        "ImportError | Encountered an error while initializing the extension. | AttributeError"
    ), result.stderr
