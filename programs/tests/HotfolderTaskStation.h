#pragma once
// A station for the input server's hot-folder tasks: task files written through the core's
// task class into the station's task folder, watched folders below the test's folder, and
// what the tasks left there (archives, task logs).

#include "BatchServerStation.h"

#include <common/DateUtils.h>
#include <core/job/Chotfolder_task.h>
#include <tests/support/TestPdfs.h>

#include <set>

class HotfolderTaskStation : public BatchServerStationTest {
 protected:
  void SetUp() override {
    BatchServerStationTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The server's station has no folder settings: its task folder is <data folder>/hotfolders.
    client_->folders().hotfolder_tasks = TaskFolder();
    std::filesystem::create_directories(TaskFolder());
  }

  std::unique_ptr<ChildProgram> StartInput() { return Start(VARN_INPUT_SERVER); }
  std::string TaskFolder() const { return folder_.Path() + "/hotfolders"; }
  std::string Watched(const std::string& relative) const { return folder_.Path() + "/watched/" + relative; }

  // A task of the files module on the watched folder `folder`, naming by the last element of
  // a pending directory or the title of a pending file unless `change` says otherwise.
  void AddTask(const std::string& name, const std::string& folder,
               const std::function<void(Chotfolder_task&)>& change) {
    std::filesystem::create_directories(Watched(folder));
    Chotfolder_task task(*client_);
    task.job_reference = std::string(kJob) + "@" + JobId(kJob);
    task.module_type = 10001;
    task.module_configuration = "folder=" + Watched(folder);
    change(task);
    ASSERT_TRUE(task.Save(name)) << task.last_error();
  }

  // A small JPEG page at `relative` below the watched folders.
  std::string DropFile(const std::string& relative) {
    const std::filesystem::path path = Watched(relative);
    WriteSmallPage(path);
    return path.string();
  }

  // The archived names (without their time prefix) of a watched folder's module archive.
  std::multiset<std::string> Archived(const std::string& folder) {
    std::multiset<std::string> names;
    const std::filesystem::path archive = Watched(folder + "_Imported");
    if (!std::filesystem::is_directory(archive)) return names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(archive))
      if (entry.is_regular_file()) names.insert(entry.path().filename().string().substr(20));
    return names;
  }

  std::string TaskLog(const std::string& task) {
    return ReadWholeFile(TaskFolder() + "/" + task + "_Log/" + FormatLocalTime(std::time(nullptr), "%Y-%m-%d.txt"));
  }

  // A daily range that holds neither now nor the next two hours.
  static std::string FrameWithoutNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const int start = (local.tm_hour + 3) % 24, end = (local.tm_hour + 4) % 24;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:00-%02d:00", start, end);
    return text;
  }
};
