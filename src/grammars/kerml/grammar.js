// The KerML grammar: the kernel modelling language's textual notation.

const { WHITE_SPACE, SHARED_KEYWORDS, KERML_KEYWORDS } = require('../common/lexical.js');
const { sharedRules, sharedConflicts, commaList, dangling, someOf, opt, rep } = require('../common/rules.js');
const { linkVisibleRules } = require('../common/visible.js');

const shared = sharedRules('kerml');

module.exports = grammar({
  name: 'kerml',

  word: $ => $.NAME,

  // White space is skipped by the lexer rather than kept as tokens: the
  // tree then holds no node per gap, and an edit re-parses fewer steps.
  extras: $ => [WHITE_SPACE, $.SINGLE_LINE_NOTE, $.MULTILINE_NOTE],

  reserved: {
    global: _ => [...SHARED_KEYWORDS, ...KERML_KEYWORDS],
  },

  // Where a reading needs more than one token of lookahead (a prefix shared by
  // definitions and usages, a name that may start a reference or a declaration),
  // the parser follows the readings side by side until one fails.
  conflicts: $ => [
    ...sharedConflicts($),
    [$._UnaryOperator, $._FeatureConjugationPart],
    [$._CONJUGATES, $._FeatureConjugationPart],
    [$._FeatureSpecialization, $._TYPED_BY],
    [$._FeatureDeclarationIdentifierPart],
    [$._PrefixMetadataAnnotation, $._PrefixMetadataFeature],
    [$._FeatureDeclaration, $._SuccessionDeclaration],
    [$._FeatureDeclaration, $._BindingConnectorDeclaration],
    [$._TypeFeaturingPart],
    [$._UnaryOperator, $._CONJUGATES],
    [$._FeatureConjugationPart],
    [$._DifferencingPart],
    [$._IntersectingPart],
    [$._UnioningPart],
    [$._ElementReference],
    [$._FeatureDeclaration, $._BinaryConnectorDeclaration],
    [$._DisjoiningPart],
    [$._FeaturePrefixNoMeta],
    [$._TypePrefix, $._BasicFeaturePrefix],
  ],

  rules: linkVisibleRules({
    // The root: the members of a file.
    Namespace: $ => repeat($._NamespaceBodyElement),

    ...shared,

    // ---- Namespaces and members ---------------------------------------------

    _Namespace: $ => seq(
      repeat(field('prefixes', alias($._PrefixMetadataMember, $.OwningMembership))),
      $._NamespaceDeclaration,
      $._NamespaceBody,
    ),
    _NamespaceDeclaration: $ => seq('namespace', optional($._Identification)),
    _NamespaceBody: $ => choice(';', seq('{', repeat($._NamespaceBodyElement), '}')),
    _NamespaceBodyElement: $ => field('children', choice($._NamespaceMember, $.Membership, $._Import)),
    _PackageBodyElement: $ => choice($._NamespaceBodyElement, field('children', $.ElementFilterMembership)),

    _NamespaceMember: $ => choice($.OwningMembership, alias($._NamespaceFeatureMember, $.OwningMembership)),
    _NonFeatureMember: $ => seq(optional($._MemberPrefix), field('target', $._MemberElement)),
    OwningMembership: $ => $._NonFeatureMember,
    _NamespaceFeatureMember: $ => seq(optional($._MemberPrefix), field('target', $._FeatureElement)),

    _MemberElement: $ => choice($._AnnotatingElement, $._NonFeatureElement),
    _NonFeatureElement: $ => choice(
      $.Dependency,
      alias($._Namespace, $.Namespace),
      $.Type,
      $.Classifier,
      $.DataType,
      $.Class,
      $.Structure,
      $.Metaclass,
      $.Association,
      $.AssociationStructure,
      $.Interaction,
      $.Behavior,
      $.Function,
      $.Predicate,
      $._Multiplicity,
      $.Package,
      $.LibraryPackage,
      $.Specialization,
      $.Conjugation,
      $.Subclassification,
      $.Disjoining,
      $.FeatureInverting,
      $.FeatureTyping,
      $.Subsetting,
      $.Redefinition,
      $.TypeFeaturing,
    ),
    _FeatureElement: $ => choice(
      $.Feature,
      $.Step,
      $.Expression,
      $.BooleanExpression,
      $.Invariant,
      $.Connector,
      $.BindingConnector,
      $.Succession,
      $.Flow,
      $.SuccessionFlow,
    ),
    _OwnedRelatedElement: $ => choice($._NonFeatureElement, $._FeatureElement),
    _RelationshipOwnedElement: $ => choice(alias($._OwnedAnnotation, $.Annotation), $._OwnedRelatedElement),

    // ---- Types -------------------------------------------------------------------

    _TypePrefix: $ => choice(
      seq($._Abstract, repeat(field('prefixes', alias($._PrefixMetadataMember, $.OwningMembership)))),
      repeat1(field('prefixes', alias($._PrefixMetadataMember, $.OwningMembership))),
    ),
    _Sufficient: _ => field('is_sufficient', 'all'),

    _Type: $ => seq(optional($._TypePrefix), 'type', optional($._TypeDeclaration), $._TypeBody),
    Type: $ => $._Type,
    _TypeDeclaration: $ => someOf(
      opt($._Sufficient),
      opt($._Identification),
      opt(field('multiplicity', $._OwnedMultiplicity)),
      rep($._TypeRelationships),
      rep($._TypeRelationshipPart),
    ),
    _TypeRelationships: $ => choice($._SpecializationPart, $._ConjugationPart),
    _SpecializationPart: $ => choice(
      seq($._SPECIALIZES, commaList($, field('heritage', alias($._OwnedSpecialization, $.Specialization)))),
      dangling($, ':>', 'specializes'),
    ),
    _OwnedSpecialization: $ => $._GeneralType,
    _CONJUGATES: _ => choice('~', 'conjugates'),
    _ConjugationPart: $ => choice(
      seq($._CONJUGATES, field('heritage', alias($._OwnedConjugation, $.Conjugation))),
      dangling($, '~', 'conjugates'),
    ),
    _OwnedConjugation: $ => field('target', choice($._TypeReference, $._OwnedFeatureChain)),
    _TypeRelationshipPart: $ => choice(
      $._DisjoiningPart, $._UnioningPart, $._IntersectingPart, $._DifferencingPart,
    ),
    _DisjoiningPart: $ => choice(
      seq('disjoint', 'from', commaList($, field('type_relationships', alias($._OwnedDisjoining, $.Disjoining)))),
      dangling($, 'disjoint'),
    ),
    _OwnedDisjoining: $ => field('target', choice($._TypeReference, $._OwnedFeatureChain)),
    _UnioningPart: $ => choice(
      seq('unions', commaList($, field('type_relationships', $.Unioning))),
      dangling($, 'unions'),
    ),
    _IntersectingPart: $ => choice(
      seq('intersects', commaList($, field('type_relationships', $.Intersecting))),
      dangling($, 'intersects'),
    ),
    _DifferencingPart: $ => choice(
      seq('differences', commaList($, field('type_relationships', $.Differencing))),
      dangling($, 'differences'),
    ),
    _Unioning: $ => field('target', choice($._TypeReference, $._OwnedFeatureChain)),
    Unioning: $ => $._Unioning,
    _Intersecting: $ => field('target', choice($._TypeReference, $._OwnedFeatureChain)),
    Intersecting: $ => $._Intersecting,
    _Differencing: $ => field('target', choice($._TypeReference, $._OwnedFeatureChain)),
    Differencing: $ => $._Differencing,

    _TypeBody: $ => choice(';', seq('{', repeat($._TypeBodyElement), '}')),
    _TypeBodyElement: $ => field('children', choice(
      $.OwningMembership,
      $._FeatureMember,
      $.Membership,
      $._Import,
    )),
    _FeatureMember: $ => choice(alias($._TypeFeatureMember, $.OwningMembership), $.FeatureMembership),
    _TypeFeatureMember: $ => seq(optional($._MemberPrefix), 'member', field('target', $._FeatureElement)),
    _OwnedFeatureMember: $ => seq(optional($._MemberPrefix), field('target', $._FeatureElement)),
    FeatureMembership: $ => $._OwnedFeatureMember,

    // ---- Relationship declarations ------------------------------------------

    _SpecializationPrefix: $ => seq('specialization', optional($._Identification)),
    _SpecificType: $ => field('source', choice($._TypeReference, $._OwnedFeatureChain)),
    _GeneralType: $ => field('target', choice($._TypeReference, $._OwnedFeatureChain)),

    _Specialization: $ => seq(optional($._SpecializationPrefix), $._SpecializationEnds, $._RelationshipBody),
    Specialization: $ => $._Specialization,
    _SpecializationEnds: $ => seq('subtype', $._SpecificType, $._SPECIALIZES, $._GeneralType),

    _ConjugationPrefix: $ => seq('conjugation', optional($._Identification)),
    _Conjugation: $ => seq(
      optional($._ConjugationPrefix),
      'conjugate',
      $._TypeRelationshipSource,
      $._CONJUGATES,
      $._TypeRelationshipTarget,
      $._RelationshipBody,
    ),
    Conjugation: $ => $._Conjugation,
    // The related types of a conjugation or disjoining declaration.
    _TypeRelationshipSource: $ => field('source', choice($._TypeReference, $._OwnedFeatureChain)),
    _TypeRelationshipTarget: $ => field('target', choice($._TypeReference, $._OwnedFeatureChain)),

    _DisjoiningPrefix: $ => seq('disjoining', optional($._Identification)),
    _Disjoining: $ => seq(
      optional($._DisjoiningPrefix),
      'disjoint',
      $._TypeRelationshipSource,
      'from',
      $._TypeRelationshipTarget,
      $._RelationshipBody,
    ),
    Disjoining: $ => $._Disjoining,

    _Subclassification: $ => seq(optional($._SpecializationPrefix), $._SubclassificationEnds, $._RelationshipBody),
    Subclassification: $ => $._Subclassification,
    _SubclassificationEnds: $ => seq(
      'subclassifier',
      field('source', $._ClassifierReference),
      $._SPECIALIZES,
      field('target', $._ClassifierReference),
    ),

    FeatureTyping: $ => seq(optional($._SpecializationPrefix), $._FeatureTypingEnds, $._RelationshipBody),
    _FeatureTypingEnds: $ => seq('typing', field('source', $._FeatureReference), $._TYPED_BY, $._GeneralType),
    _TYPED_BY: _ => choice(':', seq('typed', 'by')),

    _Subsetting: $ => seq(optional($._SpecializationPrefix), $._SubsettingEnds, $._RelationshipBody),
    Subsetting: $ => $._Subsetting,
    _SubsettingEnds: $ => seq('subset', $._SpecificType, $._SUBSETS, $._GeneralType),

    _Redefinition: $ => seq(optional($._SpecializationPrefix), $._RedefinitionEnds, $._RelationshipBody),
    Redefinition: $ => $._Redefinition,
    _RedefinitionEnds: $ => seq('redefinition', $._SpecificType, $._REDEFINES, $._GeneralType),

    _FeatureInvertingPrefix: $ => seq('inverting', optional($._Identification)),
    _FeatureInverting: $ => seq(
      optional($._FeatureInvertingPrefix),
      'inverse',
      field('source', choice($._FeatureReference, $._OwnedFeatureChain)),
      'of',
      field('target', choice($._FeatureReference, $._OwnedFeatureChain)),
      $._RelationshipBody,
    ),
    FeatureInverting: $ => $._FeatureInverting,

    _TypeFeaturingPrefix: $ => seq('featuring', $._Identification, 'of'),
    _TypeFeaturing: $ => seq(choice($._TypeFeaturingPrefix, 'featuring'), $._TypeFeaturingEnds, $._RelationshipBody),
    TypeFeaturing: $ => $._TypeFeaturing,
    _TypeFeaturingEnds: $ => seq(
      field('source', $._FeatureReference),
      'by',
      field('target', $._TypeReference),
    ),

    // ---- Classifiers -----------------------------------------------------------

    _ClassifierCompletion: $ => seq(optional($._ClassifierDeclaration), $._TypeBody),
    _ClassifierDeclaration: $ => someOf(
      opt($._Sufficient),
      opt($._Identification),
      opt(field('multiplicity', $._OwnedMultiplicity)),
      opt($._ClassifierRelationships),
      rep($._TypeRelationshipPart),
    ),
    _ClassifierRelationships: $ => choice($._SuperclassingPart, $._ClassifierConjugationPart),
    _SuperclassingPart: $ => choice(
      $._ClassifierInheritance,
      dangling($, ':>', 'specializes'),
    ),
    _ClassifierInheritance: $ => seq(
      $._SPECIALIZES,
      commaList($, field('heritage', alias($._OwnedSubclassification, $.Subclassification))),
    ),
    _ClassifierConjugationPart: $ => choice(
      seq($._CONJUGATES, field('heritage', alias($._ClassifierConjugation, $.Conjugation))),
      dangling($, '~', 'conjugates'),
    ),
    _ClassifierConjugation: $ => field('target', $._ClassifierReference),

    _Classifier: $ => classifier($, 'classifier'),
    Classifier: $ => $._Classifier,
    _DataType: $ => classifier($, 'datatype'),
    DataType: $ => $._DataType,
    _Class: $ => classifier($, 'class'),
    Class: $ => $._Class,
    _Structure: $ => classifier($, 'struct'),
    Structure: $ => $._Structure,
    _Association: $ => classifier($, 'assoc'),
    Association: $ => $._Association,
    _AssociationStructure: $ => classifier($, seq('assoc', 'struct')),
    AssociationStructure: $ => $._AssociationStructure,
    _Behavior: $ => classifier($, 'behavior'),
    Behavior: $ => $._Behavior,
    _Interaction: $ => classifier($, 'interaction'),
    Interaction: $ => $._Interaction,
    _Metaclass: $ => classifier($, 'metaclass'),
    Metaclass: $ => $._Metaclass,
    _Function: $ => seq(optional($._TypePrefix), 'function', $._FunctionCompletion),
    _FunctionCompletion: $ => seq(optional($._ClassifierDeclaration), $._FunctionBody),
    Function: $ => $._Function,
    _Predicate: $ => seq(optional($._TypePrefix), 'predicate', $._FunctionCompletion),

    Predicate: $ => $._Predicate,
    _FunctionBody: $ => choice(';', seq('{', optional($._FunctionBodyPart), '}')),
    _FunctionBodyPart: $ => choice(
      seq(repeat1($._FunctionBodyItem), optional(field('result_expression', $.ResultExpressionMembership))),
      field('result_expression', $.ResultExpressionMembership),
    ),
    _FunctionBodyItem: $ => choice($._TypeBodyElement, field('children', $.ReturnParameterMembership)),
    _ReturnFeatureMember: $ => seq(optional($._MemberPrefix), 'return', field('target', $._FeatureElement)),
    ReturnParameterMembership: $ => $._ReturnFeatureMember,

    // ---- Features --------------------------------------------------------------

    _EndFeaturePrefix: $ => seq(optional(field('is_constant', 'const')), $._End),
    _BasicFeaturePrefix: $ => someOf(
      opt($._FeatureDirection),
      opt($._Derived),
      opt($._Abstract),
      opt($._FeatureKind),
      opt($._VarOrConst),
    ),
    _FeatureKind: _ => choice(field('is_composite', 'composite'), field('is_portion', 'portion')),
    _VarOrConst: _ => choice(field('is_variable', 'var'), field('is_constant', 'const')),
    _FeaturePrefixNoMeta: $ => choice(
      seq($._EndFeaturePrefix, optional(field('cross_feature', alias($._OwnedCrossingFeatureMember, $.OwningMembership)))),
      $._BasicFeaturePrefix,
    ),
    _FeaturePrefix: $ => choice(
      seq($._FeaturePrefixNoMeta, repeat(field('prefixes', alias($._PrefixMetadataMember, $.OwningMembership)))),
      repeat1(field('prefixes', alias($._PrefixMetadataMember, $.OwningMembership))),
    ),
    _OwnedCrossingFeatureMember: $ => field('target', alias($._OwnedCrossingFeature, $.Feature)),
    _OwnedCrossingFeature: $ => seq(optional($._BasicFeaturePrefix), $._FeatureDeclaration),

    _Feature: $ => choice(
      seq(optional($._FeaturePrefix), 'feature', optional($._FeatureDeclaration)),
      seq(optional($._FeaturePrefixNoMeta), repeat1(field('prefixes', alias($._PrefixMetadataMember, $.OwningMembership))), optional($._FeatureDeclaration)),
      // Without `feature` (or prefix metadata) there is no cross feature
      // after `end`: `end p ::> x;` declares p, it does not cross p.
      seq(optional(choice($._EndFeaturePrefix, $._BasicFeaturePrefix)), $._FeatureDeclaration),
    ),
    Feature: $ => seq($._Feature, optional($._ValuePart), $._TypeBody),

    _FeatureDeclaration: $ => someOf(
      opt($._Sufficient),
      opt(choice($._FeatureDeclarationIdentifierPart, $._FeatureDeclarationPart)),
      rep($._FeatureRelationshipPart),
    ),
    _FeatureDeclarationIdentifierPart: $ => seq($._Identification, optional($._FeatureDeclarationPart)),
    _FeatureDeclarationPart: $ => choice($._FeatureSpecializationPart, $._FeatureConjugationPart),
    _FeatureRelationshipPart: $ => choice(
      $._TypeRelationshipPart, $._ChainingPart, $._InvertingPart, $._TypeFeaturingPart,
    ),
    _ChainingPart: $ => seq('chains', choice(
      field('type_relationships', alias($._OwnedFeatureChaining, $.FeatureChaining)),
      $._FeatureChain,
    )),
    _InvertingPart: $ => seq('inverse', 'of', field('type_relationships', alias($._OwnedFeatureInverting, $.FeatureInverting))),
    _OwnedFeatureInverting: $ => field('target', choice($._FeatureReference, $._OwnedFeatureChain)),
    _TypeFeaturingPart: $ => seq('featured', 'by', commaList($, field('type_relationships', alias($._OwnedTypeFeaturing, $.TypeFeaturing)))),
    _OwnedTypeFeaturing: $ => field('target', $._TypeReference),
    _FeatureConjugationPart: $ => choice(
      seq($._CONJUGATES, field('heritage', alias($._FeatureConjugation, $.Conjugation))),
      dangling($, '~', 'conjugates'),
    ),
    _FeatureConjugation: $ => field('target', $._FeatureReference),
    _Subsets: $ => seq($._SUBSETS, field('heritage', alias($._OwnedSubsetting, $.Subsetting))),

    _Step: $ => seq(optional($._FeaturePrefix), 'step', optional($._StepDeclaration), $._TypeBody),
    _StepDeclaration: $ => someOf(opt($._FeatureDeclaration), opt($._ValuePart)),
    Step: $ => $._Step,
    _Expression: $ => seq(optional($._FeaturePrefix), 'expr', $._ExpressionCompletion),
    _ExpressionCompletion: $ => seq(optional($._StepDeclaration), $._FunctionBody),
    Expression: $ => $._Expression,
    _BooleanExpression: $ => seq(optional($._FeaturePrefix), 'bool', $._ExpressionCompletion),
    BooleanExpression: $ => $._BooleanExpression,
    _Invariant: $ => seq(optional($._FeaturePrefix), 'inv', optional($._InvariantDeclaration), $._FunctionBody),
    _InvariantDeclaration: $ => someOf(
      opt(choice('true', field('is_negated', 'false'))),
      opt($._FeatureDeclaration),
      opt($._ValuePart),
    ),
    Invariant: $ => $._Invariant,
    // ---- Connectors -------------------------------------------------------------

    _Connector: $ => seq(
      optional($._FeaturePrefix),
      'connector',
      optional(choice(
        seq($._FeatureDeclaration, optional($._ValuePart)),
        $._ValuePart,
        $._ConnectorDeclaration,
      )),
      $._TypeBody,
    ),
    Connector: $ => $._Connector,
    _ConnectorDeclaration: $ => choice($._BinaryConnectorDeclaration, $._NaryConnectorDeclaration),
    _BinaryConnectorDeclaration: $ => seq(
      optional(choice(seq(optional($._FeatureDeclaration), 'from'), seq($._Sufficient, 'from'))),
      field('ends', alias($._ConnectorEndMember, $.EndFeatureMembership)),
      'to',
      field('ends', alias($._ConnectorEndMember, $.EndFeatureMembership)),
    ),
    _NaryConnectorDeclaration: $ => seq(
      optional($._FeatureDeclaration),
      '(',
      field('ends', alias($._ConnectorEndMember, $.EndFeatureMembership)),
      ',',
      field('ends', alias($._ConnectorEndMember, $.EndFeatureMembership)),
      repeat(seq(',', field('ends', alias($._ConnectorEndMember, $.EndFeatureMembership)))),
      ')',
    ),
    _BindingConnector: $ => seq(optional($._FeaturePrefix), 'binding', optional($._BindingConnectorDeclaration), $._TypeBody),
    BindingConnector: $ => $._BindingConnector,
    _BindingConnectorDeclaration: $ => choice(
      seq($._FeatureDeclaration, optional(seq('of', $._BindingConnectorEnds))),
      seq(optional($._Sufficient), optional('of'), $._BindingConnectorEnds),
    ),
    _Succession: $ => seq(optional($._FeaturePrefix), 'succession', optional($._SuccessionDeclaration), $._TypeBody),
    Succession: $ => $._Succession,
    _SuccessionDeclaration: $ => choice(
      seq($._FeatureDeclaration, optional(seq('first', $._SuccessionEnds))),
      seq(optional($._Sufficient), optional('first'), $._SuccessionEnds),
    ),

    // ---- Flows -----------------------------------------------------------------

    _Flow: $ => seq(optional($._FeaturePrefix), 'flow', optional($._FlowDeclaration), $._TypeBody),
    Flow: $ => $._Flow,
    _SuccessionFlow: $ => seq(optional($._FeaturePrefix), 'succession', 'flow', optional($._FlowDeclaration), $._TypeBody),
    SuccessionFlow: $ => $._SuccessionFlow,
    _FlowDeclaration: $ => choice(
      someOf(
        opt($._FeatureDeclaration),
        opt($._ValuePart),
        opt($._FlowDeclarationItem),
        opt(seq('from', $._FlowDeclarationEnds)),
      ),
      $._FlowDeclarationEnds,
    ),
    _FlowDeclarationItem: $ => seq('of', field('payload_feature', alias($._PayloadFeatureMember, $.FeatureMembership))),
    _FlowDeclarationEnds: $ => seq(
      field('ends', alias($._FlowEndMember, $.EndFeatureMembership)),
      'to',
      field('ends', alias($._FlowEndMember, $.EndFeatureMembership)),
    ),

    // ---- Multiplicities ------------------------------------------------------------

    _Multiplicity: $ => choice($.Multiplicity, $.MultiplicityRange),
    _MultiplicitySubset: $ => seq('multiplicity', optional($._Identification), $._Subsets, $._TypeBody),
    Multiplicity: $ => $._MultiplicitySubset,
    _MultiplicityRange: $ => seq('multiplicity', optional($._Identification), $._MultiplicityBounds, $._TypeBody),
    MultiplicityRange: $ => $._MultiplicityRange,

    // ---- Metadata ------------------------------------------------------------------

    _PrefixMetadataFeature: $ => $._PrefixMetadata,
    _MetadataPrefix: $ => choice('@', 'metadata'),
    _MetadataFeature: $ => seq(
      repeat(field('prefixes', alias($._PrefixMetadataMember, $.OwningMembership))),
      $._MetadataPrefix,
      $._MetadataFeatureDeclaration,
      optional($._MetadataAnnotations),
      $._MetadataBody,
    ),
    MetadataFeature: $ => $._MetadataFeature,
    _MetadataFeatureDeclaration: $ => seq(
      optional(seq($._Identification, $._TYPED_BY)),
      field('heritage', alias($._MetadataTyping, $.FeatureTyping)),
    ),
    _MetadataBodyElement: $ => choice(
      $.OwningMembership,
      alias($._MetadataBodyFeatureMember, $.FeatureMembership),
      $.Membership,
      $._Import,
    ),
    _MetadataBodyFeatureMember: $ => field('target', alias($._MetadataBodyFeature, $.Feature)),
    _MetadataBodyFeature: $ => seq(
      $._MetadataBodyFeatureDeclaration,
      optional($._FeatureSpecializationPart),
      optional($._ValuePart),
      $._MetadataBody,
    ),
    _MetadataBodyFeatureDeclaration: $ => seq(
      optional('feature'),
      optional($._REDEFINES),
      field('heritage', alias($._OwnedRedefinition, $.Redefinition)),
    ),
  }),
});

function classifier($, keyword) {
  return seq(optional($._TypePrefix), keyword, $._ClassifierCompletion);
}
