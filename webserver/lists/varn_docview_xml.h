#pragma once
// A document view as its stored XML (root "varn_view": the catalogue's per-column settings,
// the displayed columns, the sort, the widths by position and the default filter, all in
// attributes), and the rules by which a stored view is applied to a freshly built catalogue.

#include "varn_docview_field.h"

#include <string>

std::string varn_docview_to_xml(const varn_docview_definition& definition);

// Applies the stored view: labels and the three switches of the columns it names (the first
// node of a column counts; columns gone from the catalogue are ignored), the displayed columns
// that are still visible, the sort and default conditions on catalogue columns ("andor" other
// than "AND"/"OR" reads "AND"), the widths; then the labels, and the entity and batch-owner
// columns inserted at their places when the view predates them. False with the parser's text
// in `error` when the text is no XML (the definition unchanged).
bool varn_docview_apply_xml(const std::string& xml, varn_docview_definition& definition, std::string& error);
