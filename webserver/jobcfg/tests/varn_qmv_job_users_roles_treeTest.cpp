/*
 * Checks the fixed rows of the users-by-role tree and the text each role item gets from its stored
 * state. It needs no session or database, because RoleItemText takes the stored value and the
 * translation function as arguments.
 */
#include <webserver/jobcfg/varn_qmv_job_users_roles_tree.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <optional>
#include <string>

namespace {

// The role items' texts, untranslated, with the state parameter absent, "1" and "0"; the
// pre-classification role reads "job_flow_processing" (default "1").
TEST(varn_qmv_job_users_roles_treeTest, RoleItemTextsFollowTheStoredStateOrItsDefault) {
  struct Case {
    varn_roles role;
    std::optional<std::string> stored;
    std::string text;
  };
  // An absent value takes the role's default, which is not the same as "0": pre-classification
  // reads active when absent and inactive with "0". The text "true" counts as inactive even for a
  // role that is active by default. The batch creation role shows no state at all.
  const Case cases[] = {
      {varn_role_cancreatebatches, std::nullopt, "Usuarios que pueden crear lotes"},
      {varn_role_cancreatebatches, "0", "Usuarios que pueden crear lotes"},
      {varn_role_preclass, std::nullopt, "Usuarios pre-clasificación(Activo)"},
      {varn_role_preclass, "0", "Usuarios pre-clasificación(Inactivo)"},
      {varn_role_postclass, std::nullopt, "Usuarios pos-clasificación(Inactivo)"},
      {varn_role_postclass, "1", "Usuarios pos-clasificación(Activo)"},
      {varn_role_template_cfg, std::nullopt, "Editores de plantillas(Activo)"},
      {varn_role_template_cfg, "0", "Editores de plantillas(Inactivo)"},
      {varn_role_index, std::nullopt, "Operadores de entrada de datos y corrección(Activo)"},
      {varn_role_index, "true", "Operadores de entrada de datos y corrección(Inactivo)"},
      {varn_role_approval, std::nullopt, "Aprobación de documentos(Inactivo)"},
      {varn_role_approval, "1", "Aprobación de documentos(Activo)"},
  };
  const auto& rows = varn_qmv_job_users_roles_tree::RoleRows();
  // Stops the test on a wrong size, as the loop below would otherwise read past the six entries of
  // order.
  ASSERT_EQ(rows.size(), 6u);
  const varn_roles order[] = {varn_role_cancreatebatches, varn_role_preclass, varn_role_postclass,
                              varn_role_template_cfg,     varn_role_index,    varn_role_approval};
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].role, order[i]);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.role == c.role; });
    // Must be fatal, since the next check dereferences row.
    ASSERT_NE(row, rows.end());
    EXPECT_EQ(varn_qmv_job_users_roles_tree::RoleItemText(*row, c.stored, [](const std::string& t) { return t; }),
              c.text);
  }
}

}  // namespace
