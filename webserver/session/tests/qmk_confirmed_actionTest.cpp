#include "qmk_confirmed_action.h"

#include <gtest/gtest.h>

namespace {

// Outside a session the text is its own translation, so only the filling and escaping show.
TEST(ConfirmedAction, TheQuestionShowsItsValuesAsPlainTextInOrder) {
  const struct {
    qmk_question question;
    const char* shown;
  } cases[] = {
      {{"Acción", "¿Está seguro?"}, "¿Está seguro?"},
      {{"Atención", "¿Desea eliminar la configuración '%s'?", {"EUR"}},
       "¿Desea eliminar la configuración &#39;EUR&#39;?"},
      // A value is never markup, nor a pattern for the next one.
      {{"Atención", "%s y %s", {"<b>%s</b>", "a & b"}}, "&lt;b&gt;%s&lt;/b&gt; y a &amp; b"},
      {{"Atención", "Borrar %s de %s", {"uno"}}, "Borrar uno de %s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question.text);
    EXPECT_EQ(qmk_question_text(c.question), c.shown);
  }
}

}  // namespace
