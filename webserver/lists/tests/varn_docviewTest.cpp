/*
 * Checks the parts of the document view that need no database: saved conditions and search boxes
 * turned into SQL with bound values, a view written to XML and loaded again, list cells, CSV
 * values and headers, and the displayed columns kept in step with visibility. The filter and XML
 * tests start from Catalogue(), whose field order, types and visibility decide the expected
 * results, so a change there moves expectations in several tests. A condition is compared as its
 * SQL text, down to the spaces, and as its bound values, which Text() and Texts() turn into
 * strings.
 */
#include <webserver/lists/varn_DocList_Model.h>
#include <webserver/lists/varn_docview_csv.h>
#include <webserver/lists/varn_docview_filter.h>
#include <webserver/lists/varn_docview_xml.h>

#include <common/CsvText.h>
#include <core/db/DbDialect.h>
#include <core/db/DbSettings.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// A small catalogue: a text column, a whole-number column, two dates, an aliased column, the
// entity and batch-owner columns (which old views may lack).
varn_docview_definition Catalogue() {
  varn_docview_definition definition;
  // The label is "L " plus the dbname, so an expected label shows which field it came from. Type
  // and db_type are passed separately because they can differ: docpos has 4 and 3, doc_creation 23
  // and 135.
  auto add = [&](const std::string& dbname, const std::string& sql, int type, int db_type, int visible) {
    view_field field;
    field.dbname = dbname;
    field.viewname = "L " + dbname;
    field.sql = sql;
    field.type = type;
    field.db_type = db_type;
    field.text_column = db_type == 202;
    field.visible = visible;
    field.quick_search = 1;
    definition.view_fields.push_back(field);
  };
  add("[qmv_batches_status].batch_name", "b.batch_name", 10, 202, 1);
  add("[qmv_batches_status].entity_id", "b.entity_id", 10, 202, 1);
  add("[jt].[docpos]", "jt.docpos", 4, 3, 1);
  add("[qmv_doc_status].doc_creation", "d.doc_creation", 23, 135, 1);
  add("[qmv_doc_status].last_edit_time", "d.last_edit_time", 23, 135, 1);
  add("[qmv_users_1].name AS doc_creator_name", "u1.name", 10, 202, 1);
  add("[jt].[Fecha]", "jt.\"Fecha\"", 135, 135, 1);
  add("[qmv_users_2].name AS batch_owner_name", "u2.name", 10, 202, 1);
  // The dbname ends with a space, and lookups further down use it with that space. It is also the
  // one hidden column, so it starts outside the display order.
  add("[qmv_batches_status].batch_errors ", "b.batch_errors", 3, 3, 0);
  // The display order starts as the visible fields in catalogue order, eight names here. Adding a
  // visible field above changes the results of the XML tests too.
  for (const view_field& field : definition.view_fields)
    if (field.visible) definition.orderview_fields.push_back(field.dbname);
  // Runs after the fields are complete, because Label() is read from definitions built on this
  // one.
  definition.RebuildLabels();
  return definition;
}

// Takes the calendar year and a month from 1, and stores them as std::tm counts them: 2024 becomes
// 124 and May becomes 4. tm_wday stays 0, which means Sunday, so the week ranges can come out
// right only if the weekday is worked out from the date.
std::tm At(int year, int month, int day, int hour = 0, int minute = 0) {
  std::tm when{};
  when.tm_year = year - 1900;
  when.tm_mon = month - 1;
  when.tm_mday = day;
  when.tm_hour = hour;
  when.tm_min = minute;
  return when;
}

// Strings get quotes and numbers do not, so a test can tell the text '2' from the number 2. A
// double prints with six decimals, so 3.0 would show as 3.000000 and not pass for a whole number.
// What is left must be a std::tm; std::get throws for another alternative.
std::string Text(const varn_docview_value& value) {
  if (auto text = std::get_if<std::string>(&value)) return "'" + *text + "'";
  if (auto number = std::get_if<long long>(&value)) return std::to_string(*number);
  if (auto number = std::get_if<double>(&value)) return std::to_string(*number);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &std::get<std::tm>(value));
  return text;
}

