// Test data for the browser tests of the document types, spreadsheet types and master keys
// pages, written through the core (VARN_DATA_DIR, VARN_MACHINE_SETTINGS as varn_qmv finds them):
//   varn_doctypes_testdata types JOB COUNT    a job with COUNT types "Tipo 001" … (created a
//     minute apart, the last newest), states in turn configured, toconfigure, toreview and the
//     legacy "0", uses 1, 2, 3, …; every third type held by "eva" and every fifth by "luis"
//     (checked out when its number is even, else checked in), the others no user's; the type
//     "Tipo 007" named `Tipo "siete"`, "Tipo 011" named "Tipo 100% útil" and the definition
//     file of "Tipo 004" gone; prints "JOB@id"
//   varn_doctypes_testdata keys JOB           a job with the master keys K1 (1 type), K2 (2),
//     K3 (3), K10 (10), Mayus-ABC (1) and Borrar1, Borrar2, Borrar3 (1 each); Zaredor-Udu
//     events of K3 ("VARNPAT_Facturas" with an active pattern of entity "ENT1",
//     "varnpat_otra"); the spreadsheet headers of K1's and K3's types (see HeaderSpecs);
//     prints "JOB@id"
//   varn_doctypes_testdata entity ID NAME     an entity

#include <core/client/_varn_core_init.h>
#include <core/client/varn_client.h>
#include <core/client/varn_patterns_man.h>
#include <core/db/DbTime.h>
#include <core/db/qmk_recordset.h>
#include <core/db/varn_ids.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/users/qmv_user.h>

#include <common/GuidString.h>

#include <TestClient.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>

