"""The package tree imports and carries the standard library."""
import pathlib

import _radude
import _radude.core as core
import radude
import radude._radude_ext as ext


def test_core_reports_its_version():
    parts = core.__version__.split(".")
    assert len(parts) == 3 and all(p.isdigit() for p in parts)


def test_extension_module_lives_in_public_package():
    assert ext.__name__ == "radude._radude_ext"
    assert pathlib.Path(ext.__file__).parent == pathlib.Path(radude.__file__).parent


def test_standard_library_ships_beside_core():
    library = pathlib.Path(core.__file__).parent / "sysml.library"
    assert library.is_dir()
    assert any(library.rglob("*.sysml")) and any(library.rglob("*.kerml"))