// Keeps the order of the values, which has to be the order of the question marks in the SQL.
std::vector<std::string> Texts(const varn_docview_condition& condition) {
  std::vector<std::string> texts;
  for (const auto& value : condition.values) texts.push_back(Text(value));
  return texts;
}

// A fresh fixture is built for each test, so a test may change the clock, the words or the
// definition without touching the next one.
class DocViewFilterTest : public testing::Test {
 protected:
  DocViewFilterTest() : dialect_(DbEngine::SQLite) {
    // The context holds a pointer to the dialect member, so both have to live equally long; as
    // members of one fixture they do.
    context_.dialect = &dialect_;
    context_.now = At(2024, 5, 15, 10, 30);  // a Wednesday
    context_.date_format = "dd/MM/yyyy";
    // The position gives the meaning: index 0 is today, then yesterday, this week, the previous
    // week, this month and the previous month. The search box test replaces index 0 to show that
    // the words come from here.
    context_.period_words = {"Hoy", "Ayer", "Esta semana", "Semana anterior", "Este mes", "Mes anterior"};
    // Replaces a value that is exactly the placeholder and returns other text unchanged. The
    // replacement has nine characters but ten bytes in UTF-8, which shows up where its length goes
    // into the SQL.
    context_.expand = [](const std::string& text) { return text == "%varnex_user%" ? std::string("ana.lópez") : text; };
  }

  varn_docview_condition Boxes(const std::vector<std::pair<std::string, std::string>>& boxes) {
    return varn_docview_search_where(definition_, boxes, context_);
  }

  DbDialect dialect_;
  varn_docview_filter_context context_;
  varn_docview_definition definition_ = Catalogue();
};

// A range takes its start and leaves out its end, so a document made at any time of the last day
// is found without naming the last second of it.
TEST_F(DocViewFilterTest, PeriodsAreHalfOpenRangesOfTheClock) {
  struct Case {
    std::string cond, from, to;
  };
  // The clock stands at 15 May 2024, 10:30. Weeks begin on Monday, so this week runs from the 13th
  // up to the 20th, and the previous one ends exactly where this one starts.
  const std::vector<Case> cases = {
      {"TODAY", "2024-05-15 00:00", "2024-05-16 00:00"},     {"YESTERDAY", "2024-05-14 00:00", "2024-05-15 00:00"},
      {"THISWEEK", "2024-05-13 00:00", "2024-05-20 00:00"},  {"PREVIOUSWEEK", "2024-05-06 00:00", "2024-05-13 00:00"},
      {"THISMONTH", "2024-05-01 00:00", "2024-06-01 00:00"}, {"PREVIOUSMONTH", "2024-04-01 00:00", "2024-05-01 00:00"}};
  for (const Case& c : cases) {
    definition_.def_filters = {{"[qmv_doc_status].doc_creation", c.cond, "", "AND"}};
    const varn_docview_condition where = varn_docview_def_filter_where(definition_, context_);
    // The text ends with a space after the last bracket. The conditions built from search boxes
    // have no such space.
    EXPECT_EQ(where.sql, "(d.doc_creation >= ? AND d.doc_creation < ?) ") << c.cond;
    EXPECT_EQ(Texts(where), (std::vector<std::string>{c.from, c.to})) << c.cond;
  }
  // The last minute of the year: the end of THISMONTH has to move into the next year, to 1 January
  // 2025, and not to a thirteenth month.
  context_.now = At(2024, 12, 31, 23, 59);
  definition_.def_filters = {{"[qmv_doc_status].doc_creation", "THISMONTH", "", "AND"}};
  EXPECT_EQ(Texts(varn_docview_def_filter_where(definition_, context_)),
            (std::vector<std::string>{"2024-12-01 00:00", "2025-01-01 00:00"}));
}

