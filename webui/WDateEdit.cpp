/*
 * Holds a date as text in a line edit and draws a month calendar below it, steered by action
 * strings from the browser. The text is the only store of the date: date() parses it on every call
 * and setDate() writes it back through format_. Actions arrive in onCalendar(), which changes
 * open_ and shownMonth_ and asks for a repaint; render() then draws the popup from these two and
 * the limits. openCalendar() sets shownMonth_ before anything draws it.
 */
#include "WDateEdit.h"

#include "HtmlEscape.h"
#include "WLocale.h"
#include "WLocalizedStrings.h"

namespace webui {
namespace {

// The calendar's texts, Monday first, in English; each is also the last part of its key
// in the localized strings ("webui.WDateEdit.January", "webui.WDateEdit.Mo").
constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
constexpr const char* kDays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
constexpr const char* kDayHeads[] = {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};

std::string calendarText(const char* english) {
  return localizedText(std::string("webui.WDateEdit.") + english, english);
}

// The heads of the week's columns from its first day (1 Monday … 7 Sunday): the day's
// letters, its full name as the title.
void writeDayColumns(std::string& out, int firstDay) {
  for (int column = 0; column < 7; ++column) {
    // With firstDay 7 (Sunday), column 0 gives (7 - 1 + 0) % 7 = 6, Sunday, and column 1 gives 7 %
    // 7 = 0, Monday.
    int weekday = (firstDay - 1 + column) % 7;  // 0 Monday … 6 Sunday
    out += "<th";
    writeAttribute(out, "title", calendarText(kDays[weekday]));
    out += '>';
    appendEscaped(out, calendarText(kDayHeads[weekday]));
    out += "</th>";
  }
}

WDate firstOfMonth(const WDate& date) { return WDate(date.year(), date.month(), 1); }

// The calendar's actions as the glue sends them; a pick carries the day as yyyy-MM-dd.
constexpr const char* kPickPrefix = "pick:";
constexpr const char* kWireFormat = "yyyy-MM-dd";

}  // namespace

WDateEdit::WDateEdit() : calendarAction_(this, "cal") {
  calendarAction_.connect([this](const std::string& action) { onCalendar(action); });
}

void WDateEdit::setFormat(const std::string& format) {
  // Read under the old format before format_ changes, as the same text could mean another day
  // under the new one: 03/04/2024 in dd/MM/yyyy becomes 04/03/2024 in MM/dd/yyyy. Text that gives
  // no valid date is left as typed.
  WDate current = date();
  format_ = format;
  if (current.isValid()) setText(current.toString(format_));
}

WDate WDateEdit::date() const { return WDate::fromString(text(), format_); }

void WDateEdit::setDate(const WDate& date) {
  // A null or invalid date empties the field; an open calendar then keeps the month it shows.
  setText(date.isValid() ? date.toString(format_) : std::string());
  if (open_ && date.isValid()) {
    shownMonth_ = firstOfMonth(date);
    repaint();
  }
}

void WDateEdit::setBottom(const WDate& bottom) {
  bottom_ = bottom;
  if (open_) repaint();
}

void WDateEdit::setTop(const WDate& top) {
  top_ = top;
  if (open_) repaint();
}

void WDateEdit::setHidden(bool hidden) {
  // Forgets the popup, so that it does not come back by itself when the field is shown again.
  if (hidden) open_ = false;
  WLineEdit::setHidden(hidden);
}

void WDateEdit::setDisabled(bool disabled) {
  if (disabled) open_ = false;
  WLineEdit::setDisabled(disabled);
}

bool WDateEdit::allowed(const WDate& day) const {
  if (!day.isValid()) return false;
  // Both limits are inclusive, and a limit that is not valid does not restrict anything.
  if (bottom_.isValid() && day < bottom_) return false;
  return !(top_.isValid() && day > top_);
}

void WDateEdit::onCalendar(const std::string& action) {
  if (action == "open") return openCalendar();
  if (action == "close") return closeCalendar();
  // Stepping and picking need an open calendar: shownMonth_ is null before the first opening, and
  // an action that arrives after closing is dropped.
  if (!open_) return;
  if (action == "prev" || action == "next") {
    shownMonth_ = shownMonth_.addMonths(action == "prev" ? -1 : 1);
    return repaint();
  }
  // The day is read in the fixed wire format, whatever format_ is. Text that does not parse gives
  // a null date, which allowed() refuses.
  if (action.starts_with(kPickPrefix))
    pick(WDate::fromString(action.substr(std::string_view(kPickPrefix).size()), kWireFormat));
}

void WDateEdit::openCalendar() {
  if (open_) return;
  // Without a valid date in the text, the calendar starts at the server's today, or at the bottom
  // limit when today lies before it.
  WDate current = date();
  if (!current.isValid())
    current = bottom_.isValid() && WDate::currentServerDate() < bottom_ ? bottom_ : WDate::currentServerDate();
  shownMonth_ = firstOfMonth(current);
  open_ = true;
  repaint();
}

void WDateEdit::closeCalendar() {
  if (!open_) return;
  open_ = false;
  repaint();
}

void WDateEdit::pick(const WDate& day) {
  // Checked again although such days are drawn disabled, because the action text comes from the
  // browser.
  if (!allowed(day)) return;
  open_ = false;
  repaint();
  // Compared before setDate() rewrites the text. Picking the day already held closes the calendar
  // but emits nothing; otherwise changed() comes last, so its handlers read the new date.
  bool differs = day != date();
  setDate(day);
  if (differs) changed().emit();
}

void WDateEdit::render(std::string& out) const {
  openTag(out, "span");
  std::string extra = " id=\"" + id() + "-i\" type=\"text\" class=\"form-control\" value=\"" + escapeHtml(text()) +
                      "\" autocomplete=\"off\" data-cal=\"open\"";
  addControlAttributes(extra, true);
  out += "<input" + extra + ">";
  if (open_) renderCalendar(out);
  out += "</span>";
}

void WDateEdit::renderCalendar(std::string& out) const {
  out += "<div class=\"webui-calendar dropdown-menu show\"><div class=\"webui-cal-head\">";
  out += "<button type=\"button\" class=\"btn btn-sm\" data-cal=\"prev\">&lsaquo;</button><span>";
  appendEscaped(out, calendarText(kMonths[shownMonth_.month() - 1]) + " " + std::to_string(shownMonth_.year()));
  out += "</span><button type=\"button\" class=\"btn btn-sm\" data-cal=\"next\">&rsaquo;</button></div><table><tr>";
  const int firstDay = WLocale::currentLocale().firstDayOfWeek();
  writeDayColumns(out, firstDay);
  out += "</tr>";
  WDate selected = date();
  WDate today = WDate::currentServerDate();
  // Adding 7 keeps the remainder from going negative: a month that starts on Monday (1) in a week
  // from Sunday (7) goes back (1 - 7 + 7) % 7 = 1 day.
  WDate day = shownMonth_.addDays(-((shownMonth_.dayOfWeek() - firstDay + 7) % 7));  // the week's first day before
  // Six weeks hold any month: at most 6 days before the first plus 31 make 37 of the 42 cells.
  for (int week = 0; week < 6; ++week) {
    out += "<tr>";
    for (int weekday = 0; weekday < 7; ++weekday, day = day.addDays(1)) {
      std::string classes = "btn btn-sm";
      if (day.month() != shownMonth_.month()) classes += " webui-cal-other";
      // Equality also compares the valid flag, so an invalid selected date marks no day.
      if (day == selected) classes += " active";
      if (day == today) classes += " webui-cal-today";
      out += "<td><button type=\"button\" class=\"" + classes + "\" data-cal=\"" + kPickPrefix +
             day.toString(kWireFormat) + "\"";
      if (!allowed(day)) out += " disabled";
      out += ">" + std::to_string(day.day()) + "</button></td>";
    }
    out += "</tr>";
  }
  out += "</table></div>";
}

}  // namespace webui
