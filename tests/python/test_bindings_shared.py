"""The binders' shared pieces through the test-only probe module: value
conversions both ways, the lock classes, enumeration naming and deprecation."""
import fractions
import gc
import threading
import uuid
import warnings
import weakref

import pytest

import _radude.core as core

probe = pytest.importorskip("_binding_probe")


class TestConversions:
    def test_uuid_both_ways(self):
        value = uuid.UUID("12345678-9abc-def0-1234-56789abcdef0")
        back = probe.uuid_echo(value)
        assert back == value and type(back) is uuid.UUID
        assert str(probe.uuid_echo(uuid.UUID(int=0xABCDEF))) == "00000000-0000-0000-0000-000000abcdef"
        # The native bytes are the big-endian bytes of `uuid.UUID.bytes`.
        assert probe.uuid_counting().bytes == bytes(range(16))
        assert probe.uuid_bytes(value) == value.bytes

    def test_uuid_subclass_accepted_other_values_rejected(self):
        class Tagged(uuid.UUID):
            pass

        tagged = Tagged(int=5)
        assert probe.uuid_echo(tagged) == uuid.UUID(int=5)
        for bad in (str(tagged), tagged.bytes, 5, None):
            with pytest.raises(TypeError):
                probe.uuid_echo(bad)

    def test_uuid_with_broken_int_raises_its_error(self):
        class Broken(uuid.UUID):
            def __getattribute__(self, name):
                if name == "int":
                    raise ValueError("no int")
                return super().__getattribute__(name)

        with pytest.raises(ValueError, match="no int"):
            probe.uuid_echo(Broken(int=1))

    def test_rationals_become_fractions(self):
        half = probe.fraction(2, 4)
        assert type(half) is fractions.Fraction and half == fractions.Fraction(1, 2)
        assert probe.fraction(-6, 3) == -2
        assert probe.fraction_text(25, 2) == "25/2"
        assert probe.fraction_text(6, 2) == "3"

    def test_interned_strings(self):
        assert probe.string_id_echo("déjà vu") == "déjà vu"
        assert probe.same_string_id("name", "".join(["na", "me"]))
        assert not probe.same_string_id("name", "Name")
        with pytest.raises(TypeError):
            probe.string_id_echo(b"name")

    @pytest.mark.parametrize("echo", [probe.text_echo, probe.pmr_text_echo, probe.string_id_echo])
    def test_text_without_utf8_form_does_not_match(self, echo):
        assert echo("ünïcode ✓") == "ünïcode ✓"
        with pytest.raises(TypeError):
            echo("lone \ud800 surrogate")
        # The failed encoding leaves no error behind for the next call.
        assert echo("after") == "after"


class TestLocks:
    def test_with_takes_and_releases_the_lock(self):
        guarded = probe.Guarded()
        mutex = guarded.mutex()
        assert isinstance(mutex, core.SharedMutex)
        locked = mutex.lock()
        assert isinstance(locked, core.WriteLocked)
        # `lock()` alone takes nothing.
        assert guarded.try_lock_shared()
        with locked as data:
            assert data is guarded
            assert not guarded.try_lock_shared()
        assert guarded.try_lock_shared()

    def test_exception_in_body_propagates_and_releases(self):
        guarded = probe.Guarded()
        with pytest.raises(RuntimeError, match="inside"):
            with guarded.mutex().lock():
                raise RuntimeError("inside")
        assert guarded.try_lock_shared()

    def test_enter_twice_locks_once_and_exit_twice_is_harmless(self):
        guarded = probe.Guarded()
        locked = guarded.mutex().lock()
        assert locked.__enter__() is locked.__enter__()
        assert locked.__exit__(None, None, None) is None
        assert guarded.try_lock_shared()
        locked.__exit__(None, None, None)
        assert guarded.try_lock_shared()
        with pytest.raises(TypeError):
            locked.__exit__("not a type", None, None)

    def test_dropping_an_entered_lock_releases_it(self):
        guarded = probe.Guarded()
        locked = guarded.mutex().lock()
        locked.__enter__()
        assert not guarded.try_lock_shared()
        del locked
        gc.collect()
        assert guarded.try_lock_shared()

    def test_the_context_manager_keeps_the_mutex_alive(self):
        guarded = probe.Guarded()
        mutex = guarded.mutex()
        watch = weakref.ref(mutex)
        locked = mutex.lock()
        del mutex
        gc.collect()
        assert watch() is not None
        del locked
        gc.collect()
        assert watch() is None

    def test_no_python_constructors(self):
        for cls in (core.SharedMutex, core.WriteLocked):
            with pytest.raises(TypeError):
                cls()
        assert core.SharedMutex[int] is not None and core.U.__covariant__

    def test_exclusive_against_a_native_reader_and_between_threads(self):
        guarded = probe.Guarded()
        mutex = guarded.mutex()
        guarded.lock_shared()
        entered = threading.Event()

        def writer():
            with mutex.lock() as data:
                data.value += 1
                entered.set()

        thread = threading.Thread(target=writer)
        thread.start()
        # A reader holds the lock: the writer waits without holding up Python.
        assert not entered.wait(0.2)
        guarded.unlock_shared()
        thread.join(10)
        assert entered.is_set() and guarded.value == 1

        # Writers from many threads never overlap.
        inside, overlaps = [], []

        def add():
            for _ in range(200):
                with mutex.lock() as data:
                    inside.append(1)
                    if len(inside) != 1:
                        overlaps.append(len(inside))
                    data.value += 1
                    inside.pop()

        threads = [threading.Thread(target=add) for _ in range(4)]
        for t in threads:
            t.start()
        for t in threads:
            t.join(30)
        assert guarded.value == 801 and not overlaps

    def test_cycle_through_the_owner_is_collected(self):
        guarded = probe.Guarded()
        guarded.keep = guarded.mutex()
        watch = weakref.ref(guarded)
        del guarded
        gc.collect()
        assert watch() is None


