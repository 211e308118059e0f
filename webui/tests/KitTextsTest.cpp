// The kit's own texts come from the application's localized strings under the kit's keys,
// in English when the application gives none; the calendar's week starts as the locale's.
#include "SpanishTexts.h"

#include <webui/WApplication.h>
#include <webui/WContainerWidget.h>
#include <webui/WDateEdit.h>
#include <webui/WIntValidator.h>
#include <webui/WLocale.h>
#include <webui/WMessageBox.h>
#include <webui/WPushButton.h>
#include <webui/web/EventDispatcher.h>

#include <gtest/gtest.h>

#include <regex>

namespace webui {
namespace {

// Neither the box nor the validator is given the application, so they find its strings through the
// live one, which has to be created first.
TEST(LocalizedStringsTest, TheKitsOwnTextsComeFromTheApplicationsStringsElseInEnglish) {
  WApplication app{WEnvironment()};
  app.setLocalizedStrings(std::make_shared<SpanishTexts>());
  WMessageBox box("Pregunta", "¿Seguro?", Icon::Question,
                  StandardButton::Ok | StandardButton::Yes | StandardButton::No | StandardButton::Cancel);
  struct Case {
    StandardButton button;
    const char* text;
  };
  // "No" is not in the strings: that text alone stays the kit's.
  const Case cases[] = {{StandardButton::Ok, "Aceptar"},
                        {StandardButton::Yes, "Sí"},
                        {StandardButton::No, "No"},
                        {StandardButton::Cancel, "Cancelar"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Stops the test before the next line would read the text of a missing button.
    ASSERT_NE(box.button(c.button), nullptr);
    EXPECT_EQ(box.button(c.button)->text(), c.text);
  }
  box.setClosable(true);
  EXPECT_NE(box.html().find("aria-label=\"Cerrar\""), std::string::npos);
  WIntValidator validator(1, 10);
  // The value 0 lies below the range 1 to 10, and the message must carry the bound that was
  // broken. The same validator answers in English further down, so the text is looked up at each
  // validation and not kept from construction.
  EXPECT_EQ(validator.validate("0").message(), "El número debe ser como mínimo 1");

  // Taking the strings away brings back the kit's English texts; a second box is built to show
  // them.
  app.setLocalizedStrings(nullptr);
  WMessageBox english("Question", "Sure?", Icon::Question, StandardButton::Ok | StandardButton::Cancel);
  EXPECT_EQ(english.button(StandardButton::Ok)->text(), "Ok");
  EXPECT_EQ(english.button(StandardButton::Cancel)->text(), "Cancel");
  english.setClosable(true);
  EXPECT_NE(english.html().find("aria-label=\"Close\""), std::string::npos);
  EXPECT_EQ(validator.validate("0").message(), "The number must be at least 1");
  EXPECT_EQ(validator.validate("11").message(), "The number may be at most 10");
}

// Days count from 1 for Monday to 7 for Sunday. A region decides over the language: "es-us" gives
// 7 and "en-GB" gives 1. It may follow "-" or "_" and be in lower case. Without a region only
// English starts on Sunday, and an empty name gives Monday.
TEST(LocaleTest, TheWeekStartsOnSundayInEnglishOfNoRegionAndInTheUsAndCanadaElseOnMonday) {
  struct Case {
    const char* locale;
    int firstDay;
  };
  const Case cases[] = {{"es-ES", 1}, {"es", 1},    {"es_AR", 1}, {"en-GB", 1}, {"de-DE", 1}, {"", 1},
                        {"en", 7},    {"en-US", 7}, {"en_CA", 7}, {"fr-CA", 7}, {"es-us", 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    EXPECT_EQ(WLocale(c.locale).firstDayOfWeek(), c.firstDay);
  }
}

// The calendar of a date edit showing 5 March 2020 (a Thursday), opened as the glue opens it.
std::string openCalendar(WApplication& app) {
  // The application's root owns the edit, so the pointer lasts as long as app does.
  auto* edit = app.root()->addNew<WDateEdit>();
  edit->setDate(WDate(2020, 3, 5));
  // The popup is opened by an event addressed to the edit's id, and the HTML is read only
  // afterwards, when it contains the calendar.
  EventDispatcher::process(app, {{"_s", "js:cal"}, {"_w", edit->id()}, {"_a0", "open"}}, 0);
  EXPECT_TRUE(edit->isPopupVisible());
  return edit->html();
}

// What the calendar's head shows: the month, then each day column as "title:text".
std::vector<std::string> calendarHeads(const std::string& html) {
  std::vector<std::string> heads;
  std::smatch month;
  // If no month is found, nothing takes its place: the list then begins with a day and fails the
  // comparison.
  if (std::regex_search(html, month, std::regex("webui-cal-head\">.*?<span>([^<]*)</span>"))) heads.push_back(month[1]);
  // Needs a name of its own because the iterators below keep a pointer to the expression while
  // they walk the text.
  const std::regex day("<th title=\"([^\"]*)\">([^<]*)</th>");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), day); it != std::sregex_iterator(); ++it)
    heads.push_back((*it)[1].str() + ":" + (*it)[2].str());
  return heads;
}

// The day of the calendar's first cell.
std::string firstCell(const std::string& html) {
  // The search stops at the first match, which is the top left day; without one the result is
  // empty.
  std::smatch pick;
  return std::regex_search(html, pick, std::regex("data-cal=\"pick:([0-9-]+)\"")) ? pick[1].str() : "";
}

TEST(DateEditTest, TheCalendarNamesMonthsAndDaysInTheSessionsLanguageAndStartsTheWeekAsItsLocale) {
  struct Case {
    const char* locale;
    // Separate from the locale because the two act on different things: the strings choose the
    // names, the locale chooses the first day of the week.
    bool spanish;  // the application gives the Spanish strings
    std::vector<std::string> heads;
    const char* firstCell;
  };
  // 1 March 2020 was a Sunday. A week starting on Sunday therefore opens with that day, while one
  // starting on Monday has to reach back to 24 February.
  const Case cases[] = {
      {"es-ES",
       true,
       {"marzo 2020", "lunes:L", "martes:M", "miércoles:X", "jueves:J", "viernes:V", "sábado:S", "domingo:D"},
       "2020-02-24"},
      {"en-US",
       false,
       {"March 2020", "Sunday:Su", "Monday:Mo", "Tuesday:Tu", "Wednesday:We", "Thursday:Th", "Friday:Fr",
        "Saturday:Sa"},
       "2020-03-01"},
      {"",
       false,
       {"March 2020", "Monday:Mo", "Tuesday:Tu", "Wednesday:We", "Thursday:Th", "Friday:Fr", "Saturday:Sa",
        "Sunday:Su"},
       "2020-02-24"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    WApplication app{WEnvironment()};
    // Locale and strings are set before the calendar is opened, since its HTML is produced from
    // them.
    app.setLocale(WLocale(c.locale));
    if (c.spanish) app.setLocalizedStrings(std::make_shared<SpanishTexts>());
    std::string html = openCalendar(app);
    EXPECT_EQ(calendarHeads(html), c.heads);
    EXPECT_EQ(firstCell(html), c.firstCell);
  }
}

}  // namespace
}  // namespace webui
