#pragma once
// The pretty-printing engine. A caller builds a printing document (`Doc`)
// bottom-up with its builders, each returning a `CommandRef` to the new
// command, then lays it out with a reusable `Printer` within a line width;
// the resulting `PrintedPieces` format as the printed text.
//
// Failures: misuse by our own code (an invalid handle, a reference of another
// document, a command of an unexpected kind, printing a document twice at
// once) is a contract failure that ends the process. Exceptions are thrown
// for an unprinted inner comment (std::runtime_error), for a column width
// that does not narrow (gsl::narrowing_error) and for a tab width of 0 given
// to the printer (std::invalid_argument).

#include <radude/pprinter/command.hpp>
#include <radude/pprinter/command_cursor.hpp>
#include <radude/pprinter/doc.hpp>
#include <radude/pprinter/print.hpp>