class TestEnumerations:
    @pytest.mark.parametrize(
        "keyword, name",
        [("utf-8", "Utf8"), ("typeParameter", "TypeParameter"), ("as-needed", "AsNeeded"),
         ("defaultLibrary", "DefaultLibrary"), ("none", "none"), ("None", "none"), ("NONE", "NONE"),
         ("on-break", "OnBreak"), ("snake_case_name", "SnakeCaseName"), ("trailing-", "Trailing"),
         ("a--b", "A-b"), ("x", "X"), ("éa-b", "éaB")],
    )
    def test_member_names(self, keyword, name):
        assert probe.member_name(keyword) == name

    def test_empty_keyword_is_an_error(self):
        with pytest.raises(IndexError):
            probe.member_name("")

    def test_registration(self):
        assert [m.name for m in probe.Encoding.__members__.values()] == ["Utf8", "TypeParameter", "AsNeeded", "none"]
        assert int(probe.Encoding.AsNeeded) == 2
        assert probe.Encoding.__doc__.startswith("Text encodings.")
        # A member list gives the order, docstrings and "unknown" beyond the table.
        assert list(probe.Documented.__members__) == ["AsNeeded", "Unknown"]
        assert int(probe.Documented.Unknown) == 7
        assert "Only when needed." in probe.Documented.__doc__
        combined = probe.Flags.OnBreak | probe.Flags.none
        assert type(combined) is probe.Flags and int(combined) == 1
        assert int(probe.Flags.OnBreak & probe.Flags.none) == 0


class TestDeprecation:
    def test_docstring(self):
        doc = probe.deprecated_doc("\n    Return x.\n\n    More.", "0.9", "Use y.")
        assert doc == "\n    **Deprecated** Return x.\n\n    .. deprecated:: 0.9\n       Use y.\n\n    More."
        assert probe.deprecated_doc("One line\nand more.\n", "1.0", "") == (
            "**Deprecated** One line\nand more.\n.. deprecated:: 1.0\n")
        assert probe.deprecated_doc("One line.", "1.0", "") == "**Deprecated** One line... deprecated:: 1.0\n"

    def test_warnings(self):
        retiring = probe.Retiring()
        with pytest.warns(DeprecationWarning) as caught:
            assert retiring.old == 1
            assert probe.old_function() == 1
        assert [str(w.message) for w in caught] == [
            "`old` is deprecated in version 0.9, and will be removed in a future release, use `new` instead",
            "`old_function` is deprecated in version 0.10, and will be removed in a future release",
        ]
        assert "**Deprecated** The old count." in probe.Retiring.old.__doc__
        assert ".. deprecated:: 0.10" in probe.old_function.__doc__

    def test_warning_as_error_stops_the_call(self):
        retiring = probe.Retiring()
        with warnings.catch_warnings():
            warnings.simplefilter("error", DeprecationWarning)
            with pytest.raises(DeprecationWarning):
                retiring.old
        assert retiring.reads == 0