TEST_F(DocViewFilterTest, DefaultConditionsJoinByTheirAndOrAndBindTheirValues) {
  // The word that joins two conditions is the one stored with the first of them. Here OR stands
  // between the two, and the AND of the last condition is not written because nothing follows it.
  definition_.def_filters = {{"[qmv_batches_status].batch_name", "=", "F-01", "OR"},
                             {"[qmv_users_1].name AS doc_creator_name", "ISNULL", "", "AND"}};
  varn_docview_condition where = varn_docview_def_filter_where(definition_, context_);
  EXPECT_EQ(where.sql, "(b.batch_name = ?) OR (u1.name IS NULL) ");
  EXPECT_EQ(Texts(where), (std::vector<std::string>{"'F-01'"}));

  // Six conditions give five pieces of SQL and three bound values. SOMETHING is not a known
  // condition and is skipped with its connective, while "dos" is no number for docpos and becomes
  // (1 = 0), which matches no row. ISNOTNULL and (1 = 0) bind nothing.
  definition_.def_filters = {{"[qmv_users_1].name AS doc_creator_name", "STARTSWITH", "%varnex_user%", "AND"},
                             {"[jt].[docpos]", ">=", "2", "AND"},
                             {"[jt].[docpos]", "<=", "dos", "AND"},
                             {"[qmv_batches_status].batch_name", "LIKE", "5%", "AND"},
                             {"[qmv_batches_status].batch_name", "SOMETHING", "x", "AND"},
                             {"[qmv_batches_status].batch_name", "ISNOTNULL", "", "AND"}};
  where = varn_docview_def_filter_where(definition_, context_);
  // STARTSWITH compares a prefix as long as the expanded value: "ana.lópez" counts as 9, in
  // characters and not in bytes.
  EXPECT_EQ(where.sql,
            "( substr(u1.name, 1, 9) = ? ) AND (jt.docpos >= ?) AND (1 = 0) AND ((lower(b.batch_name) LIKE lower(?) "
            "ESCAPE '\\')) AND (b.batch_name IS NOT NULL) ");
  // The placeholder is expanded before binding. In the LIKE value the typed percent sign is
  // escaped, so "5%" becomes %5\%% and finds a literal "5%" anywhere in the name.
  EXPECT_EQ(Texts(where), (std::vector<std::string>{"'ana.lópez'", "2", "'%5\\%%'"}));
}

// A box gives an equality, a range or a LIKE depending on the column type and the typed text. The
// boxes that give a condition are joined by AND, in their own order.
TEST_F(DocViewFilterTest, SearchBoxesGiveConditionsByTheColumnType) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> boxes;
    std::string sql;
    std::vector<std::string> values;
  };
  const std::string date = "[qmv_doc_status].doc_creation", name = "[qmv_batches_status].batch_name";
  // Input that does not fit is treated by type: an impossible date such as 32/05/2024 or a range
  // with a bad end drops the box, but a word for a number gives (1 = 0) and so no rows. A BETWEEN
  // range includes its last day, so an end of 10/05/2024 is bound as 11 May 00:00. Period words
  // must match exactly, which " Hoy" and "hoy" do not. An empty box and an unknown column are
  // passed over.
  const std::vector<Case> cases = {
      {{{date, "15/05/2024"}, {name, "F-0"}},
       "(date(d.doc_creation) = ?) AND (lower(b.batch_name) LIKE lower(?) ESCAPE '\\')",
       {"'2024-05-15'", "'%F-0%'"}},
      {{{date, "32/05/2024"}, {name, "F-0"}}, "(lower(b.batch_name) LIKE lower(?) ESCAPE '\\')", {"'%F-0%'"}},
      {{{date, "Hoy"}}, "(d.doc_creation >= ? AND d.doc_creation < ?)", {"2024-05-15 00:00", "2024-05-16 00:00"}},
      {{{date, " Hoy"}}, "", {}},
      {{{date, "hoy"}}, "", {}},
      {{{date, "BETWEEN '01/05/2024' AND 10/05/2024"}},
       "(d.doc_creation >= ? AND d.doc_creation < ?)",
       {"2024-05-01 00:00", "2024-05-11 00:00"}},
      {{{date, "BETWEEN 31/05/2024 AND 31/12/2024"}},
       "(d.doc_creation >= ? AND d.doc_creation < ?)",
       {"2024-05-31 00:00", "2025-01-01 00:00"}},
      {{{date, "BETWEEN 01/05/2024 AND nunca"}}, "", {}},
      {{{"[jt].[docpos]", "3"}}, "(jt.docpos = ?)", {"3"}},
      {{{"[jt].[docpos]", "tres"}}, "(1 = 0)", {}},
      {{{"[jt].[Fecha]", "2024-05"}}, "(lower(CAST(jt.\"Fecha\" AS TEXT)) LIKE lower(?) ESCAPE '\\')", {"'%2024-05%'"}},
      {{{"[qmv_users_1].name AS doc_creator_name", "ana"}, {"[gone]", "x"}, {name, ""}},
       "(lower(u1.name) LIKE lower(?) ESCAPE '\\')",
       {"'%ana%'"}},
  };
  for (const Case& c : cases) {
    const varn_docview_condition where = Boxes(c.boxes);
    // The first box's text labels a failure, so a case needs at least one box.
    EXPECT_EQ(where.sql, c.sql) << c.boxes.front().second;
    EXPECT_EQ(Texts(where), c.values) << c.boxes.front().second;
  }
  context_.period_words[0] = "Today";  // the session's language
  // Two bound values mean the new word was taken as a period, with a start and an end.
  EXPECT_EQ(Boxes({{date, "Today"}}).values.size(), 2u);
  // The old word is now neither a period nor a date, so the box gives no condition.
  EXPECT_EQ(Boxes({{date, "Hoy"}}).sql, "");
}

