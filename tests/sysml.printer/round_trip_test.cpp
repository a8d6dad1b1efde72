// Whole snippets printed back to text: the expected form, and the same text
// again when that form is printed once more.
#include "printer_test_support.hpp"

#include <gtest/gtest.h>

namespace radude::sysml::testing {
namespace {

std::string format(const std::string& text, conf::FormatOptions options = {},
                   ModelLanguage language = ModelLanguage::SysML) {
  const Parsed parsed = parse(text, language);
  ModelPrinter printer = language == ModelLanguage::SysML ? ModelPrinter::sysml({false, {}, options})
                                                          : ModelPrinter::kerml({false, {}, options});
  ModelPrinterContext ctx = printer.bind(pprinter::Doc(), parsed.text);
  const auto root = print_element(*parsed.document().root(), ctx);
  pprinter::PrinterConfig config;
  config.line_width = 60;
  return lay_out(root, config);
}

struct Case {
  const char* what;
  std::string source;
  std::string expected;
};

void expect_round_trip(const Case& c, conf::FormatOptions options = {},
                       ModelLanguage language = ModelLanguage::SysML) {
  const std::string once = format(c.source, options, language);
  EXPECT_EQ(once, c.expected) << c.what;
  EXPECT_EQ(format(once, options, language), once) << c.what << " (printed twice)";
}

TEST(RoundTrip, Packages) {
  conf::FormatOptions no_notes;
  no_notes.package_closing_note = false;
  const std::vector<Case> cases = {
      {"empty package", "package   P ;", "package P;\n"},
      {"nested on one line", "package P { package Q; }", "package P { package Q; }\n"},
      {"nested on two lines", "package P {\n package Q; }", "package P {\n    package Q;\n}\n"},
      {"library packages", "library package L;\nstandard library package S {\n}",
       "library package L;\nstandard library package S {}\n"},
      {"quoted names", "package 'my package' { package <'q'> 'Q'; }", "package 'my package' { package <q> Q; }\n"},
      {"kept empty line", "package A;\n\n\n\npackage B;\npackage C;", "package A;\n\npackage B;\npackage C;\n"},
  };
  for (const auto& c : cases) expect_round_trip(c, no_notes);
}

TEST(RoundTrip, ClosingNotes) {
  const std::vector<Case> cases = {
      {"broken package", "package P {\n package Q; }",
       "package P {\n    package Q; // package Q\n} // package P\n"},
      {"one line has no note", "package P { package Q; }", "package P { package Q; }\n"},
      {"empty package in the root", "package P;", "package P; // package P\n"},
      {"another trailing note is replaced", "package P { package Q; } // old", "package P { package Q; } // package P\n"},
  };
  for (const auto& c : cases) expect_round_trip(c);
}

TEST(RoundTrip, AnnotatingElementsImportsAndAliases) {
  conf::FormatOptions no_notes;
  no_notes.package_closing_note = false;
  const std::vector<Case> cases = {
      {"doc", "package P {\n  doc /* Docs */\n}", "package P {\n    doc\n    /* Docs */\n}\n"},
      {"comment", "package P {\n  comment c /* About P */\n  /* bare */\n}",
       "package P {\n    comment c\n    /* About P */\n    /* bare */\n}\n"},
      {"imports", "package P {\n  import Q::*;\n  public import R::**;\n  private import S::*::**;\n}",
       "package P {\n    private import Q::*;\n    public import R::**;\n    private import S::*::**;\n}\n"},
      {"filters", "package P {\n  filter isMandatory;\n  import Q::*[isMandatory];\n}",
       "package P {\n    filter isMandatory;\n    private import Q::*[isMandatory];\n}\n"},
      {"alias", "package P {\n  alias A for Q::R;\n  protected alias for S;\n}",
       "package P {\n    alias A for Q::R;\n    protected alias for S;\n}\n"},
      {"notes", "package P {\n  // first\n  package Q; // after Q\n\n  //* block */\n  package R;\n}",
       "package P {\n    // first\n    package Q; // after Q\n\n    //* block */\n    package R;\n}\n"},
  };
  for (const auto& c : cases) expect_round_trip(c, no_notes);
}

TEST(RoundTrip, SequencesWithATrailingCommaParse) {
  // A broken sequence gets a comma after its last item by default; the
  // language allows it, so the printed text reads back without errors.
  conf::FormatOptions no_notes;
  no_notes.package_closing_note = false;
  const std::string once =
      format("package P { attribute x = (aaaaaaaaaa, bbbbbbbbbb, cccccccccc, dddddddddd, eeeeeeeeee); }", no_notes);
  EXPECT_NE(once.find("eeeeeeeeee,\n"), std::string::npos) << once;
  for (const std::string& text : {once, std::string("package P { attribute one = (1,); attribute i = s#(1, 2,); }")}) {
    const Parsed parsed = parse(text, ModelLanguage::SysML);
    EXPECT_TRUE(parsed.document().syntax_errors().empty()) << text;
  }
  EXPECT_EQ(format(once, no_notes), once);
}

TEST(RoundTrip, KermlTypesAndFeatures) {
  conf::FormatOptions no_notes;
  no_notes.package_closing_note = false;
  const std::vector<Case> cases = {
      {"classes", "class A;\nabstract class B :> A { feature x : B; }",
       "class A;\nabstract class B :> A { feature x : B; }\n"},
      {"keywords kept", "class C specializes A, B;", "class C specializes A, B;\n"},
      {"kinds", "datatype D;\nstruct S;\nassoc R;\nbehavior Bh;\nfunction F;\nmetaclass M;",
       "datatype D;\nstruct S;\nassoc R;\nbehavior Bh;\nfunction F;\nmetaclass M;\n"},
      {"feature values and multiplicity", "feature f : A[1] = 5;\nfeature g default \"s\";\nfeature h := 1.50;",
       "feature f : A [1] = 5;\nfeature g default \"s\";\nfeature h := 1.50;\n"},
      {"prefixes", "class K { in feature a; derived abstract composite var feature b; }",
       "class K {\n    in feature a;\n    derived abstract composite var feature b;\n}\n"},
      {"sufficient", "class all C;", "class all C;\n"},
      {"redefinition and subsetting", "class K { feature a :>> b subsets c, d; }",
       "class K { feature a :>> b subsets c, d; }\n"},
      {"standalone relationships", "specialization S subclassifier A specializes B;\nsubset a.b subsets c;\ndisjoint A from B;",
       "specialization S subclassifier A specializes B;\nsubset a.b subsets c;\ndisjoint A from B;\n"},
      // Metadata and multiplicities owned by a type are features that the
      // language writes without "member".
      {"type members", "class K { member feature f; @M; multiplicity m [1]; }",
       "class K { member feature f; @M; multiplicity m [1]; }\n"},
  };
  for (const auto& c : cases) expect_round_trip(c, no_notes, ModelLanguage::KerML);
}

TEST(RoundTrip, TerseOptionsStillGiveTextThatParses) {
  // Options that ask for fewer keywords or for n-ary ends stop where the
  // language needs the keyword or has no n-ary form.
  conf::FormatOptions terse;
  terse.package_closing_note = false;
  terse.binary.succession = {conf::AlwaysNever::never, false};
  terse.keywords.feature.feature = {conf::OptionalKw::as_needed, false};
  const std::vector<Case> cases = {
      {"succession ends stay binary", "class K { feature a; feature b; succession s first a then b; }",
       "class K { a; b; succession s first a then b; }\n"},
      {"feature after a cross feature", "assoc A { end self2 [1] feature x : A; end feature y : A; }",
       "assoc A { end self2 [1] feature x : A; end y : A; }\n"},
  };
  for (const auto& c : cases) {
    expect_round_trip(c, terse, ModelLanguage::KerML);
    const Parsed again = parse(format(c.source, terse, ModelLanguage::KerML), ModelLanguage::KerML);
    EXPECT_TRUE(again.document().syntax_errors().empty()) << c.what;
  }
}

TEST(RoundTrip, DefinitionsAndUsages) {
  conf::FormatOptions no_notes;
  no_notes.package_closing_note = false;
  const std::vector<Case> cases = {
      {"part definition",
       "part def Vehicle {\n  attribute mass : Real;\n  part engine : Engine[1];\n  ref part driver : Person;\n}",
       "part def Vehicle {\n    attribute mass : Real;\n    part engine : Engine [1];\n    ref part driver : Person;\n}\n"},
      {"usages", "part vehicle : Vehicle;\nitem i;\nport p : P;\naction a;\nabstract part def A;",
       "part vehicle : Vehicle;\nitem i;\nport p : P;\naction a;\nabstract part def A;\n"},
      {"values", "attribute x : Integer = 5;\nattribute y default 2.5;", "attribute x : Integer = 5;\nattribute y default 2.5;\n"},
      {"enumerations keep their keyword as written", "enum def E { enum a; b; }", "enum def E {\n    enum a;\n    b;\n}\n"},
      {"specializations", "part def C :> A, B;\npart p :> q :>> r;", "part def C :> A, B;\npart p :> q :>> r;\n"},
      {"metadata", "metadata def M { attribute x; }\npart p { @M { x = 1; } }\n#M part def Q;",
       "metadata def M { attribute x; }\npart p { @M { x = 1; } }\n#M part def Q;\n"},
      // The first redefinition of a body feature takes one target; a second
      // one keeps its own keyword.
      {"metadata body feature with two redefinitions", "part p { @M { :>> a :>> b = 1; } }",
       "part p { @M { :>> a :>> b = 1; } }\n"},
      {"connections", "part p { connection c connect a to b; connect x to y; interface i connect (m, n, o); }",
       "part p {\n    connection c connect a to b;\n    connect x to y;\n    interface i connect (m, n, o);\n}\n"},
      {"bindings and flows each on a line", "part p { bind a = b; flow of F from a.x to b.y; }",
       "part p {\n    bind a = b;\n    flow of F from a.x to b.y;\n}\n"},
      {"successions", "action def A { action a; then action b; first a then b; action c; then c; }",
       "action def A {\n    action a;\n    then action b;\n    first a then b;\n    action c;\n    then c;\n}\n"},
      {"statements under a fork node are indented",
       "action def A { action a; action b; fork f; then a; then b; join j; perform x; perform action p : P; }",
       "action def A {\n    action a;\n    action b;\n    fork f;\n        then a;\n        then b;\n    join j;\n"
       "    perform x;\n    perform action p : P;\n}\n"},
      {"states", "state def S parallel { entry; do action a; state on; state off; }\nstate s;\nexhibit state e : S;",
       "state def S parallel {\n    entry;\n    do action a;\n    state on;\n    state off;\n}\nstate s;\nexhibit state e : S;\n"},
      {"transitions",
       "state def S { entry; then off; state off; accept Start then on; state on; "
       "transition t first on accept Stop if ok do action a then off; } "
       "action def A { action a; if x > 0 then b; else c; }",
       "state def S {\n    entry;\n    then off;\n    state off;\n    accept Start then on;\n    state on;\n"
       "    transition t\n        first on accept Stop if ok do action a then off;\n}\n"
       "action def A {\n    action a;\n    if x > 0 then b;\n    else c;\n}\n"},
      {"action nodes and structured actions",
       "action def A { action a { send x via s to r; assign p.q := 1; } "
       "if c { action b; } else { action d; } while n < 3 { assign n := n + 1; } for i in (1, 2) { } }",
       "action def A {\n    action a {\n        send x via s to r;\n        assign p.q := 1;\n    }\n"
       "    if c {\n        action b;\n    } else {\n        action d;\n    }\n    while n < 3 { assign n := n + 1; }\n"
       "    for i in (1, 2) {}\n}\n"},
      {"messages", "occurrence def I { message m of S from a.x to b.y; message n; }",
       "occurrence def I {\n    message m of S from a.x to b.y;\n    message n;\n}\n"},
      {"notes between the names of a reference", "part x : A:: //* here */ B;\npart y : C //* after */ ::D;",
       "part x : A:: //* here */ B;\npart y : C //* after */ ::D;\n"},
      {"occurrences", "individual occurrence def D;\noccurrence o;", "individual occurrence def D;\noccurrence o;\n"},
  };
  for (const auto& c : cases) expect_round_trip(c, no_notes);
}

TEST(RoundTrip, Expressions) {
  conf::FormatOptions no_notes;
  no_notes.package_closing_note = false;
  const std::vector<Case> cases = {
      {"precedence", "attribute a = 1 + 2 * 3;\nattribute b = (1 + 2) * 3;\nattribute c = 1 - (2 - 3);",
       "attribute a = 1 + 2 * 3;\nattribute b = (1 + 2) * 3;\nattribute c = 1 - (2 - 3);\n"},
      {"logic", "attribute d = not x and (y or z);", "attribute d = not x and (y or z);\n"},
      {"chains and quantities", "attribute e = x.y.z;\nattribute f = 273.15 [K];\nattribute g = m#(1);",
       "attribute e = x.y.z;\nattribute f = 273.15 [K];\nattribute g = m#(1);\n"},
      {"conditional and sequence", "attribute h = if a ? 1 else 2;\nattribute i = (1, 2, 3);\nattribute j = null;",
       "attribute h = if a ? 1 else 2;\nattribute i = (1, 2, 3);\nattribute j = null;\n"},
      {"invocations", "attribute k = f(1, 2);\nattribute l = xs->select { in y; y > 0 };\nattribute m = new T(1);",
       "attribute k = f(1, 2);\nattribute l = xs->select { in y; y > 0 };\nattribute m = new T(1);\n"},
      {"a long sum breaks as one group, after its operators",
       "attribute total = firstQuantity + secondQuantity + thirdQuantity + fourthQuantity;",
       "attribute total =\n    firstQuantity +\n    secondQuantity +\n    thirdQuantity +\n    fourthQuantity;\n"},
  };
  for (const auto& c : cases) expect_round_trip(c, no_notes);
}

}  // namespace
}  // namespace radude::sysml::testing
