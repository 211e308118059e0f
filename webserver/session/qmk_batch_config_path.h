#pragma once
// The path of a batch's "batch_config.xml" from its key "job\batch".

#include <string>

class qmk_app;

// Empty for a key without a batch part or of a job that cannot be loaded.
std::string qmk_batch_config_path(const std::string& key, qmk_app& app);