// Loading works on top of a catalogue, so the tests apply the XML to a fresh one and see what the
// XML changed and what the catalogue supplied.
class DocViewXmlTest : public testing::Test {
 protected:
  varn_docview_definition Loaded(const std::string& xml) {
    varn_docview_definition fresh = Catalogue();
    std::string error;
    // An EXPECT and not an ASSERT, because an ASSERT cannot be used in a function that returns a
    // value. After a failed load the caller still gets a definition, and its own checks go on.
    EXPECT_TRUE(varn_docview_apply_xml(xml, fresh, error)) << error;
    return fresh;
  }
};

TEST_F(DocViewXmlTest, ASavedViewComesBackWhole) {
  varn_docview_definition saved = Catalogue();
  // Holds the characters that XML must escape, so the label comes back intact only if writing and
  // reading agree on the escaping.
  saved.Find("[jt].[docpos]")->viewname = "Posición <&\"'>";
  // Find() is given the name with its final space, and the name must also survive the XML with
  // that space for the comparison below to find the field.
  saved.Find("[qmv_batches_status].batch_errors ")->visible = 1;
  saved.Find("[qmv_batches_status].batch_errors ")->combo_search = 1;
  saved.Find("[qmv_doc_status].last_edit_time")->visible = 0;
  // The order has to agree with the visibility set above: batch_errors is listed and
  // last_edit_time is not. If it did not, loading would adjust the list and the comparison would
  // fail.
  saved.orderview_fields = {"[qmv_batches_status].batch_errors ",     "[qmv_batches_status].batch_name",
                            "[qmv_batches_status].entity_id",         "[jt].[docpos]",
                            "[qmv_users_2].name AS batch_owner_name", "[qmv_doc_status].doc_creation",
                            "[qmv_users_1].name AS doc_creator_name", "[jt].[Fecha]"};
  // The place in the list is the sort priority, so the entries must come back in this order, each
  // with its own type.
  saved.sort_fields = {{"[qmv_users_1].name AS doc_creator_name", 2}, {"[jt].[docpos]", 1}};
  // The keys leave a gap on purpose: 0 and 3 must come back under the same keys, not renumbered to
  // 0 and 1.
  saved.map_column_sizes = {{0, 90}, {3, 240}};
  saved.def_filters = {{"[jt].[docpos]", ">=", "2", "OR"},
                       {"[qmv_batches_status].batch_name", "LIKE", "%varnex_user%", "AND"}};
  saved.RebuildLabels();

  const varn_docview_definition loaded = Loaded(varn_docview_to_xml(saved));
  EXPECT_EQ(loaded.orderview_fields, saved.orderview_fields);
  EXPECT_EQ(loaded.map_column_sizes, saved.map_column_sizes);
  ASSERT_EQ(loaded.sort_fields.size(), 2u);
  EXPECT_EQ(loaded.sort_fields[0].dbname, "[qmv_users_1].name AS doc_creator_name");
  EXPECT_EQ(loaded.sort_fields[0].type, 2);
  ASSERT_EQ(loaded.def_filters.size(), 2u);
  // The placeholder is saved as typed. It is expanded when the condition is built, so one saved
  // view can serve different users.
  EXPECT_EQ(loaded.def_filters[1].value, "%varnex_user%");
  EXPECT_EQ(loaded.def_filters[0].andor, "OR");
  EXPECT_EQ(loaded.Label("[jt].[docpos]"), "Posición <&\"'>");
  for (const view_field& field : saved.view_fields) {
    const view_field* back = loaded.Find(field.dbname);
    // Stops the test here if the field is gone, because the lines below use the pointer.
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->visible, field.visible) << field.dbname;
    EXPECT_EQ(back->combo_search, field.combo_search) << field.dbname;
    EXPECT_EQ(back->quick_search, field.quick_search) << field.dbname;
  }
}

