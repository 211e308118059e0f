#pragma once
// What the capture-table panel's "Editar mapa XLS" does for the document it shows: the
// document's spreadsheet attachment, and the spreadsheet mapping dialog on the document's
// type (a document without type is told so and gets no dialog).

#include <string>

class C_Varnex_Batch;
class varn_item;

// "<document folder>/<%010d folder id>.att.<extension>".
std::string qmk_xls_attachment_file(const varn_item& document, const std::string& extension);
// The attachment file with ".xlsx" when it exists, else the same with ".xls",
// else empty.
std::string qmk_xls_attachment_path(const varn_item& document);

// Opens the mapping dialog on the document of the batch the session holds; true when it was
// shown and accepted.
bool qmk_edit_xls_map(C_Varnex_Batch& batch, varn_item& document, const std::string& attachment_path);
