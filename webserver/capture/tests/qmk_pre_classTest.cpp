/*
 * Checks the rules behind the batch preparation screens as plain function calls, without a server
 * or a browser session: when a screen may be built, how names and job keys are formed, when a
 * screen counts as idle, and how PDF and separation choices become settings. The larger tests walk
 * a table of named cases. For the PDF options, maps stand in for the stored user and job values,
 * so the order of fallback can be read from the maps. The separation test starts each case from
 * flags that are all set, which shows both what a choice clears and what it leaves alone.
 */
#include "qmk_pre_class.h"

#include <gtest/gtest.h>

namespace {

// One non-empty text out of the three is enough. Each true row fills just one of them, so none can
// be dropped from the condition unnoticed.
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

// No application exists in this test, so BuildView has to return 0, and must do so with a null
// first argument.
TEST(qmk_pre_class, RefusesOutsideASession) {
  qmk_pre_class screen;
  EXPECT_EQ(screen.BuildView(nullptr, 1), 0);
}

}  // namespace

#include "qmk_pre_class_rules.h"
#include "qmk_pre_class_watchdog.h"
#include "varn_upload_utils.h"

#include <core/batch/PdfIntake.h>

namespace {

// The two names are joined by one space. With an empty automatic name the typed one stays as it
// is, without a trailing space.
TEST(qmk_pre_class_rules, NamesANewBatchFromTheTypedAndTheAutomaticName) {
  EXPECT_EQ(qmk_new_batch_name("LOTE 7", "20261227_000003"), "LOTE 7 20261227_000003");
  EXPECT_EQ(qmk_new_batch_name("LOTE 7", ""), "LOTE 7");
}

// Job names may contain an at sign themselves: "a@b@C1" gives "a@b" and "C1". A key without one
// becomes the first part whole and leaves the second empty.
TEST(qmk_pre_class_rules, SplitsAJobKeyAtItsLastAtSign) {
  EXPECT_EQ(qmk_job_key_parts("Facturas@1234"), (std::pair<std::string, std::string>{"Facturas", "1234"}));
  EXPECT_EQ(qmk_job_key_parts("a@b@C1"), (std::pair<std::string, std::string>{"a@b", "C1"}));
  EXPECT_EQ(qmk_job_key_parts("Facturas"), (std::pair<std::string, std::string>{"Facturas", ""}));
}

// The width is stored as text. Zero, empty, non-numeric and negative values all give 500, while a
// positive number such as 640 is used as it is.
TEST(qmk_pre_class_rules, ViewerWidthCountsZeroAndNonsenseAs500) {
  const std::pair<const char*, int> cases[] = {{"0", 500}, {"", 500}, {"abc", 500}, {"-20", 500}, {"640", 640}};
  for (const auto& [stored, width] : cases) EXPECT_EQ(qmk_viewer_width(stored), width) << stored;
}

// EXPECT_STREQ compares the characters of the returned C strings, not their addresses. Modes 0 and
// 1 share the state "created", and the title comes back with its "{1}" and "{2}" still to be
// filled in.
TEST(qmk_pre_class_rules, TextsAndStatesByMode) {
  EXPECT_STREQ(qmk_finish_batch_status(0), "created");
  EXPECT_STREQ(qmk_finish_batch_status(1), "created");
  EXPECT_STREQ(qmk_finish_batch_status(2), "post_class");
  EXPECT_STREQ(qmk_mode_finish_text(0), "Guardar lote");
  EXPECT_STREQ(qmk_mode_title(2), "Pos-clasificando lote '{1}' en trabajo '{2}'");
}

// The first argument is the tick count, the second the heartbeat count; a screen is idle once the
// first is more than 50 ahead. 50 - 0 is not yet enough, 51 - 0 is.
TEST(qmk_pre_class_watchdog, IdleFiftyOneTicksAfterTheLastHeartbeat) {
  EXPECT_FALSE(qmk_pre_class_idle(50, 0));
  EXPECT_TRUE(qmk_pre_class_idle(51, 0));
  // A heartbeat sets the ticks to the new heartbeat count: the count starts again.
  EXPECT_FALSE(qmk_pre_class_idle(60, 10));
  // 61 - 10 = 51, so the limit holds relative to the heartbeat count and not to the total of
  // ticks.
  EXPECT_TRUE(qmk_pre_class_idle(61, 10));
}

// The dialog's values are translated when Settings is called: mode 0 becomes "convert", mode 2
// "auto", and "Black & White" becomes "BW". The page range passes through unchanged, open end
// included.
TEST(varn_upload_utils, PdfChoiceBecomesTheImportSettings) {
  varn_pdf_choice choice;
  choice.mode = 0;
  choice.color = "Black & White";
  choice.resolution = "300";
  choice.pages = "2-";
  const PdfImportSettings settings = choice.Settings("scan.pdf");
  EXPECT_EQ(settings.mode, "convert");
  EXPECT_EQ(settings.intake.color, "BW");
  EXPECT_EQ(settings.intake.resolution, 300);
  EXPECT_EQ(settings.intake.pages, "2-");
  EXPECT_EQ(settings.intake.source_name, "scan.pdf");
  // The same object is changed and asked again, so nothing from the first call may stick. A
  // resolution that is no number falls back to 200.
  choice.mode = 2;
  choice.resolution = "x";
  EXPECT_EQ(choice.Settings("a.pdf").mode, "auto");
  EXPECT_EQ(choice.Settings("a.pdf").intake.resolution, 200);
}

}  // namespace

