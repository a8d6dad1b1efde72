// The SysML grammar: the systems modelling language's textual notation.

const { WHITE_SPACE, SHARED_KEYWORDS, SYSML_KEYWORDS } = require('../common/lexical.js');
const { sharedRules, sharedConflicts, commaList, dangling, someOf, opt, rep } = require('../common/rules.js');
const { linkVisibleRules } = require('../common/visible.js');

const shared = sharedRules('sysml');

// Each prefix metadata of a declaration.
const meta = $ => field('prefixes', alias($._PrefixMetadataMember, $.OwningMembership));

module.exports = grammar({
  name: 'sysml',

  word: $ => $.NAME,

  // White space is skipped by the lexer rather than kept as tokens: the
  // tree then holds no node per gap, and an edit re-parses fewer steps.
  extras: $ => [WHITE_SPACE, $.SINGLE_LINE_NOTE, $.MULTILINE_NOTE],

  reserved: {
    global: _ => [...SHARED_KEYWORDS, ...SYSML_KEYWORDS],
  },

  // Where a reading needs more than one token of lookahead (a prefix shared by
  // definitions and usages, a name that may start a reference or a declaration),
  // the parser follows the readings side by side until one fails.
  conflicts: $ => [
    ...sharedConflicts($),
    [$._FeatureSpecialization, $._DEFINED_BY],
    [$._PrefixMetadataAnnotation, $._PrefixMetadataUsage],
    [$._UsagePrefix, $._EnumerationDefinition],
    [$._BasicDefinitionPrefix, $._RefPrefix, $._MetadataDefinition],
    [$._ActionBody, $._CalculationBodyItem],
    [$._ExpressionBody, $._ActionBody],
    [$._IfNode],
    [$._PrimaryExpression, $._NonFeatureChainPrimaryArgumentValue, $._AssignmentTargetBinding],
    [$._StateBodyItem],
    [$._EndUsagePrefix, $._DefaultInterfaceEnd],
    [$._ActionBodyItem],
    [$._PortionUsagePrefix, $._OccurrenceUsagePrefix1, $._ControlNodePrefix],
    [$._OccurrenceDefinitionPrefix, $._IndividualDefinition, $._IndividualPrefix, $._OccurrenceUsagePrefix1, $._ControlNodePrefix],
    [$._BasicUsagePrefix, $._ControlNodePrefix],
    [$._SuccessionDeclarationPrefix, $._GuardedSuccession],
    [$._UsageDeclaration],
    [$._UsagePrefix, $._OccurrenceUsagePrefix],
    [$._DefinitionPrefix, $._OccurrenceUsagePrefix],
    [$._OccurrenceDefinitionPrefix, $._OccurrenceUsagePrefix],
    [$._UsagePrefix, $.EnumerationDefinition],
    [$._DefinitionPrefix, $._UsagePrefix],
    [$._PortionUsagePrefix, $._OccurrenceUsagePrefix1],
    [$._OccurrenceDefinitionPrefix, $._IndividualDefinition, $._IndividualPrefix, $._OccurrenceUsagePrefix1],
    [$._UsagePrefix, $._OccurrenceUsagePrefix1, $._ExtendedUsage],
    [$._UnextendedUsagePrefix, $._IndividualPrefix, $._PortionUsagePrefix],
    [$._EndUsagePrefix],
    [$._BasicDefinitionPrefix, $._RefPrefix, $.MetadataDefinition],
  ],

  rules: linkVisibleRules({
    // The root: the members of a file.
    Namespace: $ => repeat($._PackageBodyElement),

    ...shared,

    // ---- Packages and members --------------------------------------------------

    _PackageBodyElement: $ => field('children', choice(
      alias($._PackageMember, $.OwningMembership),
      $.ElementFilterMembership,
      $.Membership,
      $._Import,
    )),
    _PackageMember: $ => seq(optional($._MemberPrefix), field('target', choice($._DefinitionElement, $._UsageElement))),
    _AnnotatingMember: $ => field('target', $._AnnotatingElement),

    _DefinitionElement: $ => choice(
      $.Package,
      $.LibraryPackage,
      $._AnnotatingElement,
      $.Dependency,
      $.AttributeDefinition,
      $.EnumerationDefinition,
      $.OccurrenceDefinition,
      alias($._IndividualDefinition, $.OccurrenceDefinition),
      $.ItemDefinition,
      $.PartDefinition,
      $.ConnectionDefinition,
      $.FlowDefinition,
      $.InterfaceDefinition,
      $.AllocationDefinition,
      $.PortDefinition,
      $.ActionDefinition,
      $.CalculationDefinition,
      $.StateDefinition,
      $.ConstraintDefinition,
      $.RequirementDefinition,
      $.ConcernDefinition,
      $.CaseDefinition,
      $.AnalysisCaseDefinition,
      $.VerificationCaseDefinition,
      $.UseCaseDefinition,
      $.ViewDefinition,
      $.ViewpointDefinition,
      $.RenderingDefinition,
      $.MetadataDefinition,
      $.Definition,
    ),
    _UsageElement: $ => choice($._NonOccurrenceUsageElement, $._OccurrenceUsageElement),

    // ---- Definitions -----------------------------------------------------------

    _Variation: _ => field('is_variation', 'variation'),
    _BasicDefinitionPrefix: $ => choice($._Abstract, $._Variation),
    _DefinitionPrefix: $ => choice(
      seq($._BasicDefinitionPrefix, repeat(meta($))),
      repeat1(meta($)),
    ),
    _DefinitionDeclaration: $ => someOf(opt($._Identification), opt($._SubclassificationPart)),
    _DefinitionSuffix: $ => seq(optional($._DefinitionDeclaration), $._DefinitionBody),
    _SubclassificationPart: $ => choice(
      seq($._SPECIALIZES, commaList($, field('heritage', alias($._OwnedSubclassification, $.Subclassification)))),
      dangling($, ':>', 'specializes'),
    ),
    _DefinitionBody: $ => choice(';', seq('{', repeat($._DefinitionBodyItem), '}')),
    _DefinitionBodyItem: $ => choice(
      field('children', $.OwningMembership),
      field('children', $.VariantMembership),
      field('children', $.FeatureMembership),
      seq(
        optional(field('children', alias($._SourceSuccessionMember, $.FeatureMembership))),
        field('children', alias($._OccurrenceUsageMember, $.FeatureMembership)),
      ),
      field('children', $.Membership),
      field('children', $._Import),
    ),
    _DefinitionMember: $ => seq(optional($._MemberPrefix), field('target', $._DefinitionElement)),
    OwningMembership: $ => $._DefinitionMember,
    _VariantUsageMember: $ => seq(optional($._MemberPrefix), 'variant', field('target', $._VariantUsageElement)),
    VariantMembership: $ => $._VariantUsageMember,
    _NonOccurrenceUsageMember: $ => seq(optional($._MemberPrefix), field('target', $._NonOccurrenceUsageElement)),
    FeatureMembership: $ => $._NonOccurrenceUsageMember,
    _OccurrenceUsageMember: $ => seq(optional($._MemberPrefix), field('target', $._OccurrenceUsageElement)),
    _StructureUsageMember: $ => seq(optional($._MemberPrefix), field('target', $._StructureUsageElement)),
    _BehaviorUsageMember: $ => seq(optional($._MemberPrefix), field('target', $._BehaviorUsageElement)),

    // ---- Usages --------------------------------------------------------------------

    _RefPrefix: $ => someOf(
      opt($._FeatureDirection),
      opt($._Derived),
      opt(choice($._Abstract, $._Variation)),
      opt(field('is_constant', 'constant')),
    ),
    _Reference: _ => field('is_reference', 'ref'),
    _BasicUsagePrefix: $ => choice(seq($._RefPrefix, optional($._Reference)), $._Reference),
    _EndUsagePrefix: $ => seq($._End, optional(field('cross_feature', alias($._OwnedCrossFeatureMember, $.OwningMembership)))),
    _OwnedCrossFeatureMember: $ => field('target', alias($._OwnedCrossFeature, $.ReferenceUsage)),
    _OwnedCrossFeature: $ => seq(optional($._BasicUsagePrefix), $._UsageDeclaration),
    _UnextendedUsagePrefix: $ => choice($._EndUsagePrefix, $._BasicUsagePrefix),
    _UsagePrefix: $ => choice(
      seq($._UnextendedUsagePrefix, repeat(meta($))),
      repeat1(meta($)),
    ),

    _UsageDeclaration: $ => someOf(opt($._Identification), opt($._FeatureSpecializationPart)),
    _UsageCompletion: $ => seq(optional($._ValuePart), $._UsageBody),
    _UsageBody: $ => $._DefinitionBody,
    _UsageSuffix: $ => seq(optional($._UsageDeclaration), $._UsageCompletion),

    _DefaultReferenceUsage: $ => seq(optional(choice($._RefPrefix, $._EndUsagePrefix)), $._UsageDeclaration, $._UsageCompletion),
    _ReferenceUsage: $ => seq(
      optional(choice($._EndUsagePrefix, $._RefPrefix)),
      $._Reference,
      $._UsageSuffix,
    ),
    ReferenceUsage: $ => choice($._ReferenceUsage, $._DefaultReferenceUsage),
    _VariantReference: $ => seq(
      field('heritage', alias($._OwnedReferenceSubsetting, $.ReferenceSubsetting)),
      repeat($._FeatureSpecialization),
      $._UsageBody,
    ),

    _NonOccurrenceUsageElement: $ => choice(
      $.ReferenceUsage,
      $.AttributeUsage,
      $.EnumerationUsage,
      $.BindingConnectorAsUsage,
      $.SuccessionAsUsage,
      $.Usage,
    ),
    _OccurrenceUsageElement: $ => choice($._StructureUsageElement, $._BehaviorUsageElement),
    _StructureUsageElement: $ => choice(
      $.OccurrenceUsage,
      alias($._IndividualUsage, $.OccurrenceUsage),
      alias($._PortionUsage, $.OccurrenceUsage),
      $.EventOccurrenceUsage,
      $.ItemUsage,
      $.PartUsage,
      $.ViewUsage,
      $.RenderingUsage,
      $.PortUsage,
      $.ConnectionUsage,
      $.InterfaceUsage,
      $.AllocationUsage,
      alias($._Message, $.FlowUsage),
      $.FlowUsage,
      $.SuccessionFlowUsage,
    ),
    _BehaviorUsageElement: $ => choice(
      $.ActionUsage,
      $.CalculationUsage,
      $.StateUsage,
      $.ConstraintUsage,
      $.RequirementUsage,
      $.ConcernUsage,
      $.CaseUsage,
      $.AnalysisCaseUsage,
      $.VerificationCaseUsage,
      $.UseCaseUsage,
      $.ViewpointUsage,
      $.PerformActionUsage,
      $.ExhibitStateUsage,
      $.IncludeUseCaseUsage,
      $.AssertConstraintUsage,
      $.SatisfyRequirementUsage,
    ),
    _VariantUsageElement: $ => choice(
      alias($._VariantReference, $.ReferenceUsage),
      $._NonOccurrenceUsageElement,
      $._StructureUsageElement,
      $._BehaviorUsageElement,
    ),

    // ---- Attributes and enumerations --------------------------------------------

    _AttributeDefinition: $ => seq(optional($._DefinitionPrefix), 'attribute', 'def', $._DefinitionSuffix),
    AttributeDefinition: $ => $._AttributeDefinition,
    _AttributeUsage: $ => seq(optional($._UsagePrefix), 'attribute', $._UsageSuffix),
    AttributeUsage: $ => $._AttributeUsage,
    _EnumerationDefinition: $ => seq(
      repeat(meta($)),
      'enum', 'def',
      optional($._DefinitionDeclaration),
      $._EnumerationBody,
    ),
    EnumerationDefinition: $ => $._EnumerationDefinition,
    _EnumerationBody: $ => choice(';', seq('{', repeat(field('children', choice(
      alias($._AnnotatingMember, $.OwningMembership),
      alias($._EnumerationUsageMember, $.VariantMembership),
    ))), '}')),
    _EnumerationUsageMember: $ => seq(optional($._MemberPrefix), field('target', alias($._EnumeratedValue, $.EnumerationUsage))),
    // An enumerated value may carry prefix metadata, as any usage may:
    // `#Security enum secret = 2;`.
    _EnumeratedValue: $ => seq(repeat(meta($)), optional('enum'), $._UsageSuffix),
    _EnumerationUsage: $ => seq(optional($._UsagePrefix), 'enum', $._UsageSuffix),

    EnumerationUsage: $ => $._EnumerationUsage,
    // ---- Occurrences -------------------------------------------------------------

    _Individual: _ => field('is_individual', 'individual'),
    _OccurrenceDefinitionPrefix: $ => someOf(
      opt($._BasicDefinitionPrefix),
      opt($._Individual),
      rep(meta($)),
    ),
    _OccurrenceDefinition: $ => seq(optional($._OccurrenceDefinitionPrefix), 'occurrence', 'def', $._DefinitionSuffix),
    OccurrenceDefinition: $ => $._OccurrenceDefinition,
    _IndividualDefinition: $ => seq(
      optional($._BasicDefinitionPrefix),
      $._Individual,
      repeat(meta($)),
      'def',
      $._DefinitionSuffix,
    ),
    _Portion: $ => field('portion_kind', $.PortionKind),
    PortionKind: _ => choice('snapshot', 'timeslice'),
    _IndividualPrefix: $ => seq(optional($._BasicUsagePrefix), $._Individual),
    _PortionUsagePrefix: $ => seq(optional($._BasicUsagePrefix), optional($._Individual), $._Portion),
    _OccurrenceUsagePrefix1: $ => choice(
      seq($._UnextendedUsagePrefix, optional($._Individual), optional($._Portion)),
      seq($._Individual, optional($._Portion)),
      $._Portion,
    ),
    _OccurrenceUsagePrefix: $ => choice(
      seq($._OccurrenceUsagePrefix1, repeat(meta($))),
      repeat1(meta($)),
    ),
    _OccurrenceUsage: $ => seq(optional($._OccurrenceUsagePrefix), 'occurrence', $._UsageSuffix),
    OccurrenceUsage: $ => $._OccurrenceUsage,
    _IndividualUsage: $ => seq($._IndividualPrefix, repeat(meta($)), $._UsageDeclaration, $._UsageCompletion),
    _PortionUsage: $ => seq($._PortionUsagePrefix, repeat(meta($)), $._UsageDeclaration, $._UsageCompletion),
    _EventOccurrenceUsagePrefix: $ => seq(optional($._OccurrenceUsagePrefix), 'event'),
    _EventOccurrenceUsageDeclaration: $ => choice(
      $._SpecialOccurrenceUsageShorthandHeritage,
      seq('occurrence', optional($._UsageDeclaration)),
    ),
    _EventOccurrenceUsage: $ => seq($._EventOccurrenceUsagePrefix, $._EventOccurrenceUsageDeclaration, $._UsageCompletion),

    EventOccurrenceUsage: $ => $._EventOccurrenceUsage,
    _SourceSuccessionMember: $ => field('target', alias($._SourceSuccession, $.SuccessionAsUsage)),
    // `then` before an occurrence usage: a succession from the previous member.
    _SourceSuccession: $ => seq('then', optional(field('ends', alias($._SourceEndMember, $.EndFeatureMembership)))),
    _SourceEndMember: $ => field('target', alias($._SourceEnd, $.ReferenceUsage)),
    _SourceEnd: $ => field('multiplicity', $._OwnedMultiplicity),

    // ---- Items, parts and ports ------------------------------------------------------

    _ItemDefinition: $ => seq(optional($._OccurrenceDefinitionPrefix), 'item', 'def', $._DefinitionSuffix),
    ItemDefinition: $ => $._ItemDefinition,
    _ItemUsage: $ => seq(optional($._OccurrenceUsagePrefix), 'item', $._UsageSuffix),
    ItemUsage: $ => $._ItemUsage,
    _PartDefinition: $ => seq(optional($._OccurrenceDefinitionPrefix), 'part', 'def', $._DefinitionSuffix),
    PartDefinition: $ => $._PartDefinition,
    _PartUsage: $ => seq(optional($._OccurrenceUsagePrefix), 'part', $._UsageSuffix),
    PartUsage: $ => $._PartUsage,
    _PortDefinition: $ => seq(optional($._DefinitionPrefix), 'port', 'def', $._DefinitionSuffix),
    PortDefinition: $ => $._PortDefinition,
    _PortUsage: $ => seq(optional($._OccurrenceUsagePrefix), 'port', $._UsageSuffix),
    PortUsage: $ => $._PortUsage,
    _ConjugatedPortTyping: $ => seq('~', field('target', $._ConjugatedPortReference)),
    ConjugatedPortTyping: $ => $._ConjugatedPortTyping,
    _ConjugatedPortReference: $ => alias($._ElementReference, $.ConjugatedPortDefinitionReference),

    // ---- Connections -----------------------------------------------------------------

    _ConnectionDefinition: $ => seq(optional($._OccurrenceDefinitionPrefix), 'connection', 'def', $._DefinitionSuffix),
    ConnectionDefinition: $ => $._ConnectionDefinition,
    _ConnectionUsage: $ => seq(optional($._OccurrenceUsagePrefix), $._ConnectionUsageDeclaration, $._UsageBody),
    ConnectionUsage: $ => $._ConnectionUsage,
    _ConnectionUsageDeclaration: $ => choice(
      seq($._ConnectionUsageDeclarationPrefix, optional(seq('connect', $._ConnectorPart))),
      seq('connect', $._ConnectorPart),
    ),
    _ConnectionUsageDeclarationPrefix: $ => seq('connection', optional($._UsageDeclaration), optional($._ValuePart)),
    _ConnectorPart: $ => choice($._BinaryConnectorPart, $._NaryConnectorPart),
    _BinaryConnectorPart: $ => seq(field('ends', alias($._ConnectorEndMember, $.EndFeatureMembership)), 'to', field('ends', alias($._ConnectorEndMember, $.EndFeatureMembership))),
    _NaryConnectorPart: $ => seq(
      '(',
      field('ends', alias($._ConnectorEndMember, $.EndFeatureMembership)),
      ',',
      field('ends', alias($._ConnectorEndMember, $.EndFeatureMembership)),
      repeat(seq(',', field('ends', alias($._ConnectorEndMember, $.EndFeatureMembership)))),
      ')',
    ),

    _BindingConnectorAsUsage: $ => seq(
      optional($._UsagePrefix),
      $._BindingConnectorDeclaration,
      $._UsageBody,
    ),
    _BindingConnectorDeclaration: $ => seq(optional($._BindingConnectorDeclarationPrefix), 'bind', $._BindingConnectorEnds),
    BindingConnectorAsUsage: $ => $._BindingConnectorAsUsage,
    _BindingConnectorDeclarationPrefix: $ => seq('binding', optional($._UsageDeclaration)),
    _SuccessionAsUsage: $ => seq(
      optional($._UsagePrefix),
      $._SuccessionDeclaration,
      $._UsageBody,
    ),
    _SuccessionDeclaration: $ => seq(optional($._SuccessionDeclarationPrefix), 'first', $._SuccessionEnds),
    SuccessionAsUsage: $ => $._SuccessionAsUsage,
    _SuccessionDeclarationPrefix: $ => seq('succession', optional($._UsageDeclaration)),

    // ---- Flows and messages ------------------------------------------------------------

    _FlowDefinition: $ => seq(optional($._OccurrenceDefinitionPrefix), 'flow', 'def', $._DefinitionSuffix),
    FlowDefinition: $ => $._FlowDefinition,
    _Message: $ => seq(optional($._OccurrenceUsagePrefix), 'message', optional($._MessageDeclaration), $._DefinitionBody),
    _MessageDeclaration: $ => choice(
      someOf(
        opt($._UsageDeclaration),
        opt($._ValuePart),
        opt(seq('of', field('payload_feature', alias($._PayloadFeatureMember, $.FeatureMembership)))),
        opt(seq('from', field('messages', alias($._MessageEventMember, $.ParameterMembership)), 'to', field('messages', alias($._MessageEventMember, $.ParameterMembership)))),
      ),
      $._MessageEnds,
    ),
    _MessageEnds: $ => seq(field('messages', alias($._MessageEventMember, $.ParameterMembership)), 'to', field('messages', alias($._MessageEventMember, $.ParameterMembership))),
    _MessageEventMember: $ => field('target', alias($._MessageEvent, $.EventOccurrenceUsage)),
    _MessageEvent: $ => field('heritage', alias($._OwnedReferenceSubsetting, $.ReferenceSubsetting)),
    _FlowUsage: $ => seq(optional($._OccurrenceUsagePrefix), 'flow', optional($._FlowDeclaration), $._DefinitionBody),
    FlowUsage: $ => $._FlowUsage,
    _SuccessionFlowUsage: $ => seq(optional($._OccurrenceUsagePrefix), 'succession', 'flow', optional($._FlowDeclaration), $._DefinitionBody),
    SuccessionFlowUsage: $ => $._SuccessionFlowUsage,
    _FlowDeclaration: $ => choice(
      someOf(
        opt($._FlowUsageDeclaration),
        opt($._FlowPayloadPart),
        opt(seq('from', $._FlowEnds)),
      ),
      $._FlowEnds,
    ),
    _FlowUsageDeclaration: $ => someOf(opt($._UsageDeclaration), opt($._ValuePart)),
    _FlowPayloadPart: $ => seq('of', field('payload_feature', alias($._PayloadFeatureMember, $.FeatureMembership))),
    _FlowEnds: $ => seq(field('ends', alias($._FlowEndMember, $.EndFeatureMembership)), 'to', field('ends', alias($._FlowEndMember, $.EndFeatureMembership))),

    // ---- Interfaces ----------------------------------------------------------------------

    _InterfaceDefinition: $ => seq(
      optional($._OccurrenceDefinitionPrefix),
      'interface', 'def',
      optional($._DefinitionDeclaration),
      $._InterfaceBody,
    ),
    InterfaceDefinition: $ => $._InterfaceDefinition,
    _InterfaceBody: $ => choice(';', seq('{', repeat($._InterfaceBodyItem), '}')),
    _InterfaceBodyItem: $ => choice(
      field('children', $.OwningMembership),
      field('children', $.VariantMembership),
      field('children', alias($._InterfaceNonOccurrenceUsageMember, $.FeatureMembership)),
      seq(
        optional(field('children', alias($._SourceSuccessionMember, $.FeatureMembership))),
        field('children', alias($._InterfaceOccurrenceUsageMember, $.FeatureMembership)),
      ),
      field('children', $.Membership),
      field('children', $._Import),
    ),
    _InterfaceNonOccurrenceUsageMember: $ => seq(optional($._MemberPrefix), field('target', $._InterfaceNonOccurrenceUsageElement)),
    _InterfaceNonOccurrenceUsageElement: $ => choice(
      $.ReferenceUsage,
      $.AttributeUsage,
      $.EnumerationUsage,
      $.BindingConnectorAsUsage,
      $.SuccessionAsUsage,
    ),
    _InterfaceOccurrenceUsageMember: $ => seq(optional($._MemberPrefix), field('target', $._InterfaceOccurrenceUsageElement)),
    _InterfaceOccurrenceUsageElement: $ => choice(
      alias($._DefaultInterfaceEnd, $.PortUsage),
      $._StructureUsageElement,
      $._BehaviorUsageElement,
    ),
    // An end of an interface is a port whatever follows its name: without
    // the preference, `end x : P :>> a;` was read as a reference usage.
    _DefaultInterfaceEnd: $ => prec.dynamic(1, seq($._End, $._UsageDeclaration, $._UsageCompletion)),
    _InterfaceUsage: $ => seq(
      optional($._OccurrenceUsagePrefix),
      'interface',
      optional($._InterfaceUsageDeclaration),
      $._InterfaceBody,
    ),
    InterfaceUsage: $ => $._InterfaceUsage,
    _InterfaceUsageDeclaration: $ => choice(
      seq(
        someOf(opt($._UsageDeclaration), opt($._ValuePart)),
        optional(seq('connect', $._InterfacePart)),
      ),
      seq('connect', $._InterfacePart),
      $._InterfacePart,
    ),
    _InterfacePart: $ => choice($._BinaryInterfacePart, $._NaryInterfacePart),
    _BinaryInterfacePart: $ => seq(field('ends', alias($._InterfaceEndMember, $.EndFeatureMembership)), 'to', field('ends', alias($._InterfaceEndMember, $.EndFeatureMembership))),
    _NaryInterfacePart: $ => seq(
      '(',
      field('ends', alias($._InterfaceEndMember, $.EndFeatureMembership)),
      ',',
      field('ends', alias($._InterfaceEndMember, $.EndFeatureMembership)),
      repeat(seq(',', field('ends', alias($._InterfaceEndMember, $.EndFeatureMembership)))),
      ')',
    ),
    _InterfaceEndMember: $ => field('target', alias($._InterfaceEnd, $.PortUsage)),
    _InterfaceEnd: $ => $._ConnectorEnd,

    // ---- Allocations -----------------------------------------------------------------

    _AllocationDefinition: $ => seq(optional($._OccurrenceDefinitionPrefix), 'allocation', 'def', $._DefinitionSuffix),
    AllocationDefinition: $ => $._AllocationDefinition,
    _AllocationUsage: $ => seq(optional($._OccurrenceUsagePrefix), $._AllocationUsageDeclaration, $._UsageBody),
    AllocationUsage: $ => $._AllocationUsage,
    _AllocationUsageDeclaration: $ => choice(
      seq('allocation', optional($._UsageDeclaration), optional(seq('allocate', $._ConnectorPart))),
      seq('allocate', $._ConnectorPart),
    ),

    // ---- Actions -----------------------------------------------------------------------

    _ActionDefinition: $ => seq(
      optional($._OccurrenceDefinitionPrefix),
      'action', 'def',
      optional($._DefinitionDeclaration),
      $._ActionBody,
    ),
    ActionDefinition: $ => $._ActionDefinition,
    _ActionBody: $ => choice(';', seq('{', repeat($._ActionBodyItem), '}')),
    _ActionBodyItem: $ => choice(
      $._NonBehaviorBodyItem,
      seq(
        field('children', alias($._InitialNodeMember, $.Membership)),
        repeat(field('children', alias($._ActionTargetSuccessionMember, $.FeatureMembership))),
      ),
      prec.dynamic(1, seq(
        optional(field('children', alias($._SourceSuccessionMember, $.FeatureMembership))),
        field('children', $._ActionBehaviorMember),
        repeat(field('children', alias($._ActionTargetSuccessionMember, $.FeatureMembership))),
      )),
      field('children', alias($._GuardedSuccessionMember, $.FeatureMembership)),
    ),
    _NonBehaviorBodyItem: $ => choice(
      field('children', $._Import),
      field('children', $.Membership),
      field('children', $.OwningMembership),
      field('children', $.VariantMembership),
      field('children', $.FeatureMembership),
      seq(
        optional(field('children', alias($._SourceSuccessionMember, $.FeatureMembership))),
        field('children', alias($._StructureUsageMember, $.FeatureMembership)),
      ),
    ),
    _ActionBehaviorMember: $ => choice(
      alias($._BehaviorUsageMember, $.FeatureMembership),
      alias($._ActionNodeMember, $.FeatureMembership),
    ),
    _InitialNodeMember: $ => seq(
      optional($._MemberPrefix),
      field('is_initial_node', 'first'),
      field('target', $._FeatureReference),
      $._RelationshipBody,
    ),
    _ActionNodeMember: $ => seq(optional($._MemberPrefix), field('target', $._ActionNode)),
    _ActionTargetSuccessionMember: $ => seq(optional($._MemberPrefix), field('target', $._ActionTargetSuccession)),
    _GuardedSuccessionMember: $ => seq(optional($._MemberPrefix), field('target', alias($._GuardedSuccession, $.TransitionUsage))),
    _ActionUsage: $ => seq(optional($._OccurrenceUsagePrefix), 'action', optional($._ActionUsageDeclaration), $._ActionBody),
    ActionUsage: $ => $._ActionUsage,
    _ActionUsageDeclaration: $ => someOf(opt($._UsageDeclaration), opt($._ValuePart)),
    _PerformActionUsage: $ => seq(optional($._OccurrenceUsagePrefix), 'perform', $._PerformActionUsageDeclaration, $._ActionBody),
    PerformActionUsage: $ => $._PerformActionUsage,
    _PerformActionUsageDeclaration: $ => seq(
      choice(
        $._SpecialOccurrenceUsageShorthandHeritage,
        seq('action', optional($._UsageDeclaration)),
      ),
      optional($._ValuePart),
    ),

    _ActionNode: $ => choice(
      $._ControlNode,
      alias($._SendNode, $.SendActionUsage),
      alias($._AcceptNode, $.AcceptActionUsage),
      alias($._AssignmentNode, $.AssignmentActionUsage),
      alias($._TerminateNode, $.TerminateActionUsage),
      $.IfActionUsage,
      $.WhileLoopActionUsage,
      $.ForLoopActionUsage,
    ),
    _ActionNodeUsageDeclaration: $ => seq('action', optional($._UsageDeclaration)),
    _ActionNodePrefix: $ => choice(
      seq($._OccurrenceUsagePrefix, optional($._ActionNodeUsageDeclaration)),
      $._ActionNodeUsageDeclaration,
    ),
    _ControlNode: $ => choice($.MergeNode, $.DecisionNode, $.JoinNode, $.ForkNode),
    _ControlNodePrefix: $ => choice(
      seq(
        choice(seq($._RefPrefix, optional($._Individual), optional($._Portion)), seq($._Individual, optional($._Portion)), $._Portion),
        repeat(meta($)),
      ),
      repeat1(meta($)),
    ),
    _MergeNode: $ => controlNode($, 'merge'),
    MergeNode: $ => $._MergeNode,
    _DecisionNode: $ => controlNode($, 'decide'),
    DecisionNode: $ => $._DecisionNode,
    _JoinNode: $ => controlNode($, 'join'),
    JoinNode: $ => $._JoinNode,
    _ForkNode: $ => controlNode($, 'fork'),

    ForkNode: $ => $._ForkNode,
    _AcceptNode: $ => seq(optional($._OccurrenceUsagePrefix), $._AcceptNodeDeclaration, $._ActionBody),
    AcceptActionUsage: $ => $._AcceptNode,
    _AcceptNodeDeclaration: $ => seq(optional($._ActionNodeUsageDeclaration), 'accept', $._AcceptParameterPart),
    _AcceptParameterPart: $ => seq(
      field('payload', alias($._PayloadParameterMember, $.ParameterMembership)),
      optional(seq('via', field('receiver', alias($._NodeParameterMember, $.ParameterMembership)))),
    ),
    _PayloadParameterMember: $ => field('target', alias($._PayloadParameter, $.ReferenceUsage)),
    _PayloadParameter: $ => choice(
      $._PayloadFeature,
      seq(optional($._Identification), optional($._PayloadFeatureSpecializationPart), $._TriggerValuePart),
    ),
    _TriggerValuePart: $ => field('feature_value', alias($._TriggerFeatureValue, $.FeatureValue)),
    _TriggerFeatureValue: $ => field('target', $.TriggerInvocationExpression),
    _TriggerExpression: $ => choice(
      seq(field('kind', $.TriggerKind), field('children', alias($._ArgumentMember, $.ParameterMembership))),
      seq(field('kind', alias($._ChangeTriggerKind, $.TriggerKind)), field('children', alias($._ArgumentExpressionMember, $.ParameterMembership))),
    ),
    TriggerInvocationExpression: $ => $._TriggerExpression,
    TriggerKind: _ => choice('at', 'after'),
    _ChangeTriggerKind: _ => prec(1, 'when'),

    _SendNode: $ => seq(
      optional($._OccurrenceUsagePrefix),
      optional($._ActionNodeUsageDeclaration),
      'send',
      optional(choice(
        seq(field('payload', alias($._NodeParameterMember, $.ParameterMembership)), optional($._SenderReceiverPart)),
        $._SenderReceiverPart,
      )),
      $._ActionBody,
    ),
    SendActionUsage: $ => $._SendNode,
    _SendNodeDeclaration: $ => seq(
      optional($._ActionNodeUsageDeclaration),
      'send',
      field('payload', alias($._NodeParameterMember, $.ParameterMembership)),
      optional($._SenderReceiverPart),
    ),
    _SenderReceiverPart: $ => choice(
      seq('via', field('sender', alias($._NodeParameterMember, $.ParameterMembership)), optional(seq('to', field('receiver', alias($._NodeParameterMember, $.ParameterMembership))))),
      seq('to', field('receiver', alias($._NodeParameterMember, $.ParameterMembership))),
    ),
    _NodeParameterMember: $ => field('target', alias($._NodeParameter, $.ReferenceUsage)),
    _NodeParameter: $ => field('feature_value', alias($._FeatureBinding, $.FeatureValue)),
    _FeatureBinding: $ => field('target', $._OwnedExpression),

    _AssignmentNode: $ => seq(optional($._OccurrenceUsagePrefix), $._AssignmentNodeDeclaration, $._ActionBody),
    AssignmentActionUsage: $ => $._AssignmentNode,
    _AssignmentNodeDeclaration: $ => seq(
      optional($._ActionNodeUsageDeclaration),
      'assign',
      optional(field('target', alias($._AssignmentTargetMember, $.ParameterMembership))),
      field('referent', $._FeatureChainMember),
      ':=',
      field('value', alias($._NodeParameterMember, $.ParameterMembership)),
    ),
    _AssignmentTargetMember: $ => prec.dynamic(15, field('target', alias($._AssignmentTargetParameter, $.ReferenceUsage))),
    _AssignmentTargetParameter: $ => seq(field('feature_value', alias($._AssignmentTargetBinding, $.FeatureValue)), '.'),
    _AssignmentTargetBinding: $ => field('target', $._NonFeatureChainPrimaryExpression),

    _TerminateNode: $ => seq(
      optional($._OccurrenceUsagePrefix),
      optional($._ActionNodeUsageDeclaration),
      'terminate',
      optional(field('terminated_occurrence', alias($._NodeParameterMember, $.ParameterMembership))),
      $._ActionBody,
    ),
    TerminateActionUsage: $ => $._TerminateNode,

    _IfNode: $ => seq(
      optional($._ActionNodePrefix),
      'if',
      field('if_argument', alias($._ExpressionParameterMember, $.ParameterMembership)),
      field('then_action', alias($._ActionBodyParameterMember, $.ParameterMembership)),
      optional(seq('else', field('else_action', choice(alias($._ActionBodyParameterMember, $.ParameterMembership), alias($._IfNodeParameterMember, $.ParameterMembership))))),
    ),
    IfActionUsage: $ => $._IfNode,
    _ExpressionParameterMember: $ => field('target', $._OwnedExpression),
    _ActionBodyParameterMember: $ => field('target', alias($._ActionBodyParameter, $.ActionUsage)),
    _ActionBodyParameter: $ => seq(
      optional(seq('action', optional($._UsageDeclaration))),
      '{', repeat($._ActionBodyItem), '}',
    ),
    _IfNodeParameterMember: $ => field('target', $.IfActionUsage),
    _WhileLoopNode: $ => seq(
      optional($._ActionNodePrefix),
      choice(
        seq('while', field('while_argument', alias($._ExpressionParameterMember, $.ParameterMembership))),
        'loop',
      ),
      field('body_action', alias($._ActionBodyParameterMember, $.ParameterMembership)),
      optional(seq('until', field('until_argument', alias($._ExpressionParameterMember, $.ParameterMembership)), ';')),
    ),
    WhileLoopActionUsage: $ => $._WhileLoopNode,
    _ForLoopNode: $ => seq(
      optional($._ActionNodePrefix),
      'for',
      field('loop_variable', alias($._ForVariableDeclarationMember, $.FeatureMembership)),
      'in',
      field('seq', alias($._NodeParameterMember, $.ParameterMembership)),
      field('body_action', alias($._ActionBodyParameterMember, $.ParameterMembership)),
    ),
    ForLoopActionUsage: $ => $._ForLoopNode,
    _ForVariableDeclarationMember: $ => field('target', alias($._ForVariableDeclaration, $.ReferenceUsage)),
    _ForVariableDeclaration: $ => $._UsageDeclaration,

    // A succession written after an action, with its body.
    _ActionTargetSuccession: $ => choice(
      alias($._TargetSuccessionWithBody, $.SuccessionAsUsage),
      alias($._GuardedTargetSuccessionWithBody, $.TransitionUsage),
      alias($._DefaultTargetSuccession, $.TransitionUsage),
    ),
    _TargetSuccessionWithBody: $ => seq($._TargetSuccession, $._UsageBody),
    _GuardedTargetSuccessionWithBody: $ => seq($._GuardedTargetSuccession, $._UsageBody),
    _TargetSuccession: $ => seq(
      optional(field('ends', alias($._SourceEndMember, $.EndFeatureMembership))),
      'then',
      field('ends', alias($._ConnectorEndMember, $.EndFeatureMembership)),
    ),
    _GuardedTargetSuccession: $ => seq(
      field('guard_expression', alias($._GuardExpressionMember, $.TransitionFeatureMembership)),
      'then',
      field('succession', alias($._TransitionSuccessionMember, $.OwningMembership)),
    ),
    _DefaultTargetSuccession: $ => seq('else', field('succession', alias($._TransitionSuccessionMember, $.OwningMembership)), $._UsageBody),
    _GuardedSuccession: $ => seq(
      optional(seq('succession', optional($._UsageDeclaration))),
      'first',
      field('source', $._FeatureChainMember),
      field('guard_expression', alias($._GuardExpressionMember, $.TransitionFeatureMembership)),
      'then',
      field('succession', alias($._TransitionSuccessionMember, $.OwningMembership)),
      $._UsageBody,
    ),

    // ---- States --------------------------------------------------------------------------

    _StateDefinition: $ => seq(
      optional($._OccurrenceDefinitionPrefix),
      'state', 'def',
      optional($._DefinitionDeclaration),
      $._StateBody,
    ),
    StateDefinition: $ => $._StateDefinition,
    _StateBody: $ => choice(
      ';',
      seq(optional(field('is_parallel', 'parallel')), '{', repeat($._StateBodyItem), '}'),
    ),
    _StateBodyItem: $ => choice(
      $._NonBehaviorBodyItem,
      seq(
        optional(field('children', alias($._SourceSuccessionMember, $.FeatureMembership))),
        field('children', alias($._BehaviorUsageMember, $.FeatureMembership)),
        repeat(field('children', alias($._TargetTransitionUsageMember, $.FeatureMembership))),
      ),
      field('children', alias($._TransitionUsageMember, $.FeatureMembership)),
      seq(field('children', $.StateSubactionMembership), repeat(field('children', alias($._EntryTransitionMember, $.FeatureMembership)))),
    ),
    // `entry`, `do` or `exit` and the action it holds.
    _StateSubactionMember: $ => seq(
      optional($._MemberPrefix),
      field('kind', $.StateSubactionKind),
      field('target', $._StateActionUsage),
    ),
    StateSubactionMembership: $ => $._StateSubactionMember,
    StateSubactionKind: _ => choice('entry', 'do', 'exit'),
    _EntryTransitionMember: $ => seq(
      optional($._MemberPrefix),
      choice(
        field('target', alias($._GuardedTargetSuccession, $.TransitionUsage)),
        field('target', alias($._TargetSuccession, $.SuccessionAsUsage)),
      ),
      ';',
    ),
    _StateActionUsage: $ => choice(
      alias(';', $.ActionUsage),
      alias($._StatePerformActionUsage, $.PerformActionUsage),
      alias($._StateAcceptActionUsage, $.AcceptActionUsage),
      alias($._StateSendActionUsage, $.SendActionUsage),
      alias($._StateAssignmentActionUsage, $.AssignmentActionUsage),
    ),
    _StatePerformActionUsage: $ => seq($._PerformActionUsageDeclaration, $._ActionBody),
    _StateAcceptActionUsage: $ => seq($._AcceptNodeDeclaration, $._ActionBody),
    _StateSendActionUsage: $ => seq($._SendNodeDeclaration, $._ActionBody),
    _StateAssignmentActionUsage: $ => seq($._AssignmentNodeDeclaration, $._ActionBody),
    _TransitionUsageMember: $ => seq(optional($._MemberPrefix), field('target', $.TransitionUsage)),
    _TargetTransitionUsageMember: $ => seq(optional($._MemberPrefix), field('target', alias($._TargetTransitionUsage, $.TransitionUsage))),
    _StateUsage: $ => seq(optional($._OccurrenceUsagePrefix), 'state', optional($._ActionUsageDeclaration), $._StateBody),
    StateUsage: $ => $._StateUsage,
    // A usage named by the feature it references, as after `perform`, `exhibit` or `include`.
    _SpecialOccurrenceUsageShorthandHeritage: $ => seq(field('heritage', alias($._OwnedReferenceSubsetting, $.ReferenceSubsetting)), optional($._FeatureSpecializationPart)),
    _ExhibitStateUsagePrefix: $ => seq(optional($._OccurrenceUsagePrefix), 'exhibit'),
    _ExhibitStateUsageDeclaration: $ => choice(
      $._SpecialOccurrenceUsageShorthandHeritage,
      seq('state', optional($._UsageDeclaration)),
    ),
    _ExhibitStateUsage: $ => seq(
      $._ExhibitStateUsagePrefix,
      $._ExhibitStateUsageDeclaration,
      optional($._ValuePart),
      $._StateBody,
    ),
    ExhibitStateUsage: $ => $._ExhibitStateUsage,

    _TransitionUsage: $ => seq(
      'transition',
      optional(seq(optional($._UsageDeclaration), 'first')),
      field('source', $._FeatureChainMember),
      optional($._TransitionUsageMembers),
      $._TransitionUsageThen,
      $._ActionBody,
    ),
    TransitionUsage: $ => $._TransitionUsage,
    // The trigger, guard and effect of a transition, each optional.
    _TransitionUsageMembers: $ => someOf(
      opt(field('trigger_action', alias($._TriggerActionMember, $.TransitionFeatureMembership))),
      opt(field('guard_expression', alias($._GuardExpressionMember, $.TransitionFeatureMembership))),
      opt(field('effect_action', alias($._EffectBehaviorMember, $.TransitionFeatureMembership))),
    ),
    _TransitionUsageThen: $ => seq('then', field('succession', alias($._TransitionSuccessionMember, $.OwningMembership))),
    _TargetTransitionUsage: $ => seq(
      optional($._TargetTransitionUsageMembers),
      $._TransitionUsageThen,
      $._ActionBody,
    ),
    _TargetTransitionUsageMembers: $ => choice(
      seq('transition', optional($._TransitionUsageMembers)),
      seq(
        field('trigger_action', alias($._TriggerActionMember, $.TransitionFeatureMembership)),
        optional(field('guard_expression', alias($._GuardExpressionMember, $.TransitionFeatureMembership))),
        optional(field('effect_action', alias($._EffectBehaviorMember, $.TransitionFeatureMembership))),
      ),
      seq(
        field('guard_expression', alias($._GuardExpressionMember, $.TransitionFeatureMembership)),
        optional(field('effect_action', alias($._EffectBehaviorMember, $.TransitionFeatureMembership))),
      ),
    ),
    _TriggerActionMember: $ => seq(field('kind', alias($._AcceptKind, $.TransitionFeatureKind)), field('target', alias($._TriggerAction, $.AcceptActionUsage))),
    _TriggerAction: $ => $._AcceptParameterPart,
    _GuardExpressionMember: $ => seq(field('kind', $.TransitionFeatureKind), field('target', $._OwnedExpression)),
    // The guard keyword; the trigger and effect keywords are aliased to this node type.
    TransitionFeatureKind: _ => 'if',
    _AcceptKind: _ => 'accept',
    _EffectBehaviorMember: $ => seq(
      field('kind', alias($.StateSubactionKind, $.TransitionFeatureKind)),
      field('target', $._EffectBehaviorUsage),
    ),
    TransitionFeatureMembership: $ => $._EffectBehaviorMember,
    _EffectBehaviorUsage: $ => choice(
      alias($._TransitionPerformActionUsage, $.PerformActionUsage),
      alias($._TransitionAcceptActionUsage, $.AcceptActionUsage),
      alias($._TransitionSendActionUsage, $.SendActionUsage),
      alias($._TransitionAssignmentActionUsage, $.AssignmentActionUsage),
    ),
    _TransitionPerformActionUsage: $ => seq($._PerformActionUsageDeclaration, optional($._EffectBehaviorUsageBody)),
    _TransitionAcceptActionUsage: $ => seq($._AcceptNodeDeclaration, optional($._EffectBehaviorUsageBody)),
    _TransitionSendActionUsage: $ => seq($._SendNodeDeclaration, optional($._EffectBehaviorUsageBody)),
    _TransitionAssignmentActionUsage: $ => seq($._AssignmentNodeDeclaration, optional($._EffectBehaviorUsageBody)),
    _EffectBehaviorUsageBody: $ => seq('{', repeat($._ActionBodyItem), '}'),
    _TransitionSuccessionMember: $ => field('target', alias($._TransitionSuccession, $.SuccessionAsUsage)),
    _TransitionSuccession: $ => field('ends', alias($._ConnectorEndMember, $.EndFeatureMembership)),

    // ---- Calculations and constraints --------------------------------------------------

    _CalculationDefinition: $ => seq(
      optional($._OccurrenceDefinitionPrefix),
      'calc', 'def',
      optional($._DefinitionDeclaration),
      $._CalculationBody,
    ),
    CalculationDefinition: $ => $._CalculationDefinition,
    _CalculationUsage: $ => seq(optional($._OccurrenceUsagePrefix), 'calc', optional($._ActionUsageDeclaration), $._CalculationBody),
    CalculationUsage: $ => $._CalculationUsage,
    _CalculationBody: $ => choice(';', seq('{', optional($._FunctionBodyPart), '}')),
    _FunctionBodyPart: $ => choice(
      seq(repeat1($._CalculationBodyItem), optional(field('result_expression', $.ResultExpressionMembership))),
      field('result_expression', $.ResultExpressionMembership),
    ),
    _CalculationBodyItem: $ => choice($._ActionBodyItem, field('children', $.ReturnParameterMembership)),
    _ReturnParameterMember: $ => seq(optional($._MemberPrefix), 'return', field('target', $._UsageElement)),
    ReturnParameterMembership: $ => $._ReturnParameterMember,

    _ConstraintDefinition: $ => seq(
      optional($._OccurrenceDefinitionPrefix),
      'constraint', 'def',
      optional($._DefinitionDeclaration),
      $._CalculationBody,
    ),
    ConstraintDefinition: $ => $._ConstraintDefinition,
    _ConstraintUsage: $ => seq(optional($._OccurrenceUsagePrefix), 'constraint', optional($._ConstraintUsageDeclaration), $._CalculationBody),
    ConstraintUsage: $ => $._ConstraintUsage,
    _AssertConstraintUsagePrefix: $ => seq(optional($._OccurrenceUsagePrefix), 'assert', optional(field('is_negated', 'not'))),
    _AssertConstraintUsage: $ => seq(
      $._AssertConstraintUsagePrefix,
      $._AssertConstraintUsageDeclaration,
      $._CalculationBody,
    ),
    AssertConstraintUsage: $ => $._AssertConstraintUsage,
    _AssertConstraintUsageDeclaration: $ => choice(
      $._SpecialOccurrenceUsageShorthandHeritage,
      seq('constraint', optional($._ConstraintUsageDeclaration)),
    ),
    _ConstraintUsageDeclaration: $ => someOf(opt($._UsageDeclaration), opt($._ValuePart)),

    // ---- Requirements -------------------------------------------------------------------

    _RequirementDefinition: $ => seq(
      optional($._OccurrenceDefinitionPrefix),
      'requirement', 'def',
      optional($._DefinitionDeclaration),
      $._RequirementBody,
    ),
    RequirementDefinition: $ => $._RequirementDefinition,
    _RequirementBody: $ => choice(';', seq('{', repeat($._RequirementBodyItem), '}')),
    _RequirementBodyItem: $ => choice(
      $._DefinitionBodyItem,
      field('children', $.SubjectMembership),
      field('children', $.RequirementConstraintMembership),
      field('children', $.FramedConcernMembership),
      field('children', $.RequirementVerificationMembership),
      field('children', $.ActorMembership),
      field('children', $.StakeholderMembership),
    ),
    _SubjectMember: $ => seq(optional($._MemberPrefix), field('target', alias($._SubjectUsage, $.ReferenceUsage))),
    SubjectMembership: $ => $._SubjectMember,
    _SubjectUsage: $ => seq('subject', repeat(meta($)), $._UsageSuffix),
    _RequirementConstraintMember: $ => seq(
      optional($._MemberPrefix),
      field('kind', $.RequirementConstraintKind),
      field('target', alias($._RequirementConstraintUsage, $.ConstraintUsage)),
    ),
    RequirementConstraintMembership: $ => $._RequirementConstraintMember,
    RequirementConstraintKind: _ => choice('assume', 'require'),
    _RequirementConstraintUsage: $ => choice(
      seq(
        field('heritage', alias($._OwnedReferenceSubsetting, $.ReferenceSubsetting)),
        optional($._FeatureSpecializationPart),
        $._RequirementBody,
      ),
      seq(
        choice(seq(repeat(meta($)), 'constraint'), repeat1(meta($))),
        optional($._ConstraintUsageDeclaration),
        $._CalculationBody,
      ),
    ),
    _FramedConcernMember: $ => seq(
      optional($._MemberPrefix),
      'frame',
      field('target', alias($._FramedConcernUsage, $.ConcernUsage)),
    ),
    FramedConcernMembership: $ => $._FramedConcernMember,
    _FramedConcernUsage: $ => choice(
      seq(
        field('heritage', alias($._OwnedReferenceSubsetting, $.ReferenceSubsetting)),
        optional($._FeatureSpecializationPart),
        $._RequirementBody,
      ),
      seq(
        choice(seq(repeat(meta($)), 'concern'), repeat1(meta($))),
        optional($._ConstraintUsageDeclaration),
        $._RequirementBody,
      ),
    ),
    _ActorMember: $ => seq(optional($._MemberPrefix), field('target', alias($._ActorUsage, $.PartUsage))),
    ActorMembership: $ => $._ActorMember,
    _ActorUsage: $ => seq('actor', repeat(meta($)), $._UsageSuffix),
    _StakeholderMember: $ => seq(optional($._MemberPrefix), field('target', alias($._StakeholderUsage, $.PartUsage))),
    StakeholderMembership: $ => $._StakeholderMember,
    _StakeholderUsage: $ => seq('stakeholder', repeat(meta($)), $._UsageSuffix),

    _RequirementUsage: $ => seq(optional($._OccurrenceUsagePrefix), 'requirement', optional($._ConstraintUsageDeclaration), $._RequirementBody),
    RequirementUsage: $ => $._RequirementUsage,
    _SatisfyRequirementUsagePrefix: $ => seq(
      optional($._OccurrenceUsagePrefix),
      choice(
        seq('assert', optional(field('is_negated', 'not')), 'satisfy'),
        seq(field('is_negated', 'not'), 'satisfy'),
        'satisfy',
      ),
    ),
    _SatisfyRequirementUsage: $ => seq(
      $._SatisfyRequirementUsagePrefix,
      $._SatisfyRequirementUsageDeclaration,
      optional($._ValuePart),
      optional($._SatisfyRequirementUsageByPart),
      $._RequirementBody,
    ),
    SatisfyRequirementUsage: $ => $._SatisfyRequirementUsage,
    _SatisfyRequirementUsageDeclaration: $ => choice(
      $._SpecialOccurrenceUsageShorthandHeritage,
      seq('requirement', optional($._UsageDeclaration)),
    ),
    _SatisfyRequirementUsageByPart: $ => seq('by', field('satisfaction_subject', alias($._SatisfactionSubjectMember, $.SubjectMembership))),
    _SatisfactionSubjectMember: $ => field('target', alias($._SatisfactionParameter, $.ReferenceUsage)),
    _SatisfactionParameter: $ => field('feature_value', alias($._SatisfactionFeatureValue, $.FeatureValue)),
    _SatisfactionFeatureValue: $ => field('target', alias($._SatisfactionReferenceExpression, $.FeatureReferenceExpression)),
    _SatisfactionReferenceExpression: $ => field('referent', $._FeatureChainMember),

    _ConcernDefinition: $ => seq(
      optional($._OccurrenceDefinitionPrefix),
      'concern', 'def',
      optional($._DefinitionDeclaration),
      $._RequirementBody,
    ),
    ConcernDefinition: $ => $._ConcernDefinition,
    _ConcernUsage: $ => seq(optional($._OccurrenceUsagePrefix), 'concern', optional($._ConstraintUsageDeclaration), $._RequirementBody),

    ConcernUsage: $ => $._ConcernUsage,
    // ---- Cases ----------------------------------------------------------------------------

    _CaseDefinition: $ => caseDefinition($, 'case'),
    CaseDefinition: $ => $._CaseDefinition,
    _CaseUsage: $ => caseUsage($, 'case'),
    CaseUsage: $ => $._CaseUsage,
    _CaseBody: $ => choice(';', seq('{', repeat($._CaseBodyItem), optional(field('result_expression', $.ResultExpressionMembership)), '}')),
    _CaseBodyItem: $ => choice(
      $._ActionBodyItem,
      field('children', $.SubjectMembership),
      field('children', $.ActorMembership),
      field('children', $.ObjectiveMembership),
      field('children', $.ReturnParameterMembership),
    ),
    _ObjectiveMember: $ => seq(
      optional($._MemberPrefix),
      'objective',
      field('target', alias($._ObjectiveRequirementUsage, $.RequirementUsage)),
    ),
    ObjectiveMembership: $ => $._ObjectiveMember,
    _ObjectiveRequirementUsage: $ => seq(repeat(meta($)), optional($._ConstraintUsageDeclaration), $._RequirementBody),
    _AnalysisCaseDefinition: $ => caseDefinition($, 'analysis'),
    AnalysisCaseDefinition: $ => $._AnalysisCaseDefinition,
    _AnalysisCaseUsage: $ => caseUsage($, 'analysis'),
    AnalysisCaseUsage: $ => $._AnalysisCaseUsage,
    _VerificationCaseDefinition: $ => caseDefinition($, 'verification'),
    VerificationCaseDefinition: $ => $._VerificationCaseDefinition,
    _VerificationCaseUsage: $ => caseUsage($, 'verification'),
    VerificationCaseUsage: $ => $._VerificationCaseUsage,
    _RequirementVerificationMember: $ => seq(
      optional($._MemberPrefix),
      'verify',
      field('target', alias($._RequirementVerificationUsage, $.RequirementUsage)),
    ),
    RequirementVerificationMembership: $ => $._RequirementVerificationMember,
    _RequirementVerificationUsage: $ => choice(
      seq(
        field('heritage', alias($._OwnedReferenceSubsetting, $.ReferenceSubsetting)),
        repeat($._FeatureSpecialization),
        $._RequirementBody,
      ),
      seq(
        choice(seq(repeat(meta($)), 'requirement'), repeat1(meta($))),
        optional($._ConstraintUsageDeclaration),
        $._RequirementBody,
      ),
    ),
    _UseCaseDefinition: $ => caseDefinition($, seq('use', 'case')),
    UseCaseDefinition: $ => $._UseCaseDefinition,
    _UseCaseUsage: $ => caseUsage($, seq('use', 'case')),
    UseCaseUsage: $ => $._UseCaseUsage,
    _IncludeUseCaseUsagePrefix: $ => seq(optional($._OccurrenceUsagePrefix), 'include'),
    _IncludeUseCaseUsageDeclaration: $ => choice(
      $._SpecialOccurrenceUsageShorthandHeritage,
      seq('use', 'case', optional($._UsageDeclaration)),
    ),
    _IncludeUseCaseUsage: $ => seq(
      $._IncludeUseCaseUsagePrefix,
      $._IncludeUseCaseUsageDeclaration,
      optional($._ValuePart),
      $._CaseBody,
    ),
    IncludeUseCaseUsage: $ => $._IncludeUseCaseUsage,
    // ---- Views -----------------------------------------------------------------------------

    _ViewDefinition: $ => seq(
      optional($._OccurrenceDefinitionPrefix),
      'view', 'def',
      optional($._DefinitionDeclaration),
      $._ViewDefinitionBody,
    ),
    ViewDefinition: $ => $._ViewDefinition,
    _ViewDefinitionBody: $ => choice(';', seq('{', repeat($._ViewDefinitionBodyItem), '}')),
    _ViewDefinitionBodyItem: $ => choice(
      $._DefinitionBodyItem,
      field('children', $.ElementFilterMembership),
      field('children', $.ViewRenderingMembership),
    ),
    _ViewRenderingMember: $ => seq(
      optional($._MemberPrefix),
      'render',
      field('target', alias($._ViewRenderingUsage, $.RenderingUsage)),
    ),
    ViewRenderingMembership: $ => $._ViewRenderingMember,
    _ViewRenderingUsage: $ => choice(
      seq(
        field('heritage', alias($._OwnedReferenceSubsetting, $.ReferenceSubsetting)),
        optional($._FeatureSpecializationPart),
        $._UsageBody,
      ),
      seq(choice(seq(repeat(meta($)), 'rendering'), repeat1(meta($))), $._UsageSuffix),
    ),
    _ViewUsage: $ => seq(
      optional($._OccurrenceUsagePrefix),
      'view',
      optional($._ViewUsageDeclaration),
      $._ViewBody,
    ),
    ViewUsage: $ => $._ViewUsage,
    _ViewUsageDeclaration: $ => someOf(opt($._UsageDeclaration), opt($._ValuePart)),
    _ViewBody: $ => choice(';', seq('{', repeat($._ViewBodyItem), '}')),
    _ViewBodyItem: $ => choice(
      $._DefinitionBodyItem,
      field('children', $.ElementFilterMembership),
      field('children', $.ViewRenderingMembership),
      field('children', $._Expose),
    ),
    _Expose: $ => choice($.MembershipExpose, $.NamespaceExpose),
    MembershipExpose: $ => seq(optional($._MemberPrefix), 'expose', $._ImportedMembership, $._RelationshipBody),
    NamespaceExpose: $ => seq(
      optional($._MemberPrefix),
      'expose',
      choice($._ImportedNamespace, field('target', alias($._FilterPackage, $.Package))),
      $._RelationshipBody,
    ),
    _ViewpointDefinition: $ => seq(
      optional($._OccurrenceDefinitionPrefix),
      'viewpoint', 'def',
      optional($._DefinitionDeclaration),
      $._RequirementBody,
    ),
    ViewpointDefinition: $ => $._ViewpointDefinition,
    _ViewpointUsage: $ => seq(optional($._OccurrenceUsagePrefix), 'viewpoint', optional($._ConstraintUsageDeclaration), $._RequirementBody),
    ViewpointUsage: $ => $._ViewpointUsage,
    _RenderingDefinition: $ => seq(optional($._OccurrenceDefinitionPrefix), 'rendering', 'def', $._DefinitionSuffix),
    RenderingDefinition: $ => $._RenderingDefinition,
    _RenderingUsage: $ => seq(optional($._OccurrenceUsagePrefix), 'rendering', $._UsageSuffix),

    RenderingUsage: $ => $._RenderingUsage,
    // ---- Metadata ---------------------------------------------------------------------------

    _MetadataDefinition: $ => seq(
      optional($._Abstract),
      repeat(meta($)),
      'metadata', 'def',
      $._DefinitionSuffix,
    ),
    MetadataDefinition: $ => $._MetadataDefinition,
    _PrefixMetadataUsage: $ => $._PrefixMetadata,
    _MetadataUsage: $ => seq(
      repeat(meta($)),
      choice('@', 'metadata'),
      $._MetadataUsageDeclaration,
      optional($._MetadataAnnotations),
      $._MetadataBody,
    ),
    MetadataUsage: $ => $._MetadataUsage,
    _MetadataDeclaration: $ => seq($._Identification, $._DEFINED_BY),
    _MetadataUsageDeclaration: $ => seq(
      optional($._MetadataDeclaration),
      field('heritage', alias($._MetadataTyping, $.FeatureTyping)),
    ),
    _DEFINED_BY: _ => choice(':', seq('defined', 'by')),
    _MetadataBodyElement: $ => choice(
      $.OwningMembership,
      alias($._MetadataBodyUsageMember, $.FeatureMembership),
      $.Membership,
      $._Import,
    ),
    _MetadataBodyUsageMember: $ => field('target', alias($._MetadataBodyUsage, $.ReferenceUsage)),
    _MetadataBodyUsage: $ => seq(
      optional($._Reference),
      optional($._REDEFINES),
      field('heritage', alias($._OwnedRedefinition, $.Redefinition)),
      optional($._FeatureSpecializationPart),
      optional($._ValuePart),
      $._MetadataBody,
    ),

    // ---- Extended definitions and usages -------------------------------------------------

    _ExtendedDefinition: $ => seq(
      optional($._BasicDefinitionPrefix),
      repeat1(meta($)),
      'def',
      $._DefinitionSuffix,
    ),
    Definition: $ => $._ExtendedDefinition,
    _ExtendedUsage: $ => seq(
      optional($._UnextendedUsagePrefix),
      repeat1(meta($)),
      $._UsageDeclaration,
      $._UsageCompletion,
    ),
    Usage: $ => $._ExtendedUsage,

    // Relationships that the SysML notation only writes inside declarations.
    FeatureTyping: $ => $._OwnedFeatureTyping,
    Subclassification: $ => $._OwnedSubclassification,
    Subsetting: $ => $._OwnedSubsetting,
    Redefinition: $ => $._OwnedRedefinition,
    Feature: $ => $._FeatureChain,
    Expression: $ => $._ExpressionBody,
    MultiplicityRange: $ => $._MultiplicityBounds,
  }),
});

function controlNode($, keyword) {
  return seq(
    optional($._ControlNodePrefix),
    field('is_composite', keyword),
    optional($._UsageDeclaration),
    $._ActionBody,
  );
}

function caseDefinition($, keyword) {
  return seq(
    optional($._OccurrenceDefinitionPrefix),
    keyword, 'def',
    optional($._DefinitionDeclaration),
    $._CaseBody,
  );
}

function caseUsage($, keyword) {
  return seq(
    optional($._OccurrenceUsagePrefix),
    keyword,
    optional($._ConstraintUsageDeclaration),
    $._CaseBody,
  );
}
