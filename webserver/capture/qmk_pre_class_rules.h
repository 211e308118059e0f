#pragma once
// The pure rules of the batch creation and classification screen: texts by mode, the name
// of a new batch, job keys, the canvas width and the finish states.

#include <string>
#include <utility>

// Title and finish-button texts (translation keys) of mode 0, 1 or 2.
const char* qmk_mode_title(int mode);
const char* qmk_mode_finish_text(int mode);
// The typed name, a blank and the job's automatic name when that is not empty.
std::string qmk_new_batch_name(const std::string& typed, const std::string& automatic);
// The name and the identifier of a job key "name@id" (split at the last "@").
std::pair<std::string, std::string> qmk_job_key_parts(const std::string& job_key);
// The canvas width of the stored text: "0", empty or not a number count as 500.
int qmk_viewer_width(const std::string& stored);
// The batch status that finishing writes before the save in the mode: "created" (processing)
// for creation and pre-classification; post-classification's is the state it leaves, the core
// then moves the batch on.
const char* qmk_finish_batch_status(int mode);
