// The CSV download of the document list over the bench's 100,000 documents: the file streamed
// piece by piece on a connection of its own as the download resource does (time, bytes, the
// rise of the process's resident memory while it streams), beside the same statement read
// through a recordset alone (what the file's writing adds) and the same file gathered whole in
// memory (what streaming saves).

#include "lists_csv.h"

#include <webserver/lists/varn_docview_csv.h>
#include <webserver/lists/varn_docview_query.h>

#include <common/CodePageText.h>
#include <core/client/varn_client.h>
#include <core/db/DbConnection.h>
#include <core/db/qmk_recordset.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

// A figure of /proc/self/status in kB ("VmRSS", "VmHWM").
long StatusKb(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
  return 0;
}

// Gives freed memory back to the system and starts the peak of resident memory again from what
// is resident now, so that the peak tells what the next phase adds.
void ResetPeak() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

double Ms(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

void RunDocumentCsv(const char* engine, varn_client& client, const varn_docview_definition& definition,
                    const varn_docview_query_input& input) {
  const DbSettings settings = client.db().settings();

  ResetPeak();
  long base = StatusKb("VmRSS");
  std::size_t heap_base = HeapInUse(), heap_peak = 0;
  auto start = std::chrono::steady_clock::now();
  varn_docview_csv_source source(settings, definition, input, "", kDefaultCodePage);
  std::string chunk;
  size_t bytes = 0, lines = 0;
  while (source(chunk)) {
    bytes += chunk.size();
    for (char c : chunk) lines += c == '\n';
    heap_peak = std::max(heap_peak, HeapInUse() - std::min(heap_base, HeapInUse()));
  }
  const double streamed = Ms(start);
  const long streamed_rise = StatusKb("VmHWM") - base;

  start = std::chrono::steady_clock::now();
  size_t rows = 0;
  {
    DbConnection connection(settings);
    const varn_docview_statement statement = varn_docview_select(definition, input);
    qmk_recordset rs(connection);
    varn_docview_bind(rs, statement.values);
    if (rs.do_select(statement.sql))
      for (; !rs.is_eof(); rs.move_next(), ++rows)
        for (size_t k = 0; k < definition.orderview_fields.size(); ++k) (void)rs.get_value("c" + std::to_string(k));
  }
  const double bare = Ms(start);

  ResetPeak();
  base = StatusKb("VmRSS");
  heap_base = HeapInUse();
  start = std::chrono::steady_clock::now();
  std::string whole;
  {
    varn_docview_csv_source gathered(settings, definition, input, "", kDefaultCodePage);
    while (gathered(chunk)) whole += chunk;
  }
  const double held = Ms(start);
  const long held_rise = StatusKb("VmHWM") - base;
  const std::size_t held_heap = HeapInUse() - std::min(heap_base, HeapInUse());

  std::printf("%-11s %-44s %9.3f ms  %zu bytes, %zu lines, resident memory +%ld kB, heap +%zu kB at most\n", engine,
              "CSV file of every row, streamed", streamed, bytes, lines, streamed_rise, heap_peak / 1024);
  std::printf("%-11s %-44s %9.3f ms  %zu rows (the statement alone)\n", engine, "  the same rows read bare", bare,
              rows);
  std::printf("%-11s %-44s %9.3f ms  %zu bytes, resident memory +%ld kB, heap +%zu kB (the file held whole)\n", engine,
              "  the same file gathered in memory", held, whole.size(), held_rise, held_heap / 1024);
}