namespace {

int Fail(const std::string& text) {
  std::cerr << "varn_doctypes_testdata: " << text << std::endl;
  return 1;
}

bool Run(varn_client& client, const std::string& sql, const std::vector<std::pair<std::string, std::string>>& texts,
         const std::vector<std::pair<std::string, std::tm>>& dates = {}) {
  qmk_recordset rs(client);
  for (const auto& [name, value] : texts) rs.add_param(name, value);
  for (const auto& [name, value] : dates) rs.add_param(name, value);
  if (rs.do_execute(sql) >= 0) return true;
  std::cerr << rs.last_error() << std::endl;
  return false;
}

std::tm MinutesAgo(int minutes) { return ToLocalTm(std::chrono::system_clock::now() - std::chrono::minutes(minutes)); }

std::string UserId(varn_client& client, const std::string& name) {
  qmv_user user(client);
  if (!user.load_user("", name, ""))
    user.create_user(name, name + "@example.test", name, "Clave-" + name + "-1", "editor", 1);
  return user.load_user("", name, "") ? user.id() : "";
}

std::string NewType(varn_client& client, C_Varnex_Job& job, const std::string& name) {
  C_Varnex_Shared_Type type(client);
  type.name = name;
  return type.Save(job) ? varn_canonical_id(type.GetGuid()) : "";
}

bool NewJob(varn_client& client, C_Varnex_Job& job, const std::string& name) {
  job.basedir = name;
  job.Name = name;
  return job.Save(0) != 0;
}

const char* StateOf(int number) {
  static const char* kStates[] = {"configured", "toconfigure", "toreview", "0"};
  return kStates[number % 4];
}

int CreateTypesJob(varn_client& client, const std::string& name, int count) {
  C_Varnex_Job job(client, 0);
  if (!NewJob(client, job, name)) return Fail("cannot save the job");
  const std::string eva = UserId(client, "eva"), luis = UserId(client, "luis");
  if (eva.empty() || luis.empty()) return Fail("cannot make the users");
  for (int number = 1; number <= count; ++number) {
    char type_name[32];
    std::snprintf(type_name, sizeof type_name, "Tipo %03d", number);
    std::string shown = type_name;
    if (number == 7) shown = "Tipo \"siete\"";
    if (number == 11) shown = "Tipo 100% útil";
    const std::string id = NewType(client, job, shown);
    if (id.empty()) return Fail("cannot save a type");
    const std::string editor = number % 3 == 0 ? eva : number % 5 == 0 ? luis : "";
    std::vector<std::pair<std::string, std::string>> texts = {
        {"id", id}, {"status", StateOf(number)}, {"uses", std::to_string(number)}, {"lock", number % 2 ? "0" : "1"}};
    std::string sql = "UPDATE qmv_jobtypes SET status = :status, uses = :uses, created = :created, updated = :created";
    if (!editor.empty()) {
      sql += ", id_edituser = :editor, editstatus = :lock";
      texts.emplace_back("editor", editor);
    } else {
      texts.pop_back();
    }
    if (!Run(client, sql + " WHERE id_type = :id", texts, {{"created", MinutesAgo(count - number + 1)}}))
      return Fail("cannot set a type's row");
    if (number == 4) std::filesystem::remove(job.GetDocTypesDir() + "/" + id + ".xml");
  }
  std::cout << job.Name << "@" << job.GetGuid() << std::endl;
  return 0;
}

struct HeaderSpec {
  const char* key;       // the master key of its type
  const char* text;      // header_text
  int created_days_ago;  // the type's dates, days before today at 12:00 (-1: last month's last day)
  int updated_hour;      // the hour of `updated` on that day
};
// K1's type and K3's three types: a header with a quote and an accent; the dates put them in
// different periods.
constexpr HeaderSpec kHeaderSpecs[] = {{"K1", "Fecha,\"Importe\",Descripción del café", 0, 9},
                                       {"K3", "Código;Total", 1, 12},
                                       {"K3", "Mes pasado 10h", -1, 10},
                                       {"K3", "Mes pasado 0h", -1, 0}};

std::tm HeaderDate(int days_ago, int hour) {
  std::tm day = NowLocalTm();
  if (days_ago < 0) {
    day.tm_mday = 0;  // the last day of the previous month
  } else {
    day.tm_mday -= days_ago;
  }
  day.tm_hour = hour;
  day.tm_min = day.tm_sec = 0;
  day.tm_isdst = -1;
  std::mktime(&day);
  return day;
}

bool AddHeaders(varn_client& client, C_Varnex_Job& job) {
  std::map<std::string, int> used;
  int position = 0;
  for (const HeaderSpec& spec : kHeaderSpecs) {
    auto& types = job.masterkeys[spec.key];
    auto type = std::next(types.begin(), used[spec.key]++);
    const std::string header_id = NewGuidString();
    const std::tm date = HeaderDate(spec.created_days_ago, spec.updated_hour);
    if (!Run(client,
             "INSERT INTO varnsys_xls_headers (id, idtype, header_text, header_pos) VALUES (:id, :type, :text, :pos)",
             {{"id", header_id}, {"type", type->first}, {"text", spec.text}, {"pos", std::to_string(position++)}}) ||
        !Run(client, "UPDATE qmv_jobtypes SET created = :date, updated = :date WHERE id_type = :type",
             {{"type", type->first}}, {{"date", date}}))
      return false;
    if (position == 1) {
      qmv_user::log_user_activity(client, UserId(client, "eva"), "XlsHeaderMapped", "primera", 1, header_id,
                                  "xls_header", 1.5);
      qmv_user::log_user_activity(client, UserId(client, "eva"), "XlsHeaderChecked", "segunda", 7, header_id,
                                  "xls_header", 0);
    }
  }
  return true;
}

bool AddEvents(varn_client& client) {
  const std::string pattern = NewGuidString(), other = NewGuidString();
  if (!Run(client, "INSERT INTO varnsys_pattern_lists (NAME) VALUES ('Facturas')", {}) ||
      !Run(client,
           "INSERT INTO varnsys_patterns (PATTGUID, ID_PATT_LIST, SEARCH_PATTERN, VALUE, ENTITY, ACTIVE, CREATED) "
           "SELECT :guid, ID, 'Total', '%NEARESTCODE%', 'ENT1', '1', :now FROM varnsys_pattern_lists "
           "WHERE NAME = 'Facturas'",
           {{"guid", pattern}}, {{"now", NowLocalTm()}}))
    return false;
  struct EventSpec {
    const char* table;
    const std::string& guid;
    const char* tag;
    const char* result;
    int minutes_ago;
  } events[] = {{"VARNPAT_Facturas", pattern, "1", "120.5", 20}, {"varnpat_otra", other, "2", "99", 10}};
  for (const EventSpec& spec : events)
    if (!Run(client,
             "INSERT INTO varnsys_event_track (SVKEY, EVENTID, RECDATE, EVENT_T1, EVENT_GUID1, EVENT_R1, EVENT_R2) "
             "VALUES ('K3', 'mkv_set_itag', :date, :table, :guid, CAST(:tag AS DOUBLE PRECISION), "
             "CAST(:result AS DOUBLE PRECISION))",
             {{"table", spec.table}, {"guid", spec.guid}, {"tag", spec.tag}, {"result", spec.result}},
             {{"date", MinutesAgo(spec.minutes_ago)}}))
      return false;
  return true;
}

int CreateKeysJob(varn_client& client, const std::string& name) {
  C_Varnex_Job job(client, 0);
  if (!NewJob(client, job, name)) return Fail("cannot save the job");
  const std::pair<const char*, int> keys[] = {{"K1", 1},        {"K2", 2},      {"K3", 3},      {"K10", 10},
                                              {"Mayus-ABC", 1}, {"Borrar1", 1}, {"Borrar2", 1}, {"Borrar3", 1}};
  int number = 0;
  for (const auto& [key, types] : keys) {
    for (int i = 0; i < types; ++i) {
      const std::string id = NewType(client, job, std::string("Tipo ") + key + "-" + std::to_string(++number));
      if (id.empty() || !job.type_detection_filter_add(id, key, i + 1)) return Fail("cannot link a type");
    }
  }
  if (!AddHeaders(client, job)) return Fail("cannot add the headers");
  if (!AddEvents(client)) return Fail("cannot add the events");
  std::cout << job.Name << "@" << job.GetGuid() << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const bool types = args.size() == 3 && args[0] == "types";
  const bool keys = args.size() == 2 && args[0] == "keys";
  const bool entity = args.size() == 3 && args[0] == "entity";
  if (!types && !keys && !entity) {
    std::cerr << "usage: varn_doctypes_testdata types JOB COUNT | keys JOB | entity ID NAME" << std::endl;
    return 2;
  }
  _varn_core_init::initvarncore();
  varn_client client;
  if (!ConnectTestClient(client, "varn_doctypes_testdata")) return 1;
  if (types) return CreateTypesJob(client, args[1], std::stoi(args[2]));
  if (keys) return CreateKeysJob(client, args[1]);
  return client.patterns_man().entities_add(args[1], args[2], "") ? 0 : Fail("cannot add the entity");
}
