#pragma once
// The document list's part of lists_bench.

class varn_client;

// Fills the client's prepared database with one job of 100,000 documents and prints the
// document list's timings and memory.
void RunDocumentList(const char* engine, varn_client& client, bool postgres);
