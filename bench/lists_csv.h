#pragma once
// The document list's CSV download in lists_bench.

struct varn_docview_definition;
struct varn_docview_query_input;
class varn_client;

// Streams the CSV file of every row of the view and prints its time, its bytes and how far the
// process's resident memory rose, beside the same statement read alone and the file held
// whole in memory.
void RunDocumentCsv(const char* engine, varn_client& client, const varn_docview_definition& definition,
                    const varn_docview_query_input& input);
