/*
 * Splits a key at its backslashes into job and batch and joins the two again. If either part is
 * missing both are dropped, so "J1\" gives an empty job too.
 */
#include "qmk_open_batch.h"

#include <gtest/gtest.h>

namespace {

TEST(qmk_open_batch, KeysSplitAndJoinedBack) {
  const struct {
    const char* key;
    const char* job;
    const char* batch;
    const char* joined;
  } cases[] = {
      {"Facturas\\LOTE 1", "Facturas", "LOTE 1", "Facturas\\LOTE 1"},
      // An action link's third part (a document type) is not part of the batch.
      {"J1\\B7\\TIPO", "J1", "B7", "J1\\B7"},
      {"J1", "", "", ""},
      {"J1\\", "", "", ""},
      {"\\B7", "", "", ""},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const qmk_open_batch batch = qmk_open_batch::FromKey(c.key);
    EXPECT_EQ(batch.job(), c.job);
    EXPECT_EQ(batch.batch(), c.batch);
    EXPECT_EQ(batch.key(), c.joined);
    EXPECT_EQ(batch.empty(), std::string(c.joined).empty());
    // A key holds no configuration path, so FromKey leaves it empty.
    EXPECT_EQ(batch.config_path(), "");
  }
}

}  // namespace
