// The Zaredor-Udu store of the pattern manager, the learning store and the job's value lists,
// on both engines.
#include "BatchTestSupport.h"

#include <core/client/varn_patterns_man.h>
#include <core/db/qmk_recordset.h>
#include <core/job/varn_lists.h>
#include <core/ocr/pat_res_scoring_learning.h>

#include <filesystem>
#include <fstream>

namespace {

// Helpers that work through client_, which the base fixture provides. Those that return a value
// check with EXPECT, because googletest's ASSERT macros can be used only in functions returning
// void.
class PatternStoreTest : public BatchTest {
 protected:
  varn_patterns_man& patterns() { return client_->patterns_man(); }

  // A new pattern with the scope and entity given; its id.
  int Add(const std::string& table, const std::string& pattern, const std::string& value,
          const std::string& type_id = "", const std::string& masterkey = "", const std::string& entity = "",
          const std::string& options = "fuz:0") {
    // The leading -1 asks for a new pattern. The result is passed on as it is: the new id above 0,
    // 0 for a duplicate, -1 for an error.
    return patterns().add_pattern(-1, 0, table, pattern, "", value, options, "1", "", "", type_id, "", entity,
                                  masterkey, "", "", "", "", "u1", "u2", "u3", 0, 0, 0, 0, 0.0, 0.0, 0);
  }
  // The texts keep the order in which the list was filled, so callers can compare sequences and
  // not just sets.
  std::vector<std::string> Patterns(const std::string& table, const std::string& type_id, const std::string& key,
                                    const std::string& entity) {
    varn_patterns_list list;
    EXPECT_TRUE(patterns().fill_pattern_list(table, list, type_id, key, entity, "", 0, "", "", "", "", ""));
    std::vector<std::string> texts;
    for (const varn_label_pattern& record : list.items) texts.push_back(record.pattern);
    return texts;
  }
  std::vector<std::string> Rows(const std::string& sql, const std::string& type_id, const std::string& column) {
    qmk_recordset rs(*client_);
    // Binds the type to the query's TYPEID parameter, then gathers one column, a text per row.
    rs.add_param("TYPEID", type_id);
    EXPECT_TRUE(rs.do_select(sql)) << rs.last_error();
    std::vector<std::string> rows;
    for (; !rs.is_eof(); rs.move_next()) rows.push_back(rs.get_val_string(column));
    return rows;
  }
};

// Follows one pattern through its life: its table is made, it is added, read back by id and by
// guid, changed, switched off and on, and deleted. The steps build on one another, hence the
// ASSERTs where a failure would make the rest meaningless.
TEST_P(PatternStoreTest, APatternIsStoredLoadedChangedAndSwitched) {
  EXPECT_EQ(patterns().exist_pattern_List("ES_Proveedor"), 0);
  ASSERT_TRUE(patterns().add_pattern_list("ES_Proveedor"));
  EXPECT_GT(patterns().exist_pattern_List("ES_Proveedor"), 0);
  // A table name can be added once, and a name of blanks is refused.
  EXPECT_FALSE(patterns().add_pattern_list("ES_Proveedor"));
  EXPECT_FALSE(patterns().add_pattern_list("  "));
  const int id = patterns().add_pattern(-1, 0, "ES_Proveedor", "Nº factura", "", "%RIGHTCODE%",
                                        "fuz:2|ALONE|$INV_TOTALS", "1", "[A-Z]+\\d+", "", "T1", "", "E1", "K1", "", "",
                                        "", "", "uno", "dos", "tres", 0, 0, 0, 0, 0.0, 0.0, 0);
  ASSERT_GT(id, 0);

  varn_label_pattern record;
  ASSERT_TRUE(patterns().get_varn_label_pattern(id, "", record));
  EXPECT_EQ(record.id, std::to_string(id));
  EXPECT_EQ(record.list_name, "ES_Proveedor");
  EXPECT_EQ(record.pattern, "Nº factura");
  EXPECT_EQ(record.value, "%RIGHTCODE%");
  // The option text given to add_pattern must come back unchanged from options(), with its parts
  // in the same order.
  EXPECT_EQ(record.options(), "fuz:2|ALONE|$INV_TOTALS");
  EXPECT_EQ(record.regexp, "[A-Z]+\\d+");
  EXPECT_EQ(record.type_id, "T1");
  EXPECT_EQ(record.masterkey, "K1");
  EXPECT_EQ(record.entity, "E1");
  EXPECT_EQ(record.user_value3, "tres");
  EXPECT_EQ(record.active, "1");
  varn_label_pattern by_guid;
  // With -1 as the id, the guid finds the record.
  ASSERT_TRUE(patterns().get_varn_label_pattern(-1, record.guid, by_guid));
  EXPECT_EQ(by_guid.id, record.id);

  // A change writes text, value, expression, fuzzy level, entity and user values; the scope
  // and the alone flag stay.
  record.pattern = "Factura nº";
  record.value = "ACME";
  record.fuzzy = 1;
  // Set to a new value to show that the update leaves it out: options() still contains ALONE
  // afterwards. The same goes for type_id, which stays T1 although the record says OTHER.
  record.alone = 0;
  record.entity = "";
  record.type_id = "OTHER";
  record.user_value1 = "primero";
  ASSERT_TRUE(patterns().update_varn_label_pattern("ES_Proveedor", id, "", record));
  varn_label_pattern changed;
  ASSERT_TRUE(patterns().get_varn_label_pattern(id, "", changed));
  EXPECT_EQ(changed.pattern, "Factura nº");
  EXPECT_EQ(changed.value, "ACME");
  EXPECT_EQ(changed.options(), "fuz:1|ALONE|$INV_TOTALS");
  EXPECT_EQ(changed.type_id, "T1");
  EXPECT_EQ(changed.entity, "");
  EXPECT_EQ(changed.user_value1, "primero");
  // The id exists, but in another table than the one named, so nothing is updated.
  EXPECT_FALSE(patterns().update_varn_label_pattern("OTRA", id, "", record));

  ASSERT_TRUE(patterns().activate_pattern(id, "0"));
  ASSERT_TRUE(patterns().get_varn_label_pattern(id, "", changed));
  EXPECT_EQ(changed.active, "0");
  ASSERT_TRUE(patterns().activate_pattern_guid(changed.guid, "1"));
  ASSERT_TRUE(patterns().get_varn_label_pattern(id, "", changed));
  EXPECT_EQ(changed.active, "1");
  // Just one pattern was added, so id + 100 matches no row, and switching nothing counts as a
  // failure.
  EXPECT_FALSE(patterns().activate_pattern(id + 100, "0"));

  EXPECT_GT(patterns().get_pattern_List_ID("ES_Proveedor"), 0);
  EXPECT_EQ(patterns().get_pattern_List_ID("NADA"), 0);
  EXPECT_EQ(patterns().get_patterns_list(0), (std::vector<std::string>{"ES_Proveedor"}));
  ASSERT_TRUE(patterns().delete_pattern(id));
  // The second delete finds no row and must say so.
  EXPECT_FALSE(patterns().delete_pattern(id));
  varn_label_pattern gone;
  EXPECT_FALSE(patterns().get_varn_label_pattern(id, "", gone));
  EXPECT_TRUE(gone.id.empty());
}

// add_pattern has three outcomes: a positive id when stored, 0 when the same pattern is there
// already, -1 when it could not be stored. Callers that test for non-zero alone would take an
// error for success.
TEST_P(PatternStoreTest, AddingTellsADuplicateFromAnError) {
  ASSERT_TRUE(patterns().add_pattern_list("TOTALS"));
  ASSERT_GT(Add("TOTALS", "Total", "%NEARESTAMOUNT%", "", "K1"), 0);
  // Same table, text, value and key as the line above. With K2 for K1 the next call stores a
  // second pattern.
  EXPECT_EQ(Add("TOTALS", "Total", "%NEARESTAMOUNT%", "", "K1"), 0);
  EXPECT_GT(Add("TOTALS", "Total", "%NEARESTAMOUNT%", "", "K2"), 0);  // another scope
  EXPECT_EQ(Add("NO_TABLE", "Total", "%NEARESTAMOUNT%"), -1);
  EXPECT_FALSE(patterns().GetLastError().empty());
  // An id of 5 in place of -1 does not add a pattern under that id; the answer is -1.
  EXPECT_EQ(patterns().add_pattern(5, 0, "TOTALS", "x", "", "y", "fuz:0", "1", "", "", "", "", "", "", "", "", "", "",
                                   "", "", "", 0, 0, 0, 0, 0.0, 0.0, 0),
            -1);
}

// The filters work differently. A type or key narrows the list to patterns of that very scope, so
// "global" drops out. An entity keeps the patterns that have no entity and leaves out those of
// another one, here "other entity".
TEST_P(PatternStoreTest, ListsAreFilledByScopeAndEntity) {
  ASSERT_TRUE(patterns().add_pattern_list("L"));
  Add("L", "global", "G");
  Add("L", "type", "T", "T1");
  Add("L", "key", "K", "", "K1");
  Add("L", "entity", "E", "", "", "E1");
  Add("L", "other entity", "O", "", "", "E2");
  using Texts = std::vector<std::string>;
  EXPECT_EQ(Patterns("L", "", "", ""), (Texts{"global", "type", "key", "entity", "other entity"}));
  EXPECT_EQ(Patterns("L", "T1", "", ""), (Texts{"type"}));
  EXPECT_EQ(Patterns("L", "", "K1", ""), (Texts{"key"}));
  EXPECT_EQ(Patterns("L", "", "", "E1"), (Texts{"global", "type", "key", "entity"}));
  varn_patterns_list list;
  // Without a table name the call fails and the list stays empty.
  EXPECT_FALSE(patterns().fill_pattern_list("", list, "", "", "", "", 0, "", "", "", "", ""));
  EXPECT_EQ(list.Count(), 0);
}

// An ignored key is a pattern guid paired with a document type. The entry must outlive its
// pattern, so the query still returns it after the delete, then with an empty table name.
TEST_P(PatternStoreTest, IgnoredKeysAreListedWithTheirTableAlsoOncetheirPatternIsGone) {
  ASSERT_TRUE(patterns().add_pattern_list("L"));
  const int kept = Add("L", "kept", "A"), gone = Add("L", "gone", "B");
  varn_label_pattern a, b;
  ASSERT_TRUE(patterns().get_varn_label_pattern(kept, "", a));
  ASSERT_TRUE(patterns().get_varn_label_pattern(gone, "", b));
  pat_res_scoring_learning learning(*client_);
  ASSERT_TRUE(learning.add_user_ignoreitag_ondoctype(a.guid, "T1"));
  // Repeating a pair succeeds but adds no second row: the expected rows below contain a.guid once.
  ASSERT_TRUE(learning.add_user_ignoreitag_ondoctype(a.guid, "T1"));  // once per pair
  ASSERT_TRUE(learning.add_user_ignoreitag_ondoctype(b.guid, "T1"));
  ASSERT_TRUE(learning.add_user_ignoreitag_ondoctype(b.guid, "T2"));
  ASSERT_TRUE(patterns().delete_pattern(gone));

  const std::string query = varn_patterns_man::kIgnoredKeysQuery;
  std::vector<std::string> guids = Rows(query, "T1", "PATTGUID"), names = Rows(query, "T1", "LIST_NAME");
  std::vector<std::pair<std::string, std::string>> rows;
  // The two columns come from separate runs of the query and are paired by position. The guids are
  // not known beforehand, so both sides are sorted before they are compared.
  for (size_t i = 0; i < guids.size() && i < names.size(); ++i) rows.emplace_back(guids[i], names[i]);
  std::sort(rows.begin(), rows.end());
  std::vector<std::pair<std::string, std::string>> expected = {{a.guid, "L"}, {b.guid, ""}};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(Rows(query, "T1", "TYPEID"), (std::vector<std::string>{"T1", "T1"}));
  // An empty type matches no entry; it does not stand for any type.
  EXPECT_TRUE(Rows(query, "", "PATTGUID").empty());

  EXPECT_TRUE(learning.delete_user_zaredorudu_entry_ignores_by_type(a.guid, "T1"));
  // The entry went with the first call, so the second reports that nothing was removed. The entry
  // of b for T1 is untouched.
  EXPECT_FALSE(learning.delete_user_zaredorudu_entry_ignores_by_type(a.guid, "T1"));
  EXPECT_EQ(Rows(query, "T1", "PATTGUID"), (std::vector<std::string>{b.guid}));
}

// Writes one "take" and one "ignore" entry and reads the table itself, so a renamed column or a
// changed text form of the rectangle shows up here.
TEST_P(PatternStoreTest, LearningEntriesKeepTheCandidateAndItsContext) {
  pat_res_candidate taken;
  taken.pattern_guid = "G1";
  taken.label = "Total";
  taken.text = "Total 12,50";
  taken.result = "12,50";
  taken.page = 2;
  taken.score = 0.75;
  taken.data_rect[0] = 10, taken.data_rect[1] = 20, taken.data_rect[2] = 30, taken.data_rect[3] = 40;
  pat_res_scoring_learning learning(*client_);
  ASSERT_TRUE(learning.add_user_zaredorudu_entry("DOC", "K1", "T1", 7, taken, {}, {}, 1, 0, 0));
  ASSERT_TRUE(learning.add_user_zaredorudu_entry_to_ignore("G2", "G1G2", 7, taken, "G2", 1));
  qmk_recordset rs(*client_);
  ASSERT_TRUE(
      rs.do_select("SELECT KIND, PATTGUID, PAIR_KEY, DOCGUID, MKVALUE, TYPEID, ID_PATT_LIST, RESULT, PAGE, "
                   "SCORE, DATA_RECT FROM varnsys_pattern_learning ORDER BY ID"))
      << rs.last_error();
  // Ordering by ID puts the take first. The recordset stands on its first row after do_select, so
  // these values are read before move_next.
  EXPECT_EQ(rs.get_val_string("KIND"), "take");
  EXPECT_EQ(rs.get_val_string("PATTGUID"), "G1");
  EXPECT_EQ(rs.get_val_string("DOCGUID"), "DOC");
  EXPECT_EQ(rs.get_val_string("MKVALUE"), "K1");
  EXPECT_EQ(rs.get_val_string("TYPEID"), "T1");
  EXPECT_EQ(rs.get_val_string("ID_PATT_LIST"), "7");
  EXPECT_EQ(rs.get_val_string("RESULT"), "12,50");
  EXPECT_EQ(rs.get_val_string("PAGE"), "2");
  EXPECT_EQ(rs.get_val_string("DATA_RECT"), "10,20,30,40");
  rs.move_next();
  ASSERT_FALSE(rs.is_eof());
  EXPECT_EQ(rs.get_val_string("KIND"), "ignore");
  EXPECT_EQ(rs.get_val_string("PATTGUID"), "G2");
  EXPECT_EQ(rs.get_val_string("PAIR_KEY"), "G1G2");
}

// A value list is a text file in the job's lists folder with one "text|code" entry per line. The
// test covers filtering, the limit with its count of entries left over, and names that would lead
// out of the folder.
TEST_P(PatternStoreTest, ValueListsAreFilteredCountedAndKeptToTheirFolder) {
  C_Varnex_Job job(*client_, 0);
  ASSERT_TRUE(job.Load(kJob));
  std::filesystem::create_directories(job.GetJobConfigDir() + "/lists");
  // Five entries with the irregularities to put up with: a CRLF line end, an empty line, an entry
  // without a code and one with an ampersand.
  std::ofstream(job.GetJobConfigDir() + "/lists/Ciudades.txt")
      << "Madrid|MAD\r\n\nBarcelona|BCN\nMálaga|AGP\nMadridejos\nA & B|AB\n";
  varn_lists lists(client_.get());
  std::string shown;
  // Starts at -1 so that the expected 0 proves it was written.
  int more = -1;
  using Pairs = std::vector<varn_lists::Pair>;
  // The filter ignores case, and a limit of 0 returns every match.
  EXPECT_EQ(lists.get_list_values(&job, "Ciudades", "mad", 0, shown, more, 1),
            (Pairs{{"Madrid", "MAD"}, {"Madridejos", ""}}));
  EXPECT_EQ(shown, "Madrid|Madridejos");
  EXPECT_EQ(more, 0);
  // The limit takes the first two of five entries, which leaves more = 3.
  EXPECT_EQ(lists.get_list_values(&job, "Ciudades", "", 2, shown, more, 1),
            (Pairs{{"Madrid", "MAD"}, {"Barcelona", "BCN"}}));
  EXPECT_EQ(more, 3);
  // "bcn" occurs in the code and not in "Barcelona", so codes are searched as well as texts.
  EXPECT_EQ(lists.get_list_values(&job, "Ciudades", "bcn", 15, shown, more, 1), (Pairs{{"Barcelona", "BCN"}}));
  EXPECT_EQ(lists.get_list_values(&job, "Ciudades", "&", 15, shown, more, 1), (Pairs{{"A & B", "AB"}}));
  // A list name is a bare file name: separators, ".." and an empty name give no values, as does
  // "Nada", a list that does not exist.
  for (const char* name : {"../Ciudades", "lists/Ciudades", "..", "", "Nada"})
    EXPECT_TRUE(lists.get_list_values(&job, name, "", 0, shown, more, 1).empty()) << name;
  EXPECT_FALSE(lists.load_from_file("../../x", &job, nullptr));
}

// A field tied to a pattern table needs a trigger that is linked to it, and
// CheckFieldPatternsTriggers creates the missing ones.
TEST_P(PatternStoreTest, FieldsWithATableGetTheirPatternTrigger) {
  C_Varnex_Job job(*client_, 0);
  ASSERT_TRUE(job.Load(kJob));
  job.GetUserField("Importe")->set_property("pattern_list", "TOTALS");
  EXPECT_EQ(job.CheckFieldPatternsTriggers(), 1);
  // The trigger is there now, so a repeated call adds none and returns 0. That lets the check run
  // more than once without piling up triggers.
  EXPECT_EQ(job.CheckFieldPatternsTriggers(), 0);
  int owned = 0;
  std::vector<C_Varnex_Shared_OCR_Trigger*> triggers = job.GetTriggersVector(nullptr, nullptr, owned);
  ASSERT_EQ(triggers.size(), 1u);
  EXPECT_EQ(triggers[0]->linked_field, "Importe");
  C_Varnex_Batch batch(*client_, 0, nullptr);
  EXPECT_EQ(batch.GetCurrentPatternTable(job.GetUserField("Importe"), nullptr), "TOTALS");
  // "Fecha" was given no pattern_list, so it has no table.
  EXPECT_EQ(batch.GetCurrentPatternTable(job.GetUserField("Fecha"), nullptr), "");
}

}  // namespace

// TEST_P bodies run only once their suite is instantiated with parameters, here the database
// engines.
CORE_INSTANTIATE_ENGINES(PatternStoreTest);
