// The trigger dialogs' codes and labels, the anchor's page proposal, the document-type panel's
// lock and status table and the task list's row rules, without a browser.
#include <webserver/panels/qmk_dlg_create_anchor_trigger.h>
#include <webserver/panels/qmk_trigger_codes.h>
#include <webserver/panels/qmk_trigger_panel.h>
#include <webserver/panels/varn_doctype_config_tasks.h>
#include <webserver/panels/varn_doctype_props.h>

#include <core/batch/varn_item.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Code to label is many-to-one, so the way back is not an exact inverse. A negative code reads
// "Actual" whatever its number, and "Actual" turns into minus the page passed in: -5 becomes
// "Actual", which on page 3 reads back as -3. Code 7 has no label, and its empty label returns the
// fallback, 42.
TEST(TriggerCodes, PagesAndLabelsGoBothWays) {
  struct Case {
    int code;
    const char* label;
    int read_back;  // on page 3
  } cases[] = {{0, "Primera", 0},  {1, "Última", 1},        {-3, "Actual", -3},
               {-5, "Actual", -3}, {99999, "Todas", 99999}, {88888, "Primera y última", 88888},
               {7, "", 42}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(TriggerPageLabel(c.code), c.label);
    EXPECT_EQ(TriggerPageCode(c.label, 3, 42), c.read_back);
  }
}

// The second argument of both code lookups is the value returned for an unknown label; -9 and "x"
// are picked so that a failed lookup can't pass for a real code.
TEST(TriggerCodes, AreasAndActionsGoBothWays) {
  ASSERT_EQ(TriggerAreaChoices().size(), 5u);
  for (const qmk_trigger_choice& area : TriggerAreaChoices()) {
    EXPECT_EQ(TriggerAreaCode(area.label, -9), area.code);
    EXPECT_EQ(TriggerAreaLabel(area.code), area.label);
  }
  EXPECT_EQ(TriggerAreaLabel(0), "Área seleccionada");
  EXPECT_EQ(TriggerAreaLabel(4), "Columna página completa");
  EXPECT_EQ(TriggerAreaCode("otra", -9), -9);
  // The anchor dialog offers the areas 1 to 4 only, near the word first.
  ASSERT_EQ(qmk_dlg_create_anchor_trigger::AnchorAreaChoices().size(), 4u);
  // The order is part of the contract here, not just the set: code 2 must come first.
  EXPECT_EQ(qmk_dlg_create_anchor_trigger::AnchorAreaChoices()[0].code, 2);
  for (const qmk_trigger_choice& area : qmk_dlg_create_anchor_trigger::AnchorAreaChoices()) EXPECT_NE(area.code, 0);

  ASSERT_EQ(TriggerActions().size(), 14u);
  // The first and last entries pin the order of the fourteen actions as well as their number.
  EXPECT_STREQ(TriggerActions()[0].code, "splitfirstpage");
  EXPECT_STREQ(TriggerActions()[13].code, "flagdocument");
  for (const qmk_trigger_action& action : TriggerActions()) {
    EXPECT_EQ(TriggerActionCode(TriggerActionLabel(action.code), "x"), action.code);
  }
  EXPECT_EQ(TriggerActionLabel("hideTrigger"), "Ocultar zona");
  EXPECT_EQ(TriggerActionLabel("hrefline"), "Crear línea de referencia horizontal");
  EXPECT_EQ(TriggerActionCode("otra", "nothing"), "nothing");
}

// Page 1 proposes 0 even when it is also the last page, as in 1/1. Otherwise the last page
// proposes 1, so 2/2 gives 1, and a page in between proposes its negative number, so 2/5 gives -2.
TEST(TriggerCodes, TheAnchorProposesThePageShown) {
  struct Case {
    int page, count, proposed;
  } cases[] = {{1, 1, 0}, {1, 5, 0}, {5, 5, 1}, {2, 5, -2}, {2, 2, 1}};
  for (const Case& c : cases) EXPECT_EQ(ProposedTriggerPage(c.page, c.count), c.proposed) << c.page << "/" << c.count;
}

// A document without pages (or none) marks every trigger not found.
TEST(TriggerTree, NothingIsFoundWithoutPages) {
  varn_item document(nullptr, varn_item::document, "D");
  document.set_FieldValue("trigger_stat_NIF", "1", 0);  // the document's own value is no page's
  EXPECT_FALSE(qmk_trigger_panel::FoundOnPages(&document, "NIF"));
  EXPECT_FALSE(qmk_trigger_panel::FoundOnPages(nullptr, "NIF"));
}

// Activation's lock table: free, held by this user in this session, by this user in another
// session (shown open, but a click checks out again), by another user.
TEST(DocTypeProps, LockStatesAndStatusLabels) {
  // Status 0 is free even with a holder still recorded, as in the second row. The user is compared
  // before the session, so "luis" in session "s1" is other although the session matches. Braces
  // around an id make no difference: "{ana}" is "ana".
  struct Case {
    int editstatus;
    const char* holder;
    const char* identity;
    varn_doctype_lock state;
  } cases[] = {
      {0, "", "", varn_doctype_lock::free},
      {0, "ana", "s1", varn_doctype_lock::free},
      {1, "ana", "s1", varn_doctype_lock::mine},
      {1, "{ana}", "s1", varn_doctype_lock::mine},
      {1, "ana", "s2", varn_doctype_lock::mine_elsewhere},
      {1, "luis", "s1", varn_doctype_lock::other},
  };
  for (const Case& c : cases)
    EXPECT_EQ(varn_doctype_props::LockState(c.editstatus, c.holder, c.identity, "ana", "s1"), c.state)
        << c.editstatus << " " << c.holder << " " << c.identity;
  EXPECT_EQ(varn_doctype_props::StatusLabel("toconfigure"), "No configurado");
  EXPECT_EQ(varn_doctype_props::StatusLabel("configured"), "Configurado");
  EXPECT_EQ(varn_doctype_props::StatusLabel("toreview"), "Necesita revisión");
  // The numeric statuses that RowStatus translates for the task list have no label here.
  EXPECT_EQ(varn_doctype_props::StatusLabel("1"), "");
}

TEST(DocTypeTasks, RowMarksStatusesAndNames) {
  // The first row is held and configured at once: the hold decides its mark. The other two are not
  // held, so their status decides.
  struct Case {
    const char* editstatus;
    const char* status;
    const char* icon;
    const char* label;
  } cases[] = {{"1", "configured", "lock_open", "Check in tipo:"},
               {"0", "toreview", "signal_flag", "Revisar tipo:"},
               {"0", "toconfigure", "pencil", "Configurar tipo:"}};
  for (const Case& c : cases) {
    const auto [icon, label] = varn_doctype_config_tasks::TypeMark(c.editstatus, c.status);
    EXPECT_EQ(icon, c.icon);
    EXPECT_EQ(label, c.label);
  }
  EXPECT_EQ(varn_doctype_config_tasks::RowStatus("0"), "toconfigure");
  EXPECT_EQ(varn_doctype_config_tasks::RowStatus("1"), "configured");
  EXPECT_EQ(varn_doctype_config_tasks::RowStatus("toreview"), "toreview");
  // Eighty characters is the last length shown whole; the eighty-first is replaced by the dots,
  // not added before them.
  const std::string eighty(80, 'a');
  EXPECT_EQ(varn_doctype_config_tasks::ShownName(eighty), eighty);
  EXPECT_EQ(varn_doctype_config_tasks::ShownName(eighty + "b"), eighty + "...");
}

}  // namespace
