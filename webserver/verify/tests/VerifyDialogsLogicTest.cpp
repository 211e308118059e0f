// The rules of the workspace's grid and dialogs that do not need a browser: which fields get
// a column, the text filters, the stored widths, the history's batch limits and row keys,
// the field information message, note states, the escaping of note headings and where the
// document-type viewer draws a capture zone.

#include <webserver/verify/qmk_batch_tableview.h>
#include <webserver/verify/qmk_dlg_showobj_info.h>
#include <webserver/verify/qmk_dlg_viewnotes.h>
#include <webserver/verify/qmk_history_dialog.h>
#include <webserver/verify/qmk_history_panel.h>
#include <webserver/verify/qmk_table_notes.h>
#include <webserver/verify/varn_fsitem_info_tree.h>

#include <core/batch/varn_fs.h>
#include <core/job/varn_user_field_info.h>

#include <gtest/gtest.h>

namespace {

// Each case puts at most one property on an otherwise plain field, so the result can be traced to
// that property. A data-template group, a group heading and an inactive field get no column even
// for an administrator, while visible_to=administrators takes the column away only from other
// users. A heading property set to "false" counts as no heading.
TEST(BatchGridColumns, FieldsThatGetAColumn) {
  struct Case {
    const char* property;
    const char* value;
    bool administrator;
    bool column;
  } cases[] = {
      {"", "", false, true},
      {"xsd_group", "1", true, false},
      {"webgroup_heading", "true", true, false},
      {"webgroup_heading", "false", false, true},
      {"visible_to", "administrators", false, false},
      {"visible_to", "administrators", true, true},
      {"visible_to", "everybody", false, true},
      {"active", "0", true, false},
      {"active", "1", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.property) + "=" + c.value + (c.administrator ? " admin" : ""));
    varn_user_field_info field("Importe", varn_user_field_info::type_amount);
    // The first case has an empty name, so the field keeps no property at all and shows the
    // default: a column for everyone.
    if (*c.property) field.set_property(c.property, c.value);
    EXPECT_EQ(qmk_batch_tableview::IsFieldColumn(field, c.administrator), c.column);
  }
}

