// Syntax rules shared by the KerML and SysML grammars: references,
// annotations, imports, feature specializations, multiplicities, feature
// values, connector ends, flows, packages and the whole expression language.
//
// Every rule named `_X` transcribes the production X of the textual notation;
// the element a production yields is a visible node named after its
// metaclass. Where the two languages differ, `lang` selects the variant.

const { tokenRules } = require('./lexical.js');

// Binding strength of the operators, loosest first.
const PREC = {
  conditional: 1,
  null_coalescing: 2,
  implies: 3,
  or: 4,
  xor: 5,
  and: 6,
  equality: 7,
  classification: 8,
  relational: 9,
  range: 10,
  additive: 11,
  multiplicative: 12,
  exponentiation: 13,
  unary: 14,
  extent: 15,
  primary: 16,
};

/** `item` repeated with commas between; a comma after the last item is stray. */
function commaList($, item) {
  return seq(item, repeat(prec(1, seq(',', item))), optional(alias(',', $.UNEXPECTED)));
}

/**
 * A sequence of optional parts that matches at least one of them (rules may
 * not match the empty text). Each part is `opt(rule)` or `rep(rule)`.
 */
function someOf(...parts) {
  return choice(...parts.map((part, i) => seq(part.one, ...parts.slice(i + 1).map(p => p.any))));
}
const opt = rule => ({ one: rule, any: optional(rule) });
const rep = rule => ({ one: repeat1(rule), any: repeat(rule) });

/** A specialization keyword or symbol with nothing after it, marked as stray. */
function dangling($, ...spellings) {
  return choice(...spellings.map(s => alias(s, $.UNEXPECTED)));
}

// Ambiguities both languages share (common prefixes of specialisations,
// references, chains and sequence expressions): declared once, for both.
function sharedConflicts($) {
  return [
    [$._REDEFINES, $._FeatureSpecialization],
    [$._CROSSES, $._FeatureSpecialization],
    [$._REFERENCES, $._FeatureSpecialization],
    [$._SUBSETS, $._FeatureSpecialization],
    [$._FeatureSpecializationPart, $._PayloadFeatureSpecializationPart],
    [$._FeatureChainPrefix],
    [$._ElementReference, $._MetaclassReference],
    [$._SequenceOperatorExpression],
    [$._FeatureChain],
    [$.OperatorExpression, $._SequenceExpressionList],
    [$._ArgumentValue, $._SequenceExpressionArgumentValue],
    [$._SequenceExpressionList, $._SequenceExpressionArgumentValue],
    [$._RegularName, $._ElementReference],
    [$._FeatureSpecialization, $._Typings],
    [$._MultiplicityPart],
    [$._FeatureSpecializationPart],
    [$._FeatureSpecialization, $._Redefinitions],
    [$._FeatureSpecialization, $._Crossings],
    [$._FeatureSpecialization, $._References],
    [$._FeatureSpecialization, $._Subsettings],
    [$._Identification],
    [$._MultiplicityProperties],
    [$._NamespaceReference, $._MembershipReference],
    [$._OwnedFeatureChaining, $._FlowEndSubsetting],
    [$._RegularName, $._ConnectorEnd],
    [$._PrefixMetadataAnnotation, $._PrefixMetadataMember],
    [$._MetaclassReference],
    [$._PrimaryExpression, $._NonFeatureChainPrimaryArgumentValue],
    [$._OwnedFeatureChaining, $._FeatureReferenceMember],
    [$.ElementReference, $._FeatureReference],
  ];
}

