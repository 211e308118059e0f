#pragma once
// A station for the batch servers at work: each test writes a station (its jobs, batches and
// database on SQLite or on the PostgreSQL of the test run) through the core, starts the
// server programs on it in console mode on free ports and reads back what they did: states,
// files, activities and progress rows.

#include "../../core/tests/BatchTestSupport.h"
#include "ChildProcess.h"

#include <core/batch/qmk_batch.h>
#include <core/db/DbTime.h>
#include <core/db/qmk_recordset.h>
#include <core/files/AtomicFile.h>
#include <core/job/qmk_job.h>
#include <core/users/qmv_user.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <thread>

// A file that a writer keeps appending to, every 200 ms, until the object goes.
class GrowingFile {
 public:
  explicit GrowingFile(const std::string& path)
      : writer_([this, path] {
          std::ofstream out(path, std::ios::app);
          while (writing_) {
            out << "more" << std::flush;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
          }
        }) {}
  ~GrowingFile() {
    writing_ = false;
    writer_.join();
  }

 private:
  std::atomic<bool> writing_{true};
  std::thread writer_;
};

// A small JPEG (or TIFF, by its name) page that shows its own file name; its folder is made.
inline void WriteSmallPage(const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
  cv::Mat image(200, 300, CV_8UC3, cv::Scalar(255, 255, 255));
  cv::putText(image, path.filename().string(), cv::Point(10, 100), cv::FONT_HERSHEY_SIMPLEX, 0.8, cv::Scalar(0, 0, 0),
              2);
  EXPECT_TRUE(cv::imwrite(path.string(), image)) << path;
}

class BatchServerStationTest : public BatchTest {
 protected:
  void SetUp() override {
    BatchTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::ofstream(folder_.Path() + "/varn_station.xml")
        << "<?xml version=\"1.0\"?>\n<station><database engine=\"sqlite\" path=\"varn.db\"/><ocr "
           "active_cores=\"2\"/></station>\n";
    page_ = MakeLinesPage();
    SetJob(kJob, [](C_Varnex_Job& job) { job.processing_steps = "OCR;FIELDREAD"; });
  }

  // A server of the build on this station, on a free port, one turn of its loop 1 ms.
  std::unique_ptr<ChildProgram> Start(const char* program, std::vector<std::string> args = {"-runasexe", "-port:0"}) {
    const DbSettings& db = database_->settings();
    const std::string connection = db.engine == DbEngine::SQLite ? db.sqlite_path : db.postgres_connection;
    const std::string name = std::filesystem::path(program).filename().string();
    auto child = std::make_unique<ChildProgram>(
        program, args,
        std::vector<std::string>{"VARN_DATA_DIR=" + folder_.Path(), "VARN_LOG_DIR=" + folder_.Path() + "/log",
                                 "VARN_MACHINE_SETTINGS=" + folder_.Path() + "/machine.ini",
                                 "VARN_USER_SETTINGS=" + folder_.Path() + "/user.ini", "VARN_DB=" + connection,
                                 "VARN_BATCH_TURN_MS=1", extra_env_.empty() ? "" : extra_env_[0],
                                 extra_env_.size() < 2 ? "" : extra_env_[1]},
        folder_.Path() + "/output-" + name + "-" + std::to_string(++runs_) + ".txt");
    return child;
  }

  // A white page at 150 dpi with a few lines of text.
  std::string MakeLinesPage() {
    cv::Mat image(600, 1240, CV_8UC3, cv::Scalar(255, 255, 255));
    const char* lines[] = {"Factura numero 2026-0417", "Proveedor: Papeleria Central", "Importe total 1.234,50 EUR"};
    for (int i = 0; i < 3; ++i)
      cv::putText(image, lines[i], cv::Point(60, 120 + 110 * i), cv::FONT_HERSHEY_SIMPLEX, 1.6, cv::Scalar(0, 0, 0), 3,
                  cv::LINE_AA);
    std::filesystem::create_directories(folder_ / "input");
    const std::string path = (folder_ / "input" / "lines.png").string();
    EXPECT_TRUE(cv::imwrite(path, image));
    return path;
  }

  void SetJob(const std::string& name, const std::function<void(C_Varnex_Job&)>& change) {
    C_Varnex_Job job(*client_, 0);
    if (!job.Load(name, "", 0, 0)) {
      job.basedir = name;
      job.Name = name;
      job.flow_stages = {"input", "process", "index", "export"};
    }
    change(job);
    ASSERT_TRUE(job.Save(0));
  }
  std::string JobId(const std::string& name) { return qmk_job::resolve_job_id(*client_, name); }
  void SetJobParam(const std::string& job, const std::string& key, const std::string& value) {
    ASSERT_TRUE(qmk_job::set_param(*client_, JobId(job), key, value));
  }

  // A batch of `documents` documents of `pages` pages in `doc_status`, its row in `status`.
  std::string MakeBatch(const std::string& job, const std::string& name, int documents, int pages,
                        const std::string& status, const std::string& doc_status = "toprocess",
                        const std::function<void(C_Varnex_Batch&, varn_item*, int)>& each = {}) {
    C_Varnex_Batch batch(*client_, 0, nullptr);
    EXPECT_TRUE(batch.Load(job, name, 0, 0, "increation")) << batch.GetLastErrorText();
    for (int d = 0; d < documents; ++d) {
      varn_item* document = batch.StartNewDoc();
      document->set_FieldValue("doc_status", doc_status, 0);
      for (int p = 0; p < pages; ++p) EXPECT_EQ(batch.AddElementToJob(0, page_, ""), 1);
      if (each) each(batch, document, d);
    }
    EXPECT_TRUE(batch.Save(""));
    EXPECT_TRUE(batch.db_sync_batch());
    EXPECT_TRUE(
        qmk_batch::set_status(*client_, JobId(job), batch.GetGuid(), name, status, qmv_user::kSystemUserId, ""));
    return batch.GetGuid();
  }