// The words are joined by "and": 0003 with cobalto passes, 0003 with acme fails because acme is
// not in the row text. An empty word list filters nothing out. Words and row text are both lower
// case here, so these cases say nothing about how case is handled.
TEST(BatchGridFilter, EveryWordMustOccur) {
  const std::string third = "0003 03/12/2026 doce cobalto zeta";
  struct Case {
    std::vector<std::string> words;
    bool match;
  } cases[] = {
      {{}, true}, {{"0003", "cobalto"}, true}, {{"0003", "acme"}, false}, {{"zeta"}, true}, {{"0004"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    EXPECT_EQ(qmk_batch_tableview::MatchesWords(c.words, third), c.match);
  }
  // The argument is the zero-based position in the tree and the text is one-based, padded to four
  // digits, so 41 gives 0042.
  EXPECT_EQ(qmk_batch_tableview::DocumentNumber(0), "0001");
  EXPECT_EQ(qmk_batch_tableview::DocumentNumber(41), "0042");
}

TEST(BatchGridParams, KeysAndWidths) {
  // The spelling of both keys is part of the contract: a width stored under one spelling is not
  // found again under another.
  EXPECT_EQ(qmk_batch_tableview::ColumnWidthKey("Facturas", 3), "qmk_batch_tableview_Facturas_3");
  EXPECT_EQ(qmk_batch_tableview::HiddenColumnsKey("ABC"), "ABC|hidden_columns");
  // Widths are written with four decimals but read back as whole pixels by cutting the fraction,
  // so 99.9 becomes 99 and not 100. An empty text, as when nothing was stored, gives 0.
  EXPECT_EQ(qmk_batch_tableview::WidthText(153), "153.0000");
  EXPECT_EQ(qmk_batch_tableview::WidthFromText("153.0000"), 153);
  EXPECT_EQ(qmk_batch_tableview::WidthFromText("99.9"), 99);
  EXPECT_EQ(qmk_batch_tableview::WidthFromText(""), 0);
}

// What ties an entry to the batch depends on its activity. OpenDocument needs the batch id in its
// description and the type "document", so "open B1" on a batch entry is dropped. BatchOpened is
// matched by its object id instead. The two comment activities are kept whatever they refer to,
// and a login is dropped.
TEST(HistoryPanel, EntriesKeptForTheOpenBatch) {
  const std::string batch = "B1";
  struct Case {
    const char* activity;
    const char* description;
    const char* type;
    const char* id;
    bool kept;
  } cases[] = {
      {"OpenDocument", "open B1", "document", "D1", true},
      {"OpenDocument", "open B2", "document", "D1", false},
      {"OpenDocument", "open B1", "batch", "B1", false},
      {"DocumentCommented", "other batch", "document", "D9", true},
      {"DocumentTypeCommented", "", "document_type", "T1", true},
      {"BatchOpened", "", "batch", "B1", true},
      {"BatchOpened", "", "batch", "B2", false},
      {"Login", "", "user", "U1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.activity) + " " + c.type + "/" + c.id);
    qmk_history_dialog::Entry entry{"2026-12-21 10:00:00", c.activity, c.description, c.type, c.id};
    EXPECT_EQ(qmk_history_panel::KeepForBatch(entry, batch), c.kept);
  }
}

// The filter ignores case and runs over the parts joined into one line. "00 documentcommented"
// proves the joining, because it starts in the seconds of the time and goes on into the activity.
TEST(HistoryDialog, FilterMatchesAnyPartOfTheLine) {
  qmk_history_dialog::Entry entry{"2026-12-21 10:15:00", "DocumentCommented", "Facturas/Lote1", "document", "ABC-1"};
  for (const char* filter : {"", "2026-12-21 10:15", "documentcommented", "lote1", "abc-1", "00 documentcommented"}) {
    SCOPED_TRACE(filter);
    EXPECT_TRUE(qmk_history_dialog::MatchesFilter(entry, filter));
  }
  EXPECT_FALSE(qmk_history_dialog::MatchesFilter(entry, "batch"));
  // This type/id form is the one that ApplyRowKey takes apart in the next test, so the two must
  // change together.
  EXPECT_EQ(qmk_history_dialog::RowKey(entry), "document/ABC-1");
}

TEST(HistoryPanel, RowKeyNarrowsTheDocuments) {
  varn_fs tree;
  varn_item* first = tree.add_document();
  varn_item* second = tree.add_document();
  varn_item* third = tree.add_document();
  first->set_FieldValue("shared_type_id", "T1");
  second->set_FieldValue("shared_type_id", "T2");
  third->set_FieldValue("shared_type_id", "T1");
  // The lambda reads the live flags through references and gives one digit per document, so "010"
  // means that only the second is visible.
  auto visible = [&] {
    return std::to_string(first->visible) + std::to_string(second->visible) + std::to_string(third->visible);
  };
  EXPECT_TRUE(qmk_history_panel::ApplyRowKey(tree, "document/" + second->get_guid()));
  EXPECT_EQ(visible(), "010");
  // The previous key had hidden the first and third documents. Getting "101" shows that a new key
  // sets the flags afresh and does not narrow the earlier result further.
  EXPECT_TRUE(qmk_history_panel::ApplyRowKey(tree, "document_type/T1"));
  EXPECT_EQ(visible(), "101");
  // The id exists in the tree, but "batch" is not a kind that narrows documents. The call must
  // answer false and leave the flags from the previous key alone.
  EXPECT_FALSE(qmk_history_panel::ApplyRowKey(tree, "batch/" + second->get_guid()));
  EXPECT_EQ(visible(), "101");
}

// Only the state "0" brings out the stored message; with "1", an empty state or no state, a
// leftover message is ignored. Every "Error:" is removed, not just the first, so "Error:uno
// Error:dos" becomes "uno dos". The space after the colon stays, hence the leading blank in the
// first case.
TEST(FieldInformation, MessageByCheckState) {
  struct Case {
    const char* state;  // nullptr: no value
    const char* message;
    const char* shown;
    bool failed;
  } cases[] = {
      {"0", "Error: El importe no es válido", " El importe no es válido", true},
      {"0", "Error:uno Error:dos", "uno dos", true},
      {"1", "Error: stale", "Field OK.", false},
      {nullptr, "", "Field OK.", false},
      {"", "Error: x", "Field OK.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state ? c.state : "(none)");
    varn_fs tree;
    varn_item* document = tree.add_document();
    if (c.state) document->set_FieldValue("sysval_Importe", c.state);
    document->set_FieldValue("sysval_txt_Importe", c.message);
    // Starting from the opposite of the expected value makes the later check fail if CheckMessage
    // leaves its output argument unwritten.
    bool failed = !c.failed;
    EXPECT_EQ(qmk_dlg_showobj_info::CheckMessage(*document, "Importe", failed), c.shown);
    EXPECT_EQ(failed, c.failed);
  }
}

// A state without an icon of its own, such as DELETED or the empty one, falls back to the
// unchecked box that PENDING uses.
TEST(Notes, StatesAndHeadings) {
  struct Case {
    const char* state;
    const char* icon;
  } cases[] = {
      {"SOLVED", "checkbox.png"},  {"PENDING", "checkbox_unchecked.png"}, {"WARNING", "about.png"},
      {"INFO", "information.png"}, {"DELETED", "checkbox_unchecked.png"}, {"", "checkbox_unchecked.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    EXPECT_EQ(qmk_table_notes::StateIcon(c.state), std::string("qmv/icons_o/24x24/") + c.icon);
  }
  EXPECT_EQ(qmk_dlg_viewnotes::NewNoteState(true), "INFO");
  EXPECT_EQ(qmk_dlg_viewnotes::NewNoteState(false), "PENDING");
  // The image tag belongs to the heading and stays markup, while the author's name is escaped, so
  // a name with tags in it is read as text and not rendered.
  EXPECT_EQ(qmk_table_notes::AuthorHeading("<b>eve</b>"),
            "<h4><img src='qmv/icons_o/24x24/user.png'/>&lt;b&gt;eve&lt;/b&gt;</h4>");
}

// The filter passes when it occurs in either the name or the value: DOC_ is found in doc_status,
// INDEX in manual_index, and page in neither. The underscore is an ordinary character here.
TEST(ItemInformationTree, FilterOnNameOrValueInAnyCase) {
  struct Case {
    const char* filter;
    bool passes;
  } cases[] = {
      {"", true}, {"DOC_", true}, {"status", true}, {"INDEX", true}, {"manual_index", true}, {"page", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    EXPECT_EQ(varn_fsitem_info_tree::PassesFilter(c.filter, "doc_status", "manual_index"), c.passes);
  }
}

}  // namespace