function sharedRules(lang) {
  const K = lang === 'kerml';
  const metadataNode = $ => (K ? $.MetadataFeature : $.MetadataUsage);
  const typedBy = $ => (K ? $._TYPED_BY : $._DEFINED_BY);

  return {
    ...tokenRules,

    VisibilityKind: _ => choice('private', 'protected', 'public'),
    FeatureDirectionKind: _ => choice('in', 'inout', 'out'),

    // ---- Names and references -------------------------------------------

    _ShortName: $ => seq('<', field('declared_short_name', $.NAME), '>'),
    _RegularName: $ => field('declared_name', $.NAME),
    _Identification: $ => choice(seq($._ShortName, optional($._RegularName)), $._RegularName),

    _ElementReference: $ => seq(
      optional(seq(field('is_global', '$'), '::')),
      field('segment', $.NAME),
      // A `::` followed by a name continues the reference.
      repeat(prec(1, seq('::', field('segment', $.NAME)))),
      optional(alias('::', $.UNEXPECTED)),
    ),
    ElementReference: $ => $._ElementReference,
    _NamespaceReference: $ => alias($._ElementReference, $.NamespaceReference),
    _MembershipReference: $ => alias($._ElementReference, $.MembershipReference),
    _TypeReference: $ => alias($._ElementReference, $.TypeReference),
    _ClassifierReference: $ => alias($._ElementReference, $.ClassifierReference),
    _FeatureReference: $ => alias($._ElementReference, $.FeatureReference),
    _MetaclassReference: $ => seq(
      optional(seq(field('is_global', '$'), '::')),
      field('segment', $.NAME),
      repeat(seq('::', field('segment', $.NAME))),
    ),
    MetaclassReference: $ => $._MetaclassReference,

    _SPECIALIZES: _ => choice(':>', 'specializes'),
    _SUBSETS: _ => choice(':>', 'subsets'),
    _REFERENCES: _ => choice('::>', 'references'),
    _CROSSES: _ => choice('=>', 'crosses'),
    _REDEFINES: _ => choice(':>>', 'redefines'),

    // ---- Relationship bodies, dependencies and annotations ---------------

    _RelationshipBody: $ => choice(
      ';',
      seq('{', repeat(field('children', K
        ? $._RelationshipOwnedElement
        : alias($._OwnedAnnotation, $.Annotation))), '}'),
    ),

    _Dependency: $ => seq(
      repeat(field('prefixes', alias($._PrefixMetadataAnnotation, $.Annotation))),
      'dependency',
      $._DependencyDeclaration,
      $._RelationshipBody,
    ),
    Dependency: $ => $._Dependency,
    _DependencyDeclaration: $ => seq(
      optional(seq(optional($._Identification), 'from')),
      commaList($, field('client', $.ElementReference)),
      'to',
      commaList($, field('supplier', $.ElementReference)),
    ),

    _Annotation: $ => field('target', $.ElementReference),
    Annotation: $ => $._Annotation,
    _OwnedAnnotation: $ => field('source', $._AnnotatingElement),
    _AnnotatingElement: $ => choice($.Comment, $.Documentation, $.TextualRepresentation, metadataNode($)),

    _Comment: $ => seq(
      optional($._CommentDeclaration),
      optional(seq('locale', field('locale', $.STRING_VALUE))),
      field('body', $.REGULAR_COMMENT),
    ),
    Comment: $ => $._Comment,
    _CommentDeclaration: $ => seq(
      'comment',
      optional($._Identification),
      optional(seq('about', commaList($, field('about', $.Annotation)))),
    ),
    _Documentation: $ => seq(
      'doc',
      optional($._Identification),
      optional(seq('locale', field('locale', $.STRING_VALUE))),
      field('body', $.REGULAR_COMMENT),
    ),
    Documentation: $ => $._Documentation,
    _TextualRepresentation: $ => seq(
      optional(seq('rep', optional($._Identification))),
      'language',
      field('language', $.STRING_VALUE),
      field('body', $.REGULAR_COMMENT),
    ),
    TextualRepresentation: $ => $._TextualRepresentation,

    // ---- Members, aliases and imports -------------------------------------

    _MemberPrefix: $ => field('visibility', $.VisibilityKind),

    _AliasDeclaration: $ => seq(
      'alias',
      optional($._Identification),
      'for',
      field('target', $.ElementReference),
    ),
    _AliasMember: $ => seq(optional($._MemberPrefix), $._AliasDeclaration, $._RelationshipBody),
    Membership: $ => $._AliasMember,

    _ImportPrefix: $ => seq(
      optional($._MemberPrefix),
      'import',
      optional(field('imports_all', 'all')),
    ),
    _ImportRecursively: $ => seq('::', field('is_recursive', '**')),
    _Import: $ => choice($.MembershipImport, $.NamespaceImport),
    _MembershipImport: $ => seq($._ImportPrefix, $._ImportedMembership, $._RelationshipBody),
    MembershipImport: $ => $._MembershipImport,
    _ImportedMembership: $ => seq(
      field('target', $._MembershipReference),
      optional($._ImportRecursively),
    ),
    _NamespaceImport: $ => seq(
      $._ImportPrefix,
      choice($._ImportedNamespace, field('target', alias($._FilterPackage, $.Package))),
      $._RelationshipBody,
    ),
    NamespaceImport: $ => $._NamespaceImport,
    _ImportedNamespace: $ => seq(
      field('target', $._NamespaceReference),
      '::',
      '*',
      optional($._ImportRecursively),
    ),
    // The import that a filter package filters.
    _ImportDeclaration: $ => choice(
      alias($._FilterPackageMembershipImport, $.MembershipImport),
      alias($._FilterPackageNamespaceImport, $.NamespaceImport),
    ),
    _FilterPackage: $ => seq(
      field('children', $._ImportDeclaration),
      repeat1(field('children', alias($._FilterPackageMember, $.ElementFilterMembership))),
    ),
    _FilterPackageMembershipImport: $ => $._ImportedMembership,
    _FilterPackageNamespaceImport: $ => $._ImportedNamespace,
    _FilterPackageMember: $ => seq('[', field('target', $._OwnedExpression), ']'),

    _ElementFilterMember: $ => seq(
      optional($._MemberPrefix),
      'filter',
      field('target', $._OwnedExpression),
      ';',
    ),
    ElementFilterMembership: $ => $._ElementFilterMember,

    // ---- Packages ----------------------------------------------------------

    _Package: $ => seq(
      repeat(field('prefixes', alias($._PrefixMetadataMember, $.OwningMembership))),
      K ? $._PackageCompletion : $._PackageSuffix,
    ),
    Package: $ => $._Package,
    _LibraryPackage: $ => seq(
      optional(field('is_standard', 'standard')),
      'library',
      repeat(field('prefixes', alias($._PrefixMetadataMember, $.OwningMembership))),
      K ? $._PackageCompletion : $._PackageSuffix,
    ),
    LibraryPackage: $ => $._LibraryPackage,
    // The declaration and body of a package after its prefixes.
    _PackageCompletion: $ => seq($._PackageDeclaration, $._PackageBody),
    _PackageSuffix: $ => seq($._PackageDeclaration, $._PackageBody),
    _PackageDeclaration: $ => seq('package', optional($._Identification)),
    _PackageBody: $ => choice(';', seq('{', repeat($._PackageBodyElement), '}')),

    // ---- Prefix metadata -----------------------------------------------------

    _PrefixMetadataAnnotation: $ => seq('#', field('source', alias($._PrefixMetadata, metadataNode($)))),
    _PrefixMetadataMember: $ => seq('#', field('target', alias(K ? $._PrefixMetadataFeature : $._PrefixMetadataUsage, metadataNode($)))),
    _PrefixMetadata: $ => field('heritage', alias($._MetadataTyping, $.FeatureTyping)),
    _MetadataTyping: $ => prec.dynamic(100, seq(
      field('target', $.MetaclassReference),
      optional(field('target', alias('::', $.UNEXPECTED))),
    )),

    // The elements a metadata declaration is about.
    _MetadataAnnotations: $ => seq('about', commaList($, field('about', $.Annotation))),
    _MetadataBody: $ => choice(';', seq('{', repeat(field('children', $._MetadataBodyElement)), '}')),

    // ---- Feature specializations ------------------------------------------------

    _Abstract: _ => field('is_abstract', 'abstract'),
    _Derived: _ => field('is_derived', 'derived'),
    _End: _ => field('is_end', 'end'),
    _FeatureDirection: $ => field('direction', $.FeatureDirectionKind),

    _OwnedSubclassification: $ => field('target', $._ClassifierReference),

    // Written so that a run of specialisations has one reading: the parser
    // needs no second stack (whose nodes an edit could not reuse).
    _FeatureSpecializationPart: $ => choice(
      seq(repeat1($._FeatureSpecialization), optional(seq($._MultiplicityPart, repeat($._FeatureSpecialization)))),
      seq($._MultiplicityPart, repeat($._FeatureSpecialization)),
    ),
    _FeatureSpecialization: $ => choice(
      $._Typings, $._Subsettings, $._References, $._Crossings, $._Redefinitions,
      // A specialization keyword with nothing after it is accepted and marked.
      // `:`, `typed by` or `defined by` alone: the node holds the keywords.
      alias(typedBy($), $.UNEXPECTED),
      dangling($, ':>', 'subsets', '::>', 'references', '=>', 'crosses', ':>>', 'redefines'),
    ),
    _Typings: $ => seq(typedBy($), commaList($, field('heritage', $._FeatureTyping))),
    _Subsettings: $ => seq($._SUBSETS, commaList($, field('heritage', alias($._OwnedSubsetting, $.Subsetting)))),
    _References: $ => seq($._REFERENCES, field('heritage', alias($._OwnedReferenceSubsetting, $.ReferenceSubsetting))),
    _Crossings: $ => seq($._CROSSES, field('heritage', alias($._OwnedCrossSubsetting, $.CrossSubsetting))),
    _Redefinitions: $ => seq($._REDEFINES, commaList($, field('heritage', alias($._OwnedRedefinition, $.Redefinition)))),

    _FeatureTyping: $ => K
      ? alias($._OwnedFeatureTyping, $.FeatureTyping)
      : choice(alias($._OwnedFeatureTyping, $.FeatureTyping), $.ConjugatedPortTyping),
    _OwnedFeatureTyping: $ => field('target', choice($._TypeReference, $._OwnedFeatureChain)),
    _OwnedSubsetting: $ => field('target', choice($._FeatureReference, $._OwnedFeatureChain)),
    ReferenceSubsetting: $ => $._OwnedReferenceSubsetting,
    CrossSubsetting: $ => $._OwnedCrossSubsetting,
    FeatureChaining: $ => $._OwnedFeatureChaining,
    _OwnedReferenceSubsetting: $ => field('target', choice($._FeatureReference, $._OwnedFeatureChain)),
    _OwnedCrossSubsetting: $ => field('target', choice($._FeatureReference, $._OwnedFeatureChain)),
    _OwnedRedefinition: $ => field('target', choice($._FeatureReference, $._OwnedFeatureChain)),

    _OwnedFeatureChain: $ => alias($._FeatureChain, $.Feature),
    _FeatureChain: $ => seq(
      field('type_relationships', alias($._OwnedFeatureChaining, $.FeatureChaining)),
      repeat1(prec(1, seq('.', field('type_relationships', alias($._OwnedFeatureChaining, $.FeatureChaining))))),
      optional(alias('.', $.UNEXPECTED)),
    ),
    _OwnedFeatureChaining: $ => field('target', $._FeatureReference),

    _MultiplicityPart: $ => choice(
      field('multiplicity', $._OwnedMultiplicity),
      seq(optional(field('multiplicity', $._OwnedMultiplicity)), $._MultiplicityProperties),
    ),
    _MultiplicityProperties: $ => choice(
      seq(field('is_ordered', 'ordered'), optional(field('is_nonunique', 'nonunique'))),
      seq(field('is_nonunique', 'nonunique'), optional(field('is_ordered', 'ordered'))),
    ),
    _OwnedMultiplicity: $ => alias($._OwnedMultiplicityRange, $.OwningMembership),
    _OwnedMultiplicityRange: $ => field('target', alias($._MultiplicityBounds, $.MultiplicityRange)),
    _MultiplicityBounds: $ => seq('[', field('bounds_expression', $._MultiplicityExpressionMember), ']'),
    // The bounds are one expression: a range `1..*` is a `..` operator expression.
    _MultiplicityExpressionMember: $ => alias($._DeclarationMultiplicity, $.OwningMembership),
    _DeclarationMultiplicity: $ => field('target', $._OwnedExpression),

    _OwnedCrossMultiplicityMember: $ => field('target', alias($._OwnedCrossMultiplicity, $.Feature)),
    _OwnedCrossMultiplicity: $ => field('multiplicity', $._OwnedMultiplicity),

    // ---- Feature values ------------------------------------------------------

    _ValuePart: $ => field('feature_value', $.FeatureValue),
    _FeatureValue: $ => seq(
      choice(
        '=',
        field('is_initial', ':='),
        seq(field('is_default', 'default'), optional(choice('=', field('is_initial', ':=')))),
      ),
      field('target', $._OwnedExpression),
    ),
    FeatureValue: $ => $._FeatureValue,

    // ---- Connector ends and flows --------------------------------------------

    EndFeatureMembership: $ => $._ConnectorEndMember,
    _ConnectorEndMember: $ => field('target', alias($._ConnectorEnd, $.Feature)),
    _ConnectorEnd: $ => seq(
      optional(field('cross_feature', alias($._OwnedCrossMultiplicityMember, $.OwningMembership))),
      optional(seq(field('declared_name', $.NAME), $._REFERENCES)),
      field('heritage', alias($._OwnedReferenceSubsetting, $.ReferenceSubsetting)),
    ),
    _BindingConnectorEnds: $ => seq(
      field('ends', alias($._ConnectorEndMember, $.EndFeatureMembership)),
      '=',
      field('ends', alias($._ConnectorEndMember, $.EndFeatureMembership)),
    ),
    _SuccessionEnds: $ => seq(
      field('ends', alias($._ConnectorEndMember, $.EndFeatureMembership)),
      'then',
      field('ends', alias($._ConnectorEndMember, $.EndFeatureMembership)),
    ),

    _PayloadFeatureMember: $ => field('target', $.PayloadFeature),
    _PayloadFeature: $ => choice(
      seq(optional($._Identification), $._PayloadFeatureSpecializationPart, optional($._ValuePart)),
      seq($._Identification, $._ValuePart),
      seq(field('heritage', alias($._OwnedFeatureTyping, $.FeatureTyping)),
        optional(field('multiplicity', $._OwnedMultiplicity))),
      seq(field('multiplicity', $._OwnedMultiplicity),
        field('heritage', alias($._OwnedFeatureTyping, $.FeatureTyping))),
    ),
    PayloadFeature: $ => $._PayloadFeature,
    _PayloadFeatureSpecializationPart: $ => choice(
      seq(repeat1($._FeatureSpecialization), optional($._MultiplicityPart), repeat($._FeatureSpecialization)),
      seq($._MultiplicityPart, repeat1($._FeatureSpecialization)),
    ),
    _FlowEndMember: $ => field('target', $.FlowEnd),
    _FlowEnd: $ => seq(
      optional(field('heritage', alias($._FlowEndSubsetting, $.ReferenceSubsetting))),
      field('children', alias($._FlowFeatureMember, $.FeatureMembership)),
    ),
    FlowEnd: $ => $._FlowEnd,
    // The reference or chain before the flow feature, with its closing `.`.
    _FlowEndSubsetting: $ => choice(
      seq(field('target', $._FeatureReference), '.'),
      field('target', alias($._FeatureChainPrefix, $.Feature)),
    ),
    _FeatureChainPrefix: $ => seq(
      field('type_relationships', alias($._OwnedFeatureChaining, $.FeatureChaining)),
      '.',
      repeat1(seq(field('type_relationships', alias($._OwnedFeatureChaining, $.FeatureChaining)), '.')),
    ),
    _FlowFeatureMember: $ => field('target', alias($._FlowFeature, K ? $.Feature : $.ReferenceUsage)),
    _FlowFeature: $ => field('heritage', alias(K ? $._FlowRedefinition : $._FlowFeatureRedefinition, $.Redefinition)),
    _FlowRedefinition: $ => field('target', $._FeatureReference),
    _FlowFeatureRedefinition: $ => field('target', $._FeatureReference),

    // ---- Expressions -------------------------------------------------------------

    _OwnedExpression: $ => choice($.OperatorExpression, $._PrimaryExpression),
    _OwnedExpressionReference: $ => field('referent', alias($._OwnedExpressionMember, $.FeatureMembership)),
    _OwnedExpressionMember: $ => field('target', $._OwnedExpression),

    OperatorExpression: $ => choice(
      $._ConditionalExpression,
      $._ConditionalBinaryExpression,
      $._BinaryOperatorExpression,
      $._UnaryOperatorExpression,
      $._ClassificationExpression,
      $._MetaclassificationExpression,
      $._ExtentExpression,
    ),

    _ConditionalExpression: $ => prec.right(PREC.conditional, seq(
      field('operator', 'if'),
      field('children', alias($._ArgumentMember, $.ParameterMembership)),
      '?',
      field('children', alias($._ArgumentMember, $.ParameterMembership)),
      'else',
      field('children', alias($._ArgumentMember, $.ParameterMembership)),
    )),

    _ConditionalBinaryExpression: $ => choice(
      ...[
        ['??', PREC.null_coalescing],
        ['implies', PREC.implies],
        ['or', PREC.or],
        ['and', PREC.and],
      ].map(([op, p]) => prec.left(p, seq(
        field('children', alias($._ArgumentMember, $.ParameterMembership)),
        field('operator', op),
        field('children', alias($._ArgumentMember, $.ParameterMembership)),
      ))),
    ),

    _BinaryOperatorExpression: $ => choice(
      ...[
        ['|', PREC.or],
        ['xor', PREC.xor],
        ['&', PREC.and],
        ['==', PREC.equality], ['!=', PREC.equality], ['===', PREC.equality], ['!==', PREC.equality],
        ['<', PREC.relational], ['>', PREC.relational], ['<=', PREC.relational], ['>=', PREC.relational],
        ['..', PREC.range],
        ['+', PREC.additive], ['-', PREC.additive],
        ['*', PREC.multiplicative], ['/', PREC.multiplicative], ['%', PREC.multiplicative],
      ].map(([op, p]) => prec.left(p, seq(
        field('children', alias($._ArgumentMember, $.ParameterMembership)),
        field('operator', op),
        field('children', alias($._ArgumentMember, $.ParameterMembership)),
      ))),
      ...['**', '^'].map(op => prec.right(PREC.exponentiation, seq(
        field('children', alias($._ArgumentMember, $.ParameterMembership)),
        field('operator', op),
        field('children', alias($._ArgumentMember, $.ParameterMembership)),
      ))),
    ),

    _UnaryOperatorExpression: $ => prec(PREC.unary, seq(
      field('operator', $._UnaryOperator),
      field('children', alias($._ArgumentMember, $.ParameterMembership)),
    )),
    _UnaryOperator: _ => choice('+', '-', '~', 'not'),

    _ClassificationExpression: $ => prec.left(PREC.classification, seq(
      optional(field('children', alias($._ArgumentMember, $.ParameterMembership))),
      choice(
        seq(field('operator', choice('istype', 'hastype', '@')), field('children', alias($._TypeReferenceMember, $.ParameterMembership))),
        seq(field('operator', 'as'), field('children', alias($._TypeResultMember, $.ReturnParameterMembership))),
      ),
    )),

    _MetaclassificationExpression: $ => prec.left(PREC.classification, seq(
      field('children', alias($._MetadataArgumentMember, $.ParameterMembership)),
      choice(
        seq(field('operator', '@@'), field('children', alias($._TypeReferenceMember, $.ParameterMembership))),
        seq(field('operator', 'meta'), field('children', alias($._TypeResultMember, $.ReturnParameterMembership))),
      ),
    )),

    _ExtentExpression: $ => prec(PREC.extent, seq(
      field('operator', 'all'),
      field('children', alias($._TypeReferenceMember, $.ParameterMembership)),
    )),

    _ArgumentMember: $ => field('target', alias($._Argument, $.Feature)),
    ParameterMembership: $ => $._ArgumentMember,
    _Argument: $ => field('feature_value', alias($._ArgumentValue, $.FeatureValue)),
    _ArgumentValue: $ => field('target', $._OwnedExpression),

    _ArgumentExpressionMember: $ => field('target', alias($._ArgumentExpression, $.Feature)),
    _ArgumentExpression: $ => field('feature_value', alias($._ArgumentExpressionValue, $.FeatureValue)),
    _ArgumentExpressionValue: $ => field('target', alias($._OwnedExpressionReference, $.FeatureReferenceExpression)),

    _MetadataArgumentMember: $ => field('target', alias($._MetadataArgument, $.Feature)),
    _MetadataArgument: $ => field('feature_value', alias($._MetadataValue, $.FeatureValue)),
    _MetadataValue: $ => field('target', alias($._MetadataReference, $.MetadataAccessExpression)),
    _MetadataReference: $ => field('referenced_element', alias($._ElementReferenceMember, $.Membership)),

    _TypeReferenceMember: $ => field('target', alias($._TypeReferenceFeature, $.Feature)),
    _TypeResultMember: $ => field('target', alias($._TypeReferenceFeature, $.Feature)),
    _TypeReferenceFeature: $ => field('heritage', alias($._ReferenceTyping, $.FeatureTyping)),
    _ReferenceTyping: $ => field('target', $._TypeReference),

    _PrimaryExpression: $ => choice($.FeatureChainExpression, $._NonFeatureChainPrimaryExpression),
    _PrimaryArgumentMember: $ => field('target', alias($._PrimaryArgument, $.Feature)),
    _PrimaryArgument: $ => field('feature_value', alias($._PrimaryArgumentValue, $.FeatureValue)),
    _PrimaryArgumentValue: $ => field('target', $._PrimaryExpression),

    _NonFeatureChainPrimaryExpression: $ => choice(
      alias($._BracketExpression, $.OperatorExpression),
      $._SequenceExpression,
      $.IndexExpression,
      $.SelectExpression,
      $.CollectExpression,
      alias($._FunctionOperationExpression, $.InvocationExpression),
      $._BaseExpression,
    ),
    _NonFeatureChainPrimaryArgumentMember: $ => field('target', alias($._NonFeatureChainPrimaryArgument, $.Feature)),
    _NonFeatureChainPrimaryArgument: $ => field('feature_value', alias($._NonFeatureChainPrimaryArgumentValue, $.FeatureValue)),
    _NonFeatureChainPrimaryArgumentValue: $ => field('target', $._NonFeatureChainPrimaryExpression),

    _BracketExpression: $ => prec(PREC.primary, seq(
      field('children', alias($._PrimaryArgumentMember, $.ParameterMembership)),
      field('operator', '['),
      field('children', alias($._SequenceExpressionListMember, $.FeatureMembership)),
      ']',
    )),
    _IndexExpression: $ => prec(PREC.primary, seq(
      field('children', alias($._PrimaryArgumentMember, $.ParameterMembership)),
      '#',
      '(',
      field('children', alias($._SequenceExpressionListMember, $.FeatureMembership)),
      ')',
    )),
    IndexExpression: $ => $._IndexExpression,

    _SequenceExpression: $ => seq('(', $._SequenceExpressionList, ')'),
    // A sequence may end in a comma: `(1,)` is a sequence of one, and
    // `(a, b,)` the same as `(a, b)`.
    _SequenceExpressionList: $ => choice(
      seq($._OwnedExpression, optional(',')),
      alias($._SequenceOperatorExpression, $.OperatorExpression),
    ),
    _SequenceOperatorExpression: $ => seq(
      field('children', alias($._SequenceExpressionArgument, $.ParameterMembership)),
      repeat1(seq(field('operator', ','), field('children', alias($._SequenceExpressionArgument, $.ParameterMembership)))),
      optional(','),
    ),
    _SequenceExpressionArgument: $ => field('target', alias($._SequenceExpressionArgumentFeature, $.Feature)),
    _SequenceExpressionArgumentFeature: $ => field('feature_value', alias($._SequenceExpressionArgumentValue, $.FeatureValue)),
    _SequenceExpressionArgumentValue: $ => field('target', $._OwnedExpression),
    _SequenceExpressionListMember: $ => field('target', $._SequenceExpressionList),
    _FeatureChainExpression: $ => prec(PREC.primary, seq(
      field('children', alias($._NonFeatureChainPrimaryArgumentMember, $.ParameterMembership)),
      '.',
      field('children', $._FeatureChainMember),
    )),
    FeatureChainExpression: $ => $._FeatureChainExpression,
    _CollectExpression: $ => prec(PREC.primary, seq(
      field('children', alias($._PrimaryArgumentMember, $.ParameterMembership)),
      '.',
      field('children', alias($._BodyArgumentMember, $.ParameterMembership)),
    )),
    CollectExpression: $ => $._CollectExpression,
    _SelectExpression: $ => prec(PREC.primary, seq(
      field('children', alias($._PrimaryArgumentMember, $.ParameterMembership)),
      '.?',
      field('children', alias($._BodyArgumentMember, $.ParameterMembership)),
    )),
    SelectExpression: $ => $._SelectExpression,
    _FunctionOperationExpression: $ => prec(PREC.primary, seq(
      field('children', alias($._PrimaryArgumentMember, $.ParameterMembership)),
      '->',
      field('children', choice(
        alias($._InstantiatedTypeMember, $.Membership),
        alias($._OwnedFeatureChainMember, $.OwningMembership),
      )),
      choice(
        field('children', alias($._BodyExpressionMember, $.ParameterMembership)),
        field('children', alias($._FunctionReferenceArgumentMember, $.ParameterMembership)),
        $._ArgumentList,
      ),
    )),

    _BodyArgumentMember: $ => field('target', alias($._BodyArgument, $.Feature)),
    _BodyArgument: $ => field('feature_value', alias($._BodyArgumentValue, $.FeatureValue)),
    _BodyArgumentValue: $ => field('target', alias($._BodyExpression, $.FeatureReferenceExpression)),
    // The body argument of an arrow invocation.
    _BodyExpressionMember: $ => field('target', alias($._BodyExpressionParameter, $.Feature)),
    _BodyExpressionParameter: $ => field('feature_value', alias($._BodyExpressionValue, $.FeatureValue)),
    _BodyExpressionValue: $ => field('target', alias($._BodyExpression, $.FeatureReferenceExpression)),

    _FunctionReferenceArgumentMember: $ => field('target', alias($._FunctionReferenceArgument, $.Feature)),
    _FunctionReferenceArgument: $ => field('feature_value', alias($._FunctionReferenceArgumentValue, $.FeatureValue)),
    _FunctionReferenceArgumentValue: $ => field('target', alias($._FunctionReferenceExpression, $.FeatureReferenceExpression)),
    _FunctionReferenceExpression: $ => field('referent', alias($._FunctionReferenceMember, $.FeatureMembership)),
    _FunctionReferenceMember: $ => field('target', alias($._FunctionReference, $.Expression)),
    _FunctionReference: $ => field('heritage', alias($._ReferenceTyping, $.FeatureTyping)),

    _FeatureChainMember: $ => choice(
      alias($._FeatureReferenceMember, $.Membership),
      alias($._OwnedFeatureChainMember, $.OwningMembership),
    ),
    _OwnedFeatureChainMember: $ => field('target', $._OwnedFeatureChain),
    _BaseExpression: $ => choice(
      $.NullExpression,
      $._LiteralExpression,
      $.FeatureReferenceExpression,
      $.MetadataAccessExpression,
      $.InvocationExpression,
      $.ConstructorExpression,
      alias($._BodyExpression, $.FeatureReferenceExpression),
    ),
    _NullExpression: _ => choice('null', seq('(', ')')),
    NullExpression: $ => $._NullExpression,

    _FeatureReferenceExpression: $ => field('referent', alias($._FeatureReferenceMember, $.Membership)),
    FeatureReferenceExpression: $ => $._FeatureReferenceExpression,
    _FeatureReferenceMember: $ => field('target', $._FeatureReference),

    _MetadataAccessExpression: $ => prec.dynamic(16, seq(
      field('referenced_element', alias($._ElementReferenceMember, $.Membership)),
      '.',
      'metadata',
    )),
    MetadataAccessExpression: $ => $._MetadataAccessExpression,
    _ElementReferenceMember: $ => field('target', $.ElementReference),
    _InvocationExpression: $ => seq(
      field('children', choice(
        alias($._InstantiatedTypeMember, $.Membership),
        alias($._OwnedFeatureChainMember, $.OwningMembership),
      )),
      $._ArgumentList,
    ),
    InvocationExpression: $ => $._InvocationExpression,
    _ConstructorExpression: $ => seq(
      'new',
      field('children', choice(
        alias($._InstantiatedTypeMember, $.Membership),
        alias($._OwnedFeatureChainMember, $.OwningMembership),
      )),
      field('children', alias($._ConstructorResultMember, $.ReturnParameterMembership)),
    ),
    ConstructorExpression: $ => $._ConstructorExpression,
    _ConstructorResultMember: $ => field('target', alias($._ConstructorResult, $.Feature)),
    _ConstructorResult: $ => $._ArgumentList,
    _InstantiatedTypeMember: $ => field('target', $._TypeReference),

    _ArgumentList: $ => seq('(', optional(choice($._PositionalArgumentList, $._NamedArgumentList)), ')'),
    _PositionalArgumentList: $ => commaList($, field('children', alias($._ArgumentMember, $.ParameterMembership))),
    _NamedArgumentList: $ => commaList($, field('children', alias($._NamedArgumentMember, $.ParameterMembership))),
    _NamedArgumentMember: $ => field('target', alias($._NamedArgument, $.Feature)),
    _NamedArgument: $ => seq(
      field('heritage', alias($._ParameterRedefinition, $.Redefinition)),
      '=',
      field('feature_value', alias($._ArgumentValue, $.FeatureValue)),
    ),
    _ParameterRedefinition: $ => field('target', $._FeatureReference),

    _BodyExpression: $ => field('referent', alias($._ExpressionBodyMember, $.FeatureMembership)),
    _ExpressionBodyMember: $ => field('target', alias($._ExpressionBody, $.Expression)),
    _ExpressionBody: $ => seq('{', optional($._FunctionBodyPart), '}'),

    _LiteralExpression: $ => choice(
      $.LiteralBoolean,
      $.LiteralString,
      $.LiteralInteger,
      $.LiteralRational,
      $.LiteralInfinity,
    ),
    _BooleanValue: _ => choice('true', 'false'),
    LiteralBoolean: $ => field('value', $._BooleanValue),
    LiteralString: $ => field('value', $.STRING_VALUE),
    LiteralInteger: $ => field('value', $.DECIMAL_VALUE),
    LiteralRational: $ => field('value', $.REAL_VALUE),
    LiteralInfinity: _ => '*',

    _ResultExpressionMember: $ => seq(optional($._MemberPrefix), field('target', $._OwnedExpression)),
    ResultExpressionMembership: $ => $._ResultExpressionMember,
  };
}

module.exports = { sharedRules, sharedConflicts, commaList, dangling, someOf, opt, rep, PREC };