  std::string State(const std::string& id) {
    std::string status;
    qmk_batch::get_status(*client_, id, status);
    return status;
  }
  // Polls until the condition holds; false after two minutes.
  bool WaitFor(const std::function<bool()>& condition) {
    for (int i = 0; i < 1200; ++i) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  bool WaitForState(const std::string& id, const std::string& state) {
    return WaitFor([&] { return State(id) == state; });
  }
  // A server checks its batch in after its last status: waited for before it is stopped.
  bool WaitForCheckIns() {
    return WaitFor([&] { return Count("SELECT COUNT(*) AS n FROM qmv_batch_locks", {}) == 0; });
  }
  // Waits for `passes` more ends of a pass on the console of `server`.
  bool WaitForPasses(ChildProgram& server, int passes) {
    auto count = [&] {
      const std::string out = server.Output();
      int seen = 0;
      for (size_t at = out.find("Sleeping Service"); at != std::string::npos; at = out.find("Sleeping Service", at + 1))
        ++seen;
      return seen;
    };
    const int target = count() + passes;
    return WaitFor([&] { return count() >= target; });
  }
  int Count(const std::string& sql, const std::vector<std::string>& texts) {
    qmk_recordset rs(*client_);
    for (size_t i = 0; i < texts.size(); ++i) rs.add_param("p" + std::to_string(i), texts[i]);
    EXPECT_TRUE(rs.do_select(sql)) << rs.last_error();
    return rs.is_eof() ? -1 : std::atoi(rs.get_val_string("n").c_str());
  }
  int Activities(const std::string& activity, const std::string& object_id) {
    return Count("SELECT COUNT(*) AS n FROM qmv_user_activity WHERE activity = :p0 AND to_obj_id = :p1",
                 {activity, object_id});
  }
  std::map<std::string, int> DocStates(const std::string& batch_id) {
    qmk_recordset rs(*client_);
    rs.add_param("id", batch_id);
    EXPECT_TRUE(rs.do_select("SELECT doc_status FROM qmv_doc_status WHERE id_batch = :id"));
    std::map<std::string, int> states;
    for (; !rs.is_eof(); rs.move_next()) ++states[rs.get_val_string("doc_status")];
    return states;
  }
  C_Varnex_Batch* Open(C_Varnex_Batch& batch, const std::string& job, const std::string& name) {
    EXPECT_TRUE(batch.Load(job, name, 1, 0, "")) << batch.GetLastErrorText();
    return &batch;
  }
  void AgeBatch(const std::string& id, std::chrono::system_clock::duration age) {
    qmk_recordset rs(*client_);
    rs.add_param("when", ToLocalTm(std::chrono::system_clock::now() - age));
    rs.add_param_id("id", id);
    rs.execute_or_throw("UPDATE qmv_batches_status SET last_changes = :when WHERE id_batch = :id");
  }
  std::vector<std::filesystem::path> Files(const std::filesystem::path& folder, const std::string& suffix) {
    std::vector<std::filesystem::path> found;
    if (!std::filesystem::is_directory(folder)) return found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.path().string().ends_with(suffix)) found.push_back(entry.path());
    return found;
  }

  // Puts a folder where the batch's next tree file goes, so that its next save fails.
  void BlockNextSave(const std::string& job, const std::string& name) {
    const std::filesystem::path folder = folder_ / "batches" / job / name;
    std::smatch match;
    const std::string header = ReadWholeFile(folder / "batch_config.xml");
    ASSERT_TRUE(std::regex_search(header, match, std::regex("generation=\"([0-9]+)\"")));
    char tree[32];
    std::snprintf(tree, sizeof tree, "tree.%06d.xml", std::stoi(match[1].str()) + 1);
    std::filesystem::create_directories(folder / tree);
  }

  struct BatchRow {
    std::string id, status, owner, entity;
  };
  std::map<std::string, BatchRow> Batches() {
    qmk_recordset rs(*client_);
    EXPECT_TRUE(rs.do_select("SELECT id_batch, batch_name, status, id_owner, entity_id FROM qmv_batches_status"));
    std::map<std::string, BatchRow> rows;
    for (; !rs.is_eof(); rs.move_next())
      rows[rs.get_val_string("batch_name")] = {rs.get_val_string("id_batch"), rs.get_val_string("status"),
                                               rs.get_val_string("id_owner"), rs.get_val_string("entity_id")};
    return rows;
  }
  // The source files of the batch's documents, as the batch holds them, and its origin.
  std::vector<std::string> Sources(const std::string& batch_name, int* origin = nullptr) {
    C_Varnex_Batch batch(*client_, 0, nullptr);
    std::vector<std::string> sources;
    if (!batch.Load(kJob, batch_name, 1, 0, "")) return sources;
    for (int i = 0; i < batch.GetFS().get_item_count(); ++i)
      sources.push_back(std::filesystem::path(batch.GetFS().get_item(i)->get_FieldValue("SrcFile")).filename());
    if (origin) *origin = batch.GetOrigin();
    return sources;
  }
  int Occurrences(const std::string& text, const std::string& part) {
    int seen = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++seen;
    return seen;
  }

  std::string page_;
  int runs_ = 0;
  // Up to two more "NAME=value" entries for the servers' environment.
  std::vector<std::string> extra_env_;
};
