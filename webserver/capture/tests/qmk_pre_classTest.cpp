#include "qmk_pre_class.h"

#include <gtest/gtest.h>

namespace {

TEST(qmk_pre_class, BuildsOnlyForABatchRequestOrAnOpenBatch) {
  struct Case {
    const char* name;
    const char* job_text;
    const char* batch_name;
    const char* config_path;
    bool holds;
  };
  const Case cases[] = {
      {"nothing in the session", "", "", "", false},
      {"the dashboard's second text", "Facturas", "", "", true},
      {"a typed batch name", "", "Lote 7", "", true},
      {"an open batch", "", "", "/data/batches/J1/B7/batch_config.xml", true},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    EXPECT_EQ(qmk_pre_class::HoldsBatchRequest(item.job_text, item.batch_name, item.config_path), item.holds);
  }
}

TEST(qmk_pre_class, RefusesOutsideASession) {
  qmk_pre_class screen;
  EXPECT_EQ(screen.BuildView(nullptr, 1), 0);
}

}  // namespace
