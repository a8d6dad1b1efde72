#pragma once
// Cross features of end features. The cross feature of an end (in SysML the
// multiplicity or declaration written before the end's name) holds, for
// given values of the other ends, the values of this end. Analysis types it
// like its end and features it by the other end; the end cross-subsets the
// chain of the other end and the cross feature. With more than two ends the
// other ends are taken together through a chain of implied features, one
// per further end. An end whose owner has no other end is reported.

#include "radude/sysml.sema/implicit_specializations.hpp"

#include <radude/sysml.model/generated/classes.hpp>

namespace radude::sysml {

/// Completes the cross feature of an end feature owned through a feature
/// membership; nothing for other features or an end without one.
void complete_cross_feature(Feature& feature, const SemaDiagnostic& report);

}  // namespace radude::sysml