#include "qmk_dlg_pdf_extract_options.h"

#include <map>

namespace {

// Makes a reader over a map in place of real storage. The map is copied into the closure, so the
// reader may outlive the argument. The fallback applies only to a missing key; a key stored with
// an empty text returns that empty text, a difference the mode cases below depend on.
qmk_param_reader Store(std::map<std::string, std::string> values) {
  return [values](const std::string& key, const std::string& fallback) {
    auto found = values.find(key);
    return found == values.end() ? fallback : found->second;
  };
}

// A missing user value already yields the default, mode 2, and ends the search. Only a user text
// stored as empty leads on to the job's older number, and only if that is empty too does the job's
// forced option decide, where "extract_img" gives 1.
TEST(qmk_dlg_pdf_extract_options, ModeThroughItsThreeLevels) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> user;
    std::map<std::string, std::string> job;
    int mode;
  };
  const Case cases[] = {
      {"nothing stored: the user's default", {}, {}, 2},
      {"the user's convert", {{"/job_force_pdf_import_opts/extract_mode", "cv_to_img"}}, {}, 0},
      {"an empty user text reads the older job number",
       {{"/job_force_pdf_import_opts/extract_mode", ""}},
       {{"ExtractPdfOptions/ExtractImages", "1"}},
       1},
      {"an older number other than 1 and 2 converts",
       {{"/job_force_pdf_import_opts/extract_mode", ""}},
       {{"ExtractPdfOptions/ExtractImages", "0"}},
       0},
      {"both empty: the forced option",
       {{"/job_force_pdf_import_opts/extract_mode", ""}},
       {{"ExtractPdfOptions/ExtractImages", ""}, {"job_force_pdf_import_opts/extract_mode", "extract_img"}},
       1},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.name);
    EXPECT_EQ(qmk_read_pdf_mode(Store(item.user), Store(item.job)), item.mode);
  }
}

TEST(qmk_dlg_pdf_extract_options, ColourFallsBackToTheForcedOption) {
  // Three entries for each level, in the order they are tried: the key, the fallback for a missing
  // key, and an optional second key or nullptr. Only the last level has a non-empty fallback here,
  // so "Color" is the answer when nothing is stored.
  const qmk_pdf_option_keys color = {"/job_force_pdf_import_opts/color", "",      nullptr,
                                     "ExtractPdfOptions/ColorIndex",     "",      nullptr,
                                     "job_force_pdf_import_opts/color",  "Color", nullptr};
  EXPECT_EQ(qmk_read_pdf_option(color, Store({}), Store({{"job_force_pdf_import_opts/color", "Black & White"}})),
            "Black & White");
  EXPECT_EQ(qmk_read_pdf_option(color, Store({}), Store({})), "Color");
  // The user's value wins even though the job has one of its own.
  EXPECT_EQ(qmk_read_pdf_option(color, Store({{"/job_force_pdf_import_opts/color", "Color"}}),
                                Store({{"ExtractPdfOptions/ColorIndex", "Black & White"}})),
            "Color");
  // A second key of a level is read when the first is empty.
  const qmk_pdf_option_keys keep = {"/a", "", "/b", "J", "", nullptr, "F", "0", nullptr};
  // "/a" is missing and yields its empty fallback, so "/b" is read and gives "1"; the levels of
  // "J" and "F" are not reached.
  EXPECT_EQ(qmk_read_pdf_option(keep, Store({{"/b", "1"}}), Store({})), "1");
}

}  // namespace

