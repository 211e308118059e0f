#pragma once
// The fixture batches of the thumbnails test server, made through the core: a job
// "Facturas" with two fields and, per user, a batch "Lote_<user>" of three documents
// (pages A1 A2 A3, B1 B2, C1 C2) with generated portrait page images; every page carries
// its label in the property "test_label". B has a validation error; C2 is ignored.

#include <string>

class varn_client;

inline constexpr const char* kThumbsFixtureJob = "Facturas";
inline constexpr const char* kThumbsLabel = "test_label";

std::string ThumbsFixtureBatch(const std::string& user_name);
// Creates the job (once) and the batch when they do not exist; false on failure.
bool CreateThumbsFixture(varn_client& client, const std::string& batch_name);
// The saved tree read back through the core: documents as "[A1 A2] [B1]".
std::string DumpThumbsFixture(varn_client& client, const std::string& batch_name);