TEST_F(DocViewXmlTest, LoadingFollowsTheCatalogueAndAddsColumnsAnOldViewLacks) {
  // An old view with awkward entries: docpos twice, a column the catalogue does not have in all
  // four sections, a visibility that is no number, a sort type of 7 and a connective of XOR. It
  // names neither entity_id nor batch_owner_name.
  const std::string xml =
      "<varn_view><view_fields>"
      "<view_field view_fields_dbname=\"[jt].[docpos]\" view_fields_viewname=\"Primero\" view_fields_visible=\"1\"/>"
      "<view_field view_fields_dbname=\"[jt].[docpos]\" view_fields_viewname=\"Segundo\" view_fields_visible=\"0\"/>"
      "<view_field view_fields_dbname=\"[jt].[Gone]\" view_fields_viewname=\"Ido\" view_fields_visible=\"1\"/>"
      "<view_field view_fields_dbname=\"[qmv_batches_status].batch_name\" view_fields_visible=\"sí\"/>"
      "<view_field view_fields_dbname=\"[qmv_doc_status].doc_creation\" view_fields_visible=\"1\"/>"
      "</view_fields><orderview_fields>"
      "<orderview_field view_fields_dbname=\"[qmv_doc_status].doc_creation\"/>"
      "<orderview_field view_fields_dbname=\"[jt].[Gone]\"/>"
      "<orderview_field view_fields_dbname=\"[jt].[docpos]\"/>"
      "<orderview_field view_fields_dbname=\"[qmv_batches_status].batch_name\"/>"
      "</orderview_fields><sort_fields>"
      "<sort_field view_fields_dbname=\"[jt].[Gone]\" type=\"1\"/>"
      "<sort_field view_fields_dbname=\"[jt].[docpos]\" type=\"7\"/>"
      "</sort_fields><def_filters>"
      "<def_filter dbname=\"[jt].[Gone]\" cond=\"=\" value=\"1\" andor=\"AND\"/>"
      "<def_filter dbname=\"[jt].[docpos]\" cond=\"=\" value=\"1\" andor=\"XOR\"/>"
      "</def_filters></varn_view>";
  const varn_docview_definition loaded = Loaded(xml);
  // The first entry for a column wins; the second one, "Segundo" and hidden, has no effect.
  EXPECT_EQ(loaded.Label("[jt].[docpos]"), "Primero");
  // The value "sí" is not a number and reads as 0, so the column is hidden although the catalogue
  // shows it.
  EXPECT_EQ(loaded.Find("[qmv_batches_status].batch_name")->visible, 0);
  // batch_name is hidden now; entity at place 1, the batch owner at place 7 (the list's end).
  EXPECT_EQ(loaded.orderview_fields,
            (std::vector<std::string>{"[qmv_doc_status].doc_creation", "[qmv_batches_status].entity_id",
                                      "[jt].[docpos]", "[qmv_users_2].name AS batch_owner_name"}));
  ASSERT_EQ(loaded.sort_fields.size(), 1u);
  // The sort type is kept as read, with no check against the values 1 and 2 used elsewhere.
  EXPECT_EQ(loaded.sort_fields[0].type, 7);
  ASSERT_EQ(loaded.def_filters.size(), 1u);
  // A connective that is not known is read as AND.
  EXPECT_EQ(loaded.def_filters[0].andor, "AND");

  // A view naming both columns keeps its own order.
  const varn_docview_definition named = Loaded(
      "<varn_view><view_fields>"
      "<view_field view_fields_dbname=\"[qmv_batches_status].entity_id\" view_fields_visible=\"0\"/>"
      "<view_field view_fields_dbname=\"[qmv_users_2].name AS batch_owner_name\" view_fields_visible=\"1\"/>"
      "</view_fields><orderview_fields>"
      "<orderview_field view_fields_dbname=\"[qmv_users_2].name AS batch_owner_name\"/>"
      "</orderview_fields></varn_view>");
  // The entity is named as hidden and stays out, and the owner keeps its place. Columns are added
  // just when the view does not mention them.
  EXPECT_EQ(named.orderview_fields, (std::vector<std::string>{"[qmv_users_2].name AS batch_owner_name"}));
}

