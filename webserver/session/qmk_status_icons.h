#pragma once
// The icons of batch and document states and the tool tips of document states, as the
// lists, thumbnails and grids show them. States are the texts the core stores; the tool
// tips are Spanish keys for the translation lookup.

#include <string>

// "qmv/icons_o/16x16/…png" of a batch state; empty for a state without an icon.
std::string qmk_batch_status_icon(const std::string& state);
// The icon of a document state; the question mark for an unknown state.
std::string qmk_document_status_icon(const std::string& state);
// The untranslated tool tip of a document state; empty for an unknown state.
std::string qmk_document_status_tooltip_key(const std::string& state);
