"""The model classes of `core`, documents parsed from text, element wrappers and the redefined-feature filter."""
import gc
import typing
import warnings
import weakref
from pathlib import Path

import pytest

import _radude.core as core


def model_classes():
    """Every registered model class (`Element` and the classes deriving from it)."""
    return [c for c in vars(core).values() if isinstance(c, type) and issubclass(c, core.Element)]


def parse(text):
    handle, diagnostics = core.Document.parse_string_st(text, core.ModelLanguage.SysML)
    with handle.lock() as document:
        return document, diagnostics


def members(element):
    """The elements owned through the memberships an element owns."""
    return [e for m in element.owned_elements.collect() for e in m.owned_elements.collect()]


# ---------------------------------------------------------------- class tree


def test_the_class_tree_has_one_class_per_kind_each_with_a_single_base():
    classes = model_classes()
    assert len(classes) == 175
    assert core.Element.__bases__ == (core.AstNode,)
    for cls in classes:
        assert len(cls.__bases__) == 1, cls
        assert getattr(core, cls.__name__) is cls


@pytest.mark.parametrize(
    "name, base",
    [
        ("Namespace", "Element"),
        ("Association", "Classifier"),
        ("ConnectionDefinition", "PartDefinition"),
        ("ActionUsage", "OccurrenceUsage"),
        ("MetadataFeature", "Feature"),
        ("Expose", "Import"),
        ("CrossSubsetting", "Subsetting"),
        ("IndexExpression", "OperatorExpression"),
        ("SuccessionFlowUsage", "FlowUsage"),
    ],
)
def test_a_class_derives_from_the_base_the_kind_hierarchy_gives_it(name, base):
    assert getattr(core, name).__bases__ == (getattr(core, base),)


def test_a_second_generalisation_is_not_a_python_base():
    assert issubclass(core.Association, core.Classifier)
    assert not issubclass(core.Association, core.Relationship)
    # Eleven levels below `AstNode`.
    mro = core.IncludeUseCaseUsage.__mro__
    assert mro.index(core.AstNode) == 11


def test_classes_are_final_and_have_no_constructor():
    for cls in [core.AstNode] + model_classes():
        with pytest.raises(TypeError):
            type("Derived", (cls,), {})
        with pytest.raises(TypeError):
            cls()


def test_docstrings_name_the_defining_language():
    assert core.AstNode.__doc__ == "The basic type of all AST nodes."
    kerml = ["Element", "MultiplicityRange", "IndexExpression", "CrossSubsetting"]
    sysml = ["Usage", "TerminateActionUsage", "PartDefinition"]
    for name, language in [(n, "KerML") for n in kerml] + [(n, "SysML") for n in sysml]:
        doc = getattr(core, name).__doc__
        assert doc.startswith(f"\n    Implementation of ``{name}`` defined in the {language} language.\n"), name
        assert doc.endswith("\n  ")
        assert "\n    **Definition**:\n       " in doc


def test_type_variables_and_the_owned_elements_property():
    assert isinstance(core.TNode, typing.TypeVar) and core.TNode.__bound__ is core.AstNode
    assert isinstance(core.TElement, typing.TypeVar) and core.TElement.__bound__ is core.Element
    assert "owned_elements" in vars(core.AstNode)
    assert "owned_elements" not in vars(core.Element)
    assert core.util.Element is core.Element
    assert issubclass(core.Document, core.BasicDocument)
    assert not hasattr(core, "sysml")


# ---------------------------------------------------------------- documents and wrappers


def test_parsing_returns_a_guarded_document_and_its_syntax_diagnostics():
    handle, diagnostics = core.Document.parse_string_st("part def P {", core.ModelLanguage.SysML)
    assert isinstance(handle, core.SharedMutex)
    assert [(d.code, d.severity) for d in diagnostics] == [("syntax-error", core.DiagnosticSeverity.Error)]
    with handle.lock() as document:
        assert isinstance(document, core.Document)
        assert document.language == "sysml"
        assert isinstance(document.root_node, core.Namespace)

    handle, diagnostics = core.Document.parse_string_mt("", core.ModelLanguage.KerML)
    assert diagnostics == []
    with handle.lock() as document:
        assert document.language == "kerml"
        assert document.root_node.owned_elements.empty()