TEST_F(DocViewXmlTest, TextThatIsNoXmlLeavesTheDefinitionAlone) {
  varn_docview_definition definition = Catalogue();
  // Catalogue() sets no column sizes, so this entry would show a load that cleared or replaced the
  // definition before it failed.
  definition.map_column_sizes = {{1, 50}};
  std::string error;
  // The elements are not closed, so the text is not well-formed XML. The load must return false
  // with a message and keep the old values.
  EXPECT_FALSE(varn_docview_apply_xml("<varn_view><view_fields>", definition, error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(definition.map_column_sizes, (std::map<int, int>{{1, 50}}));
  EXPECT_EQ(definition.orderview_fields, Catalogue().orderview_fields);
}

TEST(DocListFormat, CellsShowByTypeAndIconsByName) {
  const std::map<std::string, std::map<std::string, std::string>> lists = {{"colores", {{"rojo", "red.png"}}}};
  varn_DocList_Format format;
  // The format keeps a pointer to the lists, so they are declared before it and outlive it.
  format.list_icons = &lists;
  // The three callbacks return their argument behind a prefix of their own, so the expected icon
  // or tooltip shows which one was called.
  format.batch_icon = [](const std::string& state) { return "batch:" + state; };
  format.doc_icon = [](const std::string& state) { return "doc:" + state; };
  format.doc_tooltip = [](const std::string& state) { return "tip:" + state; };
  struct Case {
    std::string name;
    int type;
    std::optional<std::string> value;
    std::string text, icon, tooltip;
  };
  // NULL numbers show as 0 or 0.00 by their type. Column names choose the icon: doc_status asks
  // doc_icon and doc_tooltip, while status asks batch_icon and has no tooltip. In
  // "usr$lst$colores$edt$Color" the part after "lst$" names the list, and the value is looked up
  // in it; "verde" is not there, so it gets no icon. "usr$edt$lst" does not begin with "usr$lst$"
  // and is no list column.
  const std::vector<Case> cases = {
      {"docpos", 3, std::nullopt, "0", "", ""},
      {"Importe", 5, std::nullopt, "0.00", "", ""},
      {"Importe", 5, "1234.5", "1234.50", "", ""},
      {"Unidades", 3, "12", "12", "", ""},
      {"Fecha", 135, "2024-05-15 00:00:00", "2024-05-15 00:00:00", "", ""},
      {"doc_status", 202, "manual_index", "manual_index", "doc:manual_index", "tip:manual_index"},
      {"status", 202, "processed", "processed", "batch:processed", ""},
      {"val_status", 202, "1", "1", "qmv/icons_o/16x16/check_green.png", ""},
      {"val_status", 202, "0", "0", "qmv/icons_o/16x16/error_red.png", ""},
      {"entity_id", 202, "E1", "E1", "qmv/icons_o/16x16/office_building2.png", ""},
      {"doc_processed", 3, "1", "1", "qmv/icons_o/16x16/eye_scan.png", ""},
      {"doc_processed", 3, std::nullopt, "0", "qmv/icons_o/16x16/hourglass.png", ""},
      {"usr$lst$colores$edt$Color", 202, "rojo", "rojo", "qmv/icons_o/16X16/red.png", ""},
      {"usr$lst$colores$edt$Color", 202, "verde", "verde", "", ""},
      {"usr$edt$lst", 202, "rojo", "rojo", "", ""},
  };
  for (const Case& c : cases) {
    const varn_DocList_Cell cell = format.Cell(c.name, c.type, c.value);
    EXPECT_EQ(cell.text, c.text) << c.name;
    EXPECT_EQ(cell.icon, c.icon) << c.name;
    EXPECT_EQ(cell.tooltip, c.tooltip) << c.name;
  }
}

// A dbname is cut in two ways: the column without its alias or outer spaces, and the name the
// result set uses, which is the alias or else the part after the dot. Within brackets a doubled
// "]]" stands for one "]". When flags name several user lists, the last one counts.
TEST(DocViewField, ColumnsAliasesAndResultNames) {
  EXPECT_EQ(varn_docview_column_of("[qmv_users_1].name AS doc_creator_name"), "[qmv_users_1].name");
  EXPECT_EQ(varn_docview_column_of("[qmv_batches_status].batch_errors "), "[qmv_batches_status].batch_errors");
  EXPECT_EQ(varn_docview_result_name("[qmv_users_1].name AS doc_creator_name"), "doc_creator_name");
  EXPECT_EQ(varn_docview_result_name("[qmv_doc_status].doc_status"), "doc_status");
  EXPECT_EQ(varn_docview_result_name("[qmv_jt_x_1].[usr$lst$a]]b$C]"), "usr$lst$a]b$C");
  EXPECT_EQ(varn_docview_user_list("lst=users|usrlst=a|allowsedit|usrlst=b"), "b");
}

TEST(DocViewCsv, AValueIsWrittenByItsColumnsStoredType) {
  struct Case {
    const char* name;
    std::optional<std::string> value;
    int db_type;
    std::string line;  // the value alone on a line of the file
  };
  // A carriage return is written as the text <CR> and a line feed is dropped, so one record stays
  // on one line. Text starting with "=", "@" or a tab gets an apostrophe, which keeps a
  // spreadsheet from running it as a formula; "-12.5" starts with a sign but is a number and stays
  // as it is. NULL and empty text look the same in the file.
  const std::vector<Case> cases = {
      {"two quotes between three letters", "a\"b\"c", 202, "\"a\"\"b\"\"c\"\n"},
      {"CR LF between two words", "one\r\ntwo", 202, "\"one<CR>two\"\n"},
      {"a lone line feed", "one\ntwo", 202, "\"onetwo\"\n"},
      {"NULL", std::nullopt, 202, "\"\"\n"},
      {"NULL number", std::nullopt, 3, "\"\"\n"},
      {"a formula", "=SUM(A1:A9)", 202, "\"'=SUM(A1:A9)\"\n"},
      {"a command", "@cmd;x", 202, "\"'@cmd;x\"\n"},
      {"a tab first", "\tx", 202, "\"'\tx\"\n"},
      {"a negative number as text", "-12.5", 202, "\"-12.5\"\n"},
      {"a negative number", "-12.5", 5, "\"-12.5\"\n"},
      {"a whole number", "42", 3, "\"42\"\n"},
      {"a date as read", "2024-05-01 10:00:00", 135, "\"2024-05-01 10:00:00\"\n"},
      {"a separator", "a;b", 202, "\"a;b\"\n"},
  };
  // Runs the value and the line function together, since the expected text holds the work of both:
  // the apostrophe and the quoting.
  for (const Case& c : cases) EXPECT_EQ(CsvLine({varn_docview_csv_value(c.value, c.db_type)}, ';'), c.line) << c.name;
}

TEST(DocViewCsv, TheHeaderHasTheIdsAndTheLabelsOfTheDisplayedCatalogueColumns) {
  varn_docview_definition definition = Catalogue();
  // No RebuildLabels() follows, so the header has to use the name now in the field.
  definition.Find("[jt].[docpos]")->viewname = "Pos \"n\";º";
  // The middle name is not in the catalogue and gets no header cell. The two id columns come first
  // although they are not in the display order.
  definition.orderview_fields = {"[jt].[docpos]", "[not].[in catalogue]", "[qmv_batches_status].batch_name"};
  const std::vector<std::string> header = varn_docview_csv_header(definition);
  EXPECT_EQ(header,
            (std::vector<std::string>{"id_batch", "id_doc", "Pos \"n\";º", "L [qmv_batches_status].batch_name"}));
  EXPECT_EQ(CsvLine(header, ';'),
            "\"id_batch\";\"id_doc\";\"Pos \"\"n\"\";º\";\"L [qmv_batches_status].batch_name\"\n");
}

// Reconciling removes hidden columns and repeats, then inserts visible columns that are missing at
// their catalogue index, or at the end when the list is shorter.
TEST(DocViewField, DisplayedColumnsFollowTheCataloguesVisibility) {
  struct Case {
    const char* name;
    std::vector<std::string> hidden;  // dbnames made hidden
    std::vector<std::string> shown;   // dbnames made visible
    std::vector<std::string> order, expected;
  };
  const std::string batch = "[qmv_batches_status].batch_name", entity = "[qmv_batches_status].entity_id",
                    pos = "[jt].[docpos]", errors = "[qmv_batches_status].batch_errors ",
                    owner = "[qmv_users_2].name AS batch_owner_name";
  // In the last case docpos has catalogue index 2, counted over the whole list with the unknown
  // column at 0, so it lands between batch_name and entity_id. In the fourth, entity_id goes to 1,
  // docpos to 2 and batch_errors to 3, each insertion making room for the next.
  const std::vector<Case> cases = {
      {"a hidden column goes", {entity}, {}, {batch, entity, pos}, {batch, pos}},
      {"a column listed twice is listed once", {}, {}, {pos, batch, pos, entity}, {pos, batch, entity}},
      {"a shown column comes at its catalogue place", {}, {}, {batch, pos}, {batch, entity, pos}},
      {"past the end it is appended", {}, {errors}, {batch}, {batch, entity, pos, errors}},
      {"a column outside the catalogue stays", {}, {}, {"[x].[y]", batch, entity}, {"[x].[y]", batch, pos, entity}},
  };
  for (const Case& c : cases) {
    varn_docview_definition definition;
    for (const std::string& dbname : {batch, entity, pos}) {
      view_field field;
      field.dbname = dbname;
      field.visible = 1;
      definition.view_fields.push_back(field);
    }
    // These two keep the default visibility, which has to be hidden, or they would turn up in the
    // expected lists. They sit at indexes 3 and 4, after the visible three.
    for (const std::string& dbname : {errors, owner}) {
      view_field field;
      field.dbname = dbname;
      definition.view_fields.push_back(field);
    }
    // Visibility is changed before the call because the call reads it from the fields.
    for (const std::string& dbname : c.hidden) definition.Find(dbname)->visible = 0;
    for (const std::string& dbname : c.shown) definition.Find(dbname)->visible = 1;
    definition.orderview_fields = c.order;
    varn_docview_reconcile_display(definition);
    EXPECT_EQ(definition.orderview_fields, c.expected) << c.name;
  }
}

}  // namespace
