// The Zaredor-Udu store and the value lists: reading the tags of 10 fields (2,000 tags in 10
// tables, as the side panel's rebuild reads them) through the pattern manager beside the
// bare query, and a filtered read of a 50,000-value list through varn_lists (file read and
// filter, then the filter alone on the loaded list) beside reading and filtering the file
// with the standard library alone. Medians of 20 runs.

#include "BenchStation.h"
#include "BenchTiming.h"

#include <core/client/_varn_core_init.h>
#include <core/client/varn_patterns_man.h>
#include <core/db/DbConnection.h>
#include <core/job/varn_lists.h>

#include <soci/soci.h>

#include <common/TextUtils.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// Times the tag store and the value lists against plain equivalents, on a station opened in a
// folder under the system's temporary directory. The tags are stored first, then read table by
// table through the manager and through SOCI. After that one list file is written into the job's
// configuration folder and read by varn_lists and by the standard library. Data has to be in place
// before its timing starts, so the setup stays outside the timed lambdas.
constexpr int kTables = 10;
constexpr int kTagsPerTable = 200;
constexpr int kListValues = 50000;

// Tags split by i % 3: in each table 67 carry T1 (0, 3 ... 198), 67 carry K1 (1, 4 ... 199) and 66
// carry neither. Both timed reads ask for K1, so changing the split changes what they measure.
void MakeTags(varn_patterns_man& patterns) {
  for (int t = 0; t < kTables; ++t) {
    const std::string table = "TABLE_" + std::to_string(t);
    patterns.add_pattern_list(table);
    for (int i = 0; i < kTagsPerTable; ++i)
      patterns.add_pattern(-1, 0, table, "Etiqueta " + std::to_string(i), "", "%NEARESTCODE%", "fuz:1", "1", "", "",
                           i % 3 == 0 ? "T1" : "", "", "", i % 3 == 1 ? "K1" : "", "", "", "", "", "", "", "", 0, 0, 0,
                           0, 0.0, 0.0, 0);
  }
}

}  // namespace

int main() {
  _varn_core_init::initvarncore();
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "varn_itag_bench";
  // Clears what an interrupted run may have left, so the station starts from an empty place.
  std::filesystem::remove_all(folder);
  varn_client client;
  if (!OpenBenchStation(client, folder)) return 1;
  C_Varnex_Job job(client, 0);
  job.Load("Bench");
  varn_patterns_man& patterns = client.patterns_man();
  MakeTags(patterns);

  const double manager = MedianMs(20, [&] {
    for (int t = 0; t < kTables; ++t) {
      varn_patterns_list list;
      patterns.fill_pattern_list("TABLE_" + std::to_string(t), list, "", "K1", "", "", 0, "", "", "", "", "");
    }
  });
  const double bare = MedianMs(20, [&] {
    // Leased inside the timed lambda, once per run, so the figure covers one lease and ten
    // statements.
    DbLease db = client.db();
    for (int t = 0; t < kTables; ++t) {
      const std::string table = "TABLE_" + std::to_string(t);
      soci::rowset<soci::row> rows =
          (db.sql().prepare << "SELECT p.ID, p.PATTGUID, p.SEARCH_PATTERN, p.VALUE, p.OPTIONS, p.ACTIVE FROM "
                               "varnsys_patterns p JOIN varnsys_pattern_lists l ON l.ID = p.ID_PATT_LIST WHERE "
                               "l.NAME = :n AND p.MKVALUE = 'K1' ORDER BY p.ID",
           soci::use(table, "n"));
      // SOCI fetches rows as the rowset is walked, so the empty loop is what makes the query
      // deliver them all.
      for (const soci::row& row : rows) (void)row;
    }
  });
  std::printf("tags of %d fields (%d tags): pattern manager %.2f ms, bare query %.2f ms\n", kTables,
              kTables * kTagsPerTable, manager, bare);

  std::filesystem::create_directories(job.GetJobConfigDir() + "/lists");
  const std::string file = job.GetJobConfigDir() + "/lists/Big.txt";
  {
    // The inner block closes the stream, which flushes the file before the first read.
    std::ofstream out(file);
    for (int i = 0; i < kListValues; ++i) out << "Valor " << i << "|A" << i << "\n";
  }
  std::string shown;
  int more = 0;
  const double lists = MedianMs(20, [&] {
    // A new object each run has no list loaded, so the file read is part of the figure.
    varn_lists fresh(&client);
    fresh.get_list_values(&job, "Big", "or 4999", 15, shown, more, 1);
  });
  varn_lists loaded(&client);
  loaded.load_from_file("Big", &job, nullptr);
  const double filter_only = MedianMs(20, [&] { loaded.get_list_values(&job, "Big", "or 4999", 15, shown, more, 1); });
  const double plain = MedianMs(20, [&] {
    std::ifstream in(file);
    std::string line;
    int found = 0;
    // Matches 11 lines: "Valor 4999" and "Valor 49990" to "Valor 49999".
    while (std::getline(in, line))
      if (ToLowerAscii(line).find("or 4999") != std::string::npos) ++found;
  });
  std::printf(
      "a filtered read of a %d-value list: varn_lists %.2f ms (loaded already: %.2f ms), reading and "
      "filtering the file alone %.2f ms\n",
      kListValues, lists, filter_only, plain);
  std::filesystem::remove_all(folder);
  return 0;
}
