#pragma once
// The document rows of qmv_doc_status and the document state changes of the workspace.

#include <string>

class varn_client;
class varn_item;
class C_Varnex_Batch;

class qmk_doc {
 public:
  // Writes the document's row; a non-empty state becomes its "doc_status" first.
  static int qmvdoc_update(varn_client& client, C_Varnex_Batch* batch, varn_item* document, const std::string& state);
  // How a validation ended: the document is "user_indexed", its values do not pass, or the
  // batch could not be saved (the batch's last error text says why; the document keeps its
  // state).
  enum class Validation { validated, refused, not_saved };
  // Validates every field; when valid (or the job parameter "index_allows_validate_error_docs"
  // is "1") the document becomes "user_indexed": the batch's folder holds the state and the
  // values before the document's row says so, so that a crash afterwards loses nothing.
  static Validation qmvdoc_validate(varn_client& client, C_Varnex_Batch* batch, varn_item* document);
  // As qmvdoc_validate; nonzero when the document became "user_indexed".
  static int qmvdoc_validatedocument(varn_client& client, C_Varnex_Batch* batch, varn_item* document);
  // Sets the document back to "manual_index", saved in the batch's folder before its row.
  static int qmvdoc_tomanualindex(varn_client& client, C_Varnex_Batch* batch, varn_item* document);

  // The state a document waiting for processing ("toreprocess", "toprocess") takes once it
  // has been processed: one of a type still to configure waits for that configuration
  // ("toconfigure") when the job's flow has the stage, else for entry ("manual_index") when
  // the flow has that; any other is "processed". Empty for a document that was not waiting.
  static std::string state_after_processing(varn_client& client, C_Varnex_Batch& batch, const varn_item& document);

  // The row of one document at its position (throws on failure).
  static void write_row(varn_client& client, C_Varnex_Batch& batch, varn_item& document);
};