def test_each_element_and_document_has_one_python_object():
    document, _ = parse("part def P { attribute a; }")
    assert document.root_node is document.root_node
    (p,) = members(document.root_node)
    assert type(p) is core.PartDefinition and p.name == "P"
    assert members(document.root_node)[0] is p
    with document.mutex.lock() as again:
        assert again is document


def test_an_element_keeps_its_document_alive():
    document, _ = parse("part def P { attribute a; }")
    root = document.root_node
    alive = weakref.ref(document)
    del document
    gc.collect()
    assert alive() is not None
    assert [e.name for e in members(members(root)[0])] == ["a"]
    del root
    gc.collect()
    assert alive() is None


def test_names_as_declared_and_as_given():
    document, _ = parse("part def P; part def <'S'>;")
    p, s = members(document.root_node)
    assert (p.name, p.declared_name) == ("P", "P")
    assert (s.name, s.declared_name) == (None, None)
    p.declared_name = "R"
    assert p.name == "R"
    p.declared_name = None
    assert (p.name, p.declared_name) == (None, None)


def test_owned_elements_view():
    document, _ = parse("part def P; part def Q; part def R;")
    root = document.root_node
    view = root.owned_elements
    assert isinstance(view, core.LazyIterator)
    items = view.collect()
    assert view.count() == 3 and bool(view) and not view.empty()
    assert [view.at(i) for i in range(3)] == items
    assert view.at(3) is None
    with pytest.raises(IndexError, match="Index 3 out of bounds"):
        view.get(3)

    seen = []
    view.for_each(lambda e: seen.append(e))
    assert seen == items
    for stop in (False, core.VisitAction.Stop):
        seen.clear()
        view.for_each(lambda e: seen.append(e) or stop)
        assert len(seen) == 1

    (q,) = [e for e in members(root) if e.name == "Q"]
    assert (q.owned_elements.count(), q.owned_elements.empty(), q.owned_elements.collect()) == (0, True, [])
    assert q.owned_elements.at(0) is None
    q.owned_elements.for_each(lambda e: pytest.fail("called for an element that owns nothing"))


def test_a_visitor_error_propagates():
    document, _ = parse("part def P;")
    with pytest.raises(ZeroDivisionError):
        document.root_node.owned_elements.for_each(lambda e: 1 / 0)


# ---------------------------------------------------------------- analysis


@pytest.fixture(scope="module")
def library():
    """The standard library shipped in the package, parsed, indexed and resolved."""
    root = Path(core.__file__).parent / "sysml.library"
    if not root.is_dir():
        pytest.skip("the package has no standard library")
    documents = []
    for path in sorted(p for p in root.rglob("*") if p.suffix in (".sysml", ".kerml")):
        language = core.ModelLanguage.KerML if path.suffix == ".kerml" else core.ModelLanguage.SysML
        handle, diagnostics = core.Document.parse_string_st(path.read_text(encoding="utf-8"), language)
        assert diagnostics == [], path
        with handle.lock() as document:
            documents.append(document)
    index = core.StaticIndex()
    for document in documents:
        core.collect_exports(document)
        index.insert(document)
    stdlib = core.Stdlib(index)
    assert stdlib.all_complete and len(index) > 0
    problems = []
    core.Sema().resolve(documents, index, stdlib, lambda d, diagnostic: problems.append(diagnostic.message))
    assert problems == []
    return index, stdlib


def resolved(text, library):
    index, stdlib = library
    document, diagnostics = parse(text)
    assert diagnostics == []
    problems = []
    core.Sema().resolve([document], index, stdlib, lambda d, diagnostic: problems.append(diagnostic.message))
    assert problems == []
    return document


MODEL = """
part def P { attribute a; }
part def Q :> P { attribute b :>> a; }
part def R :> Q { attribute c :>> b; }
"""


@pytest.fixture(scope="module")
def features(library):
    document = resolved(MODEL, library)
    p, q, r = members(document.root_node)
    (a,), (b,), (c,) = members(p), members(q), members(r)
    return {"P": p, "a": a, "b": b, "c": c, "document": document}


