#pragma once
// A hot-folder task: a file "<name>.hotfolder.xml" in the station's task folder that binds an
// input module and its configuration to a job, with the batch naming, the minimum number of
// files, the security delay and the daily time frames. The input server runs the tasks and
// writes back the pause flag and the last message.

#include <ctime>
#include <string>

class varn_client;

class Chotfolder_task {
 public:
  static constexpr const char* kFileSuffix = ".hotfolder.xml";

  explicit Chotfolder_task(varn_client& client);

  // The task folder: the station's setting with its path variables expanded.
  static std::string TaskFolder(varn_client& client);
  // Reads "<task folder>/<name>.hotfolder.xml"; nonzero when it was there and well formed.
  // A name holding a path separator or ".." names no task.
  int Load(const std::string& name);
  // Writes the task under `name` (crash-safe); nonzero on success.
  int Save(const std::string& name);
  const std::string& last_error() const { return error_; }

  // The fields of the file (element and attribute names are the class's own).
  std::string name;           // the file name without ".hotfolder.xml"
  std::string job_reference;  // "<job name>@<job id>"
  int module_type = 10001;
  std::string module_configuration;
  bool enabled = true;
  bool paused = false;
  int mode = 1;              // 1 core-named batch, 2 directory mode, 3 file mode, else fixed name
  int directory_naming = 0;  // mode 2: 0 last element of the directory, 1 core-named, else the script
  int file_naming = 0;       // mode 3: 0 file title, 1 core-named, else the script
  std::string batch_name;    // the fixed name of the other modes
  int minimum_files = 1;
  int security_delay = 0;  // seconds
  bool mail_on_error = false;
  int pause_on_error = 0;  // 1: an import error pauses the task
  std::string directory_naming_script;
  std::string file_naming_script;
  std::string last_message;
  std::time_t last_run = 0;
  std::string time_frames;  // "HH:MM-HH:MM;…", empty: always

  // The job's name: the reference before "@".
  std::string JobName() const;

 private:
  std::string PathOf(const std::string& task_name) const;

  varn_client& client_;
  std::string error_;
};