#include "varn_separation_choices.h"

#include <core/job/JobSeparation.h>

namespace {

using Params = std::vector<std::pair<std::string, std::string>>;

// Each choice: what it stores for the user, the job's flags afterwards and the activity text.
TEST(varn_separation_choices, EachChoiceStoresItsValuesAndSetsTheJobsFlags) {
  struct Case {
    const char* name;
    varn_split_choice choice;
    // Matters to the page count and each-file choices; the other rows leave it empty.
    const char* value;
    Params params;
    // The job's state after the call. Since 7 is the page count set beforehand, a 7 here means
    // that the choice left it alone; "12" gives 12 and "doce" gives 0.
    int manual, every_n_pages, num_pages, patch_code, each_file;
    const char* description;
  };
  const Case cases[] = {
      {"manual",
       varn_split_choice::manual,
       "",
       {{"Manual_active", "1"}, {"NumPages_active", "0"}, {"PatchCode_active_Type1", "0"}},
       1,
       0,
       7,
       0,
       1,
       "batch manual split set"},
      {"every n pages",
       varn_split_choice::every_n_pages,
       "",
       {{"Manual_active", "0"}, {"NumPages_active", "1"}, {"PatchCode_active_Type1", "0"}},
       0,
       1,
       7,
       0,
       1,
       "batch num pages split set"},
      {"a page count",
       varn_split_choice::page_count,
       "12",
       {{"Manual_active", "0"}, {"NumPages_active", "1"}, {"PatchCode_active_Type1", "0"}, {"NumPages_pages", "12"}},
       0,
       1,
       12,
       0,
       1,
       "batch num pages split set"},
      {"a page count that is no number is stored as typed and turns the count off",
       varn_split_choice::page_count,
       "doce",
       {{"Manual_active", "0"}, {"NumPages_active", "1"}, {"PatchCode_active_Type1", "0"}, {"NumPages_pages", "doce"}},
       0,
       1,
       0,
       0,
       1,
       "batch num pages split set"},
      {"patch code",
       varn_split_choice::patch_code,
       "",
       {{"Manual_active", "0"}, {"NumPages_active", "0"}, {"PatchCode_active_Type1", "1"}},
       0,
       0,
       7,
       1,
       1,
       "split_batch_pages_PatchCode_TypeI split set"},
      {"each file off leaves the modes alone",
       varn_split_choice::each_file,
       "0",
       {{"each_file_active", "0"}},
       1,
       1,
       7,
       1,
       0,
       "split_batch_pages_each_file_active split set"},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.name);
    JobSeparation separation;
    // Starting from set flags makes a clearing visible: a mode must turn the other modes off, not
    // merely turn itself on.
    separation.manual = separation.every_n_pages = separation.patch_code_1 = separation.each_file = 1;
    separation.num_pages = 7;
    separation.blank_page = separation.barcode = separation.patch_code_2 = 1;
    // Changes the separation in place and returns what to store for the user together with the
    // activity text.
    const varn_split_change change = varn_apply_split_choice(separation, item.choice, item.value);
    // Compares two vectors, so the order of the stored pairs counts as well as their content.
    EXPECT_EQ(change.params, item.params);
    EXPECT_EQ(change.description, item.description);
    EXPECT_EQ(separation.manual, item.manual);
    EXPECT_EQ(separation.every_n_pages, item.every_n_pages);
    EXPECT_EQ(separation.num_pages, item.num_pages);
    EXPECT_EQ(separation.patch_code_1, item.patch_code);
    EXPECT_EQ(separation.each_file, item.each_file);
    // The three flags were set to 1, so their sum is 3 if all were kept and 0 if all were cleared.
    // Switching each_file is no change of mode and has to keep them.
    const int further_kept = item.choice == varn_split_choice::each_file ? 3 : 0;
    EXPECT_EQ(separation.blank_page + separation.barcode + separation.patch_code_2, further_kept)
        << "a mode clears the three further ways";
  }
}

}  // namespace
