/*
 * Turns an application's widget tree into HTML, either as a whole document or as htmx out-of-band
 * fragments for a page already open. Each of the three public renderings first lets the
 * application prepare, then writes its markup, and finally clears the change marks it has
 * consumed. Those marks, kept on the application and its widgets, are the shared state: an
 * incremental update is built from them, while a full page or a reset draws everything and merely
 * discards them. The container ids written into the first page are the swap targets that later
 * fragments rely on.
 */
#include "Renderer.h"

#include "HtmlEscape.h"
#include "WApplication.h"
#include "WContainerWidget.h"
#include "WLocalizedStrings.h"

#include <algorithm>
#include <unordered_set>

namespace webui {
namespace {

// Counts the parents above a widget: 0 for one without a parent, 2 for a grandchild of it.
int depthOf(const WWidget* widget) {
  int depth = 0;
  for (const WWidget* w = widget->parent(); w; w = w->parent()) ++depth;
  return depth;
}

// Looks at strict ancestors only; whether the widget itself was sent is for the caller to test.
bool hasAncestorIn(const WWidget* widget, const std::unordered_set<const WWidget*>& sent) {
  for (const WWidget* w = widget->parent(); w; w = w->parent())
    if (sent.count(w)) return true;
  return false;
}

// Marks the outer tag of an element as an out-of-band swap of the element with its id.
void appendOutOfBand(std::string& out, const std::string& html) {
  // The tag name ends at the first space or '>': <div id="a"> becomes <div hx-swap-oob="true"
  // id="a">. The html must hold one of the two, since substr throws when given npos.
  std::size_t nameEnd = html.find_first_of(" >");
  out += html.substr(0, nameEnd);
  out += " hx-swap-oob=\"true\"";
  out += html.substr(nameEnd);
}

std::string attribute(std::string_view name, const std::string& value) {
  return " " + std::string(name) + "=\"" + escapeHtml(value) + "\"";
}

// What the browser glue itself may have to tell the person, in the session's language.
std::string glueTexts() {
  struct GlueText {
    const char* name;
    const char* key;
    const char* english;
  };
  static const GlueText texts[] = {
      {"offline", "webui.connection.Offline",
       "The server cannot be reached. What you type is kept and sent when it answers again."},
      {"unsent", "webui.connection.Unsent",
       "The server no longer knows this page: what you did since it was last reached could not be sent. "
       "Please reload the page."},
      {"invalid", "webui.page.Invalid", "This page is no longer valid. Please reload it."},
  };
  nlohmann::json shown = nlohmann::json::object();
  for (const GlueText& text : texts) shown[text.name] = localizedText(text.key, text.english);
  // Compact output; the replace handler turns invalid UTF-8 in a translation into a replacement
  // character, where the default would throw and lose the page.
  return shown.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string globalsHtml(const WApplication& app) {
  std::string out;
  for (const WWidget* widget : app.globalWidgets()) widget->render(out);
  return out;
}

std::string pageBody(WApplication& app) {
  std::string body = "<div id=\"webui-page\">";
  body += "<div id=\"webui-root\">" + app.root()->html() + "</div>";
  body += "<div id=\"webui-dialogs\">" + globalsHtml(app) + "</div>";
  body += "<div id=\"webui-timers\">" + app.timerRoot()->html() + "</div>";
  // Outside webui-page and not among the containers resetElements replaces, so a reset leaves this
  // message box as it is.
  body += "</div><div id=\"webui-error\" class=\"alert alert-danger\" role=\"alert\" hidden></div>";
  return body;
}

}  // namespace

std::string Renderer::page(WApplication& app, const std::string& pageId, const std::string& token) {
  app.runPrepare();
  std::string prefix = app.deployPrefix();
  std::string html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\">";
  html += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">";
  html += "<title>" + escapeHtml(app.title()) + "</title>";
  for (const auto& [type, name, content] : app.metaHeaders()) {
    // Picks the attribute that names the header: http-equiv, property for a Property header, and
    // name for the remaining types.
    const char* key = type == MetaHeaderType::HttpHeader ? "http-equiv"
                      : type == MetaHeaderType::Property ? "property"
                                                         : "name";
    html += "<meta" + attribute(key, name) + attribute("content", content) + ">";
  }
  html += "<meta name=\"webui-page\"" + attribute("content", pageId) + ">";
  html += "<meta name=\"webui-token\"" + attribute("content", token) + ">";
  html += "<meta name=\"webui-base\"" + attribute("content", prefix) + ">";
  html += "<meta name=\"webui-entry\"" + attribute("content", app.bookmarkUrl("/")) + ">";
  html += "<meta name=\"webui-texts\"" + attribute("content", glueTexts()) + ">";
  // Single quotes delimit the attribute because the JSON uses double ones. htmx then evaluates no
  // code from attributes, runs no script tags in swapped content, requests only its own origin and
  // adds no style element of its own.
  html +=
      "<meta name=\"htmx-config\" content='{\"allowEval\":false,\"allowScriptTags\":false,"
      "\"selfRequestsOnly\":true,\"historyEnabled\":false,\"includeIndicatorStyles\":false,"
      "\"attributesToSettle\":[\"class\",\"style\"]}'>";
  // An empty page icon: without one the browser asks for /favicon.ico, which would open a
  // second session of the application.
  html += "<link rel=\"icon\" href=\"data:,\">";
  html += "<link rel=\"stylesheet\"" + attribute("href", prefix + "static/bootstrap.min.css") + ">";
  html += "<link rel=\"stylesheet\"" + attribute("href", prefix + "static/webui.css") + ">";
  html += "<link rel=\"stylesheet\"" + attribute("href", prefix + "static/webui-menus.css") + ">";
  html += "<link rel=\"stylesheet\"" + attribute("href", prefix + "static/webui-inputs.css") + ">";
  // Linked after the bundled sheets, so the application's rules win where specificity is equal.
  for (const auto& [url, media] : app.styleSheets())
    html += "<link rel=\"stylesheet\"" + attribute("href", url) + attribute("media", media) + ">";
  // Without async or defer the scripts run in this order: htmx before the glue, the chart library
  // before webui-chart.js, and the application's scripts last.
  html += "<script" + attribute("src", prefix + "static/htmx.min.js") + "></script>";
  html += "<script" + attribute("src", prefix + "static/webui.js") + "></script>";
  html += "<script" + attribute("src", prefix + "static/webui-menus.js") + "></script>";
  html += "<script" + attribute("src", prefix + "static/webui-paint.js") + "></script>";
  html += "<script" + attribute("src", prefix + "static/webui-drag.js") + "></script>";
  html += "<script" + attribute("src", prefix + "static/chart.umd.js") + "></script>";
  html += "<script" + attribute("src", prefix + "static/webui-chart.js") + "></script>";
  html += "<script" + attribute("src", prefix + "static/webui-inputs.js") + "></script>";
  for (const auto& url : app.scripts()) html += "<script" + attribute("src", url) + "></script>";
  html += "</head><body>" + pageBody(app);
  // Commands of the first render (focus, selection, calls) run once the glue has loaded.
  nlohmann::json commands = app.takeCommands();
  // Escaping keeps text such as </template> inside a command from closing the element early.
  html += "<template id=\"webui-init\">" +
          escapeHtml(commands.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)) + "</template>";
  html += "</body></html>";
  // The document already shows every pending change; marks left standing would send them again
  // with the first update.
  clearMarks(app);
  return html;
}

std::string Renderer::updateElements(WApplication& app) {
  // Runs before dirty_ is copied, so widgets it marks go out with this answer and not the next.
  app.runPrepare();
  std::vector<WWidget*> dirty(app.dirty_.begin(), app.dirty_.end());
  // Parents come before their descendants: when a container and its child are both dirty, the
  // container is sent first and the child is then skipped as part of it. Ids settle ties, which
  // keeps the output order repeatable.
  std::sort(dirty.begin(), dirty.end(), [](const WWidget* a, const WWidget* b) {
    int da = depthOf(a), db = depthOf(b);
    return da != db ? da < db : a->id() < b->id();
  });
  std::unordered_set<const WWidget*> sent;
  std::string out;
  // Only ids are kept for removed global widgets, and an id is all a delete swap needs.
  for (const std::string& id : app.goneGlobals_) out += "<div id=\"" + id + "\" hx-swap-oob=\"delete\"></div>";
  for (const WWidget* widget : app.newGlobals_) {
    // With beforeend, htmx adds the contents of the inner div to the end of the dialogs container,
    // not the div itself.
    out += "<template><div hx-swap-oob=\"beforeend:#webui-dialogs\">" + widget->html() + "</div></template>";
    // Recorded so that the loop below does not send the new widget, or anything inside it, a
    // second time.
    sent.insert(widget);
  }
  for (WWidget* widget : dirty) {
    // Skips what is already in the output and what is not attached to the page; clearMarks still
    // resets the marks of skipped widgets.
    if (sent.count(widget) || !widget->isAttached() || hasAncestorIn(widget, sent)) continue;
    // A widget that changed itself is replaced along with its contents, so its appended children
    // need no fragment of their own.
    if (widget->dirtySelf_) {
      appendOutOfBand(out, widget->html());
      sent.insert(widget);
      continue;
    }
    // Here only the children may have changed: sending just the new ones leaves the existing
    // elements in the browser untouched.
    if (widget->appended_.empty()) continue;
    out += "<template><div hx-swap-oob=\"beforeend:#" + widget->id() + "\">";
    for (WWidget* child : widget->appended_) {
      child->render(out);
      // An appended child may be dirty as well; being deeper, it comes later in the loop and is
      // skipped there.
      sent.insert(child);
    }
    out += "</div></template>";
  }
  clearMarks(app);
  return out;
}

// Replaces the three containers whatever the marks say, for a page that must be drawn afresh. The
// ids have to match those in pageBody, or htmx finds nothing to swap.
std::string Renderer::resetElements(WApplication& app) {
  app.runPrepare();
  std::string out = "<div id=\"webui-root\" hx-swap-oob=\"true\">" + app.root()->html() + "</div>";
  out += "<div id=\"webui-dialogs\" hx-swap-oob=\"true\">" + globalsHtml(app) + "</div>";
  out += "<div id=\"webui-timers\" hx-swap-oob=\"true\">" + app.timerRoot()->html() + "</div>";
  clearMarks(app);
  return out;
}

void Renderer::clearMarks(WApplication& app) {
  // The flags on the widgets must be reset while dirty_ still lists them; emptying the set first
  // would leave inDirtySet_ true for widgets no longer in it.
  for (WWidget* widget : app.dirty_) {
    widget->dirtySelf_ = false;
    widget->inDirtySet_ = false;
    widget->appended_.clear();
  }
  app.dirty_.clear();
  app.newGlobals_.clear();
  app.goneGlobals_.clear();
}

}  // namespace webui
