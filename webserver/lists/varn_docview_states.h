/*
 * Two constant lists of state codes, one for batches and one for documents, defined in the header
 * itself. Being inline variables, they exist once in the program however many sources include the
 * header, so there is no matching source file to keep in step. Nothing changes them after
 * start-up, and readers need no call beforehand.
 */
#pragma once
// The states the document list offers for its state columns, as stored: the search bar's
// drop-downs and the filter dialog's suggestions.

#include <string>
#include <vector>

// These are codes and not display texts, so respelling an entry makes it stop matching the rows
// that carry the stored spelling.
inline const std::vector<std::string> kDocviewBatchStates = {"unknow",
                                                             "increation",
                                                             "created",
                                                             "pre_class",
                                                             "reprocess",
                                                             "reprocess_delay",
                                                             "processed",
                                                             "post_class",
                                                             "configured",
                                                             "corrected",
                                                             "approved",
                                                             "exported",
                                                             "export_error_status",
                                                             "archived",
                                                             "parked",
                                                             "processing_error",
                                                             "ready_to_approval",
                                                             "ready_to_export"};

// "exported" and "processed" occur in the batch list too, so a code alone does not tell which
// column it belongs to.
inline const std::vector<std::string> kDocviewDocumentStates = {
    "manual_index",   "toconfigure", "toreview",    "toreprocess", "toprocess", "user_indexed",
    "system_indexed", "topreclass",  "topostclass", "exported",    "processed"};