@pytest.mark.parametrize(
    "given, kept",
    [
        ("", ""),
        ("a", "a"),
        ("b", "b"),
        ("ab", "b"),
        ("ba", "b"),
        # c redefines b, which redefines a: a goes although b is not given.
        ("ac", "c"),
        ("abc", "c"),
        ("aa", "aa"),
        ("bb", "bb"),
        # Elements that are not features stay.
        ("Pab", "Pb"),
    ],
)
def test_discard_redefined_features(features, given, kept):
    names = lambda items: "".join(e.name for e in items)  # noqa: E731
    seq = [features[n] for n in given]
    result = core.util.discard_redefined_features(seq)
    assert type(result) is list and result is not seq
    assert names(result) == kept
    assert names(core.util.discard_redefined_features(tuple(seq))) == kept


def test_discard_redefined_features_takes_only_sequences_of_elements(features):
    a = features["a"]
    for bad in ({a}, (x for x in [a]), a, 1):
        with pytest.raises(TypeError):
            core.util.discard_redefined_features(bad)
    with pytest.raises(TypeError):
        core.util.discard_redefined_features([a, 1])
    assert core.util.discard_redefined_features.__doc__.startswith(
        "def discard_redefined_features[T: Element](seq: typing.Sequence[T]) -> list[T]\n\n"
        "Return a copy of input sequence with all redefined features removed."
    )


def test_resolution_reports_through_the_reporter():
    document, _ = parse("part def P :> Missing;")
    seen = []
    core.Sema().resolve([document], core.StaticIndex(), core.Stdlib(), lambda d, diagnostic: seen.append((d, diagnostic)))
    assert seen and all(d is document for d, _ in seen)
    assert any("Missing" in diagnostic.message for _, diagnostic in seen)


def test_the_default_reporter_prints_each_diagnostic_against_its_source(capfd):
    document, _ = parse("part def P :> Missing;")
    core.Sema().resolve([document], core.StaticIndex(), core.Stdlib())
    out = capfd.readouterr().out
    assert "Missing" in out and "part def P :> Missing;" in out


def test_a_reporter_error_or_a_missing_reporter_ends_the_run():
    def fail(document, diagnostic):
        raise KeyError("stop")

    document, _ = parse("part def P :> Missing;")
    with pytest.raises(KeyError):
        core.Sema().resolve([document], core.StaticIndex(), core.Stdlib(), fail)
    document, _ = parse("part def P :> Missing;")
    with pytest.raises(RuntimeError, match="bad function call"):
        core.Sema().resolve([document], core.StaticIndex(), core.Stdlib(), None)
    # Nothing to report: no reporter is needed.
    document, _ = parse("")
    core.Sema().resolve([document], core.StaticIndex(), core.Stdlib(), None)


def test_resolving_through_shared_handles_is_deprecated_and_locks_the_documents(library):
    index, stdlib = library
    empty = core.Stdlib()
    with pytest.warns(DeprecationWarning, match=r"`resolve` is deprecated in version 0.11, and will be removed in a "
                      r"future release, use the other `resolve` overload instead"):
        core.Sema().resolve([], index, empty)

    handle, _ = core.Document.parse_string_st(MODEL, core.ModelLanguage.SysML)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(DeprecationWarning):
            core.Sema().resolve([handle], index, stdlib, lambda d, diagnostic: pytest.fail("resolved"))

    def fail(document, diagnostic):
        raise KeyError("stop")

    broken, _ = core.Document.parse_string_st("part def P :> Missing;", core.ModelLanguage.SysML)
    with pytest.warns(DeprecationWarning):
        with pytest.raises(KeyError):
            core.Sema().resolve([broken, handle, broken], index, stdlib, fail)
    # Every lock was released: the documents can be locked and resolved again.
    with pytest.warns(DeprecationWarning):
        core.Sema().resolve([handle], index, stdlib, lambda d, diagnostic: pytest.fail(diagnostic.message))
    with handle.lock() as document:
        p, q, _ = members(document.root_node)
        (a,), (b,) = members(p), members(q)
        assert core.util.discard_redefined_features([a, b]) == [b]
    assert "**Deprecated** " in core.Sema.resolve.__doc__


def test_build_model_rebuilds_the_same_model():
    document, _ = parse("part def P { attribute a; } part def Q;")
    before = [e.name for e in members(document.root_node)]
    assert core.build_model(document) == []
    assert core.build_model(document) == []
    assert [e.name for e in members(document.root_node)] == before
    assert core.collect_exports(document) == 2
    assert core.collect_exports(document) == 2
