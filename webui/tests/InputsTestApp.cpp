/*
 * Builds one page of input widgets: a city edit with suggestions, date edits, a progress bar and a
 * file upload. The constructor calls one build method for each group, and these connect handlers
 * that write what happened into named plain-text lines, where it can be read from the page.
 * Handlers hold raw pointers to widgets owned by the widget tree, so those widgets must stay in
 * place while the page lives. The popup and its model are members because handlers use them long
 * after the build method has returned.
 */
#include "InputsTestApp.h"

#include "SpanishTexts.h"

#include <webui/WContainerWidget.h>
#include <webui/WDateEdit.h>
#include <webui/WFileUpload.h>
#include <webui/WLineEdit.h>
#include <webui/WProgressBar.h>
#include <webui/WPushButton.h>
#include <webui/WStringListModel.h>
#include <webui/WSuggestionPopup.h>
#include <webui/WText.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace webui {
namespace {

// The model starts empty and is filled from this list by the filter handler. Names of two words
// let a match begin at the second one.
const std::vector<std::string> kCities = {"Madrid",      "Manresa",    "Barcelona", "Bilbao",
                                          "Ciudad Real", "Santa Cruz", "Burgos"};

std::string lowerCase(std::string text) {
  // The cast matters because std::tolower is undefined for negative values other than EOF, which a
  // plain char can hold. It works byte by byte, enough for the unaccented names above.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The line is appended to the root, so the place of the call decides its place on the page. Plain
// format shows typed text and file names literally instead of as markup.
WText* report(WContainerWidget* root, const std::string& name, const std::string& text) {
  auto* shown = root->addNew<WText>(text, TextFormat::Plain);
  shown->setObjectName(name);
  shown->setInline(false);
  return shown;
}

// The file's text, or its size when it is too long to show.
std::string fileContent(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string content(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>{});
  // A file of 4096 bytes is still shown in full; one byte more gives "4097 bytes". A file that
  // cannot be opened reads as empty.
  return content.size() > 4096 ? std::to_string(content.size()) + " bytes" : content;
}

bool insideTemporaryFolder(const std::string& path) {
  namespace fs = std::filesystem;
  // The existence check comes first because canonical throws on a missing path. Resolving both
  // sides keeps a symbolic link in the temporary path from causing a false mismatch. The file must
  // lie directly in the folder: one in a subfolder does not count.
  return fs::exists(path) && fs::canonical(fs::path(path).parent_path()) == fs::canonical(fs::temp_directory_path());
}

}  // namespace

InputsTestApp::InputsTestApp(const WEnvironment& environment) : WApplication(environment) {
  setTitle("inputs");
  // A Spanish browser's session gets the kit's texts in Spanish, as an application gives them.
  if (locale().name().starts_with("es")) setLocalizedStrings(std::make_shared<SpanishTexts>());
  buildSuggestions();
  buildDates();
  buildProgress();
  buildUpload();
}

// Defined where the popup's header is included, since a unique_ptr can only delete a complete
// type.
InputsTestApp::~InputsTestApp() = default;

std::unique_ptr<WApplication> InputsTestApp::create(const WEnvironment& environment) {
  return std::make_unique<InputsTestApp>(environment);
}

// The model is refilled on the server for each typed text (every city containing it);
// the popup's matcher then shows those with a word starting with it.
void InputsTestApp::buildSuggestions() {
  auto* box = root()->addNew<WContainerWidget>();
  auto* edit = box->addNew<WLineEdit>();
  edit->setObjectName("city");
  auto* shown = report(root(), "city-report", "none");
  // Keys the open list uses must not reach the page's own handlers.
  auto* escapes = report(root(), "city-escapes", "escapes: 0");
  // Listens on the box around the edit, so it counts Escape presses that travel up from the edit.
  // The count lives inside the stored lambda, hence mutable.
  box->escapePressed().connect(
      [escapes, count = 0]() mutable { escapes->setText("escapes: " + std::to_string(++count)); });
  WSuggestionPopup::Options options;
  options.highlightBeginTag = "<b>";
  options.highlightEndTag = "</b>";
  options.wordSeparators = "-., \\\"_\\n;";
  // Matcher and replacer come from the same options, so both split the text alike. No list
  // separator is set: a pick replaces the whole text.
  popup_ = std::make_unique<WSuggestionPopup>(WSuggestionPopup::generateMatcherJS(options),
                                              WSuggestionPopup::generateReplacerJS(options));
  cities_ = std::make_shared<WStringListModel>();
  popup_->setModel(cities_);
  // The filter gets just the first letter, so typing "ma" and then "man" asks once, for "m".
  popup_->setFilterLength(1);
  popup_->setMaximumSize(WLength(350), WLength(600));
  popup_->setJavaScriptMember("wtNoReparent", "true");
  // Matches anywhere in the name, more loosely than the popup: "r" puts six of the seven cities in
  // the model, but only "Ciudad Real" has a word beginning with it. Empty text is found in any
  // name and so brings back the full list.
  popup_->filterModel().connect([this, shown](const std::string& text) {
    std::vector<std::string> found;
    for (const auto& city : kCities)
      if (lowerCase(city).find(lowerCase(text)) != std::string::npos) found.push_back(city);
    cities_->setStringList(found);
    shown->setText("filtered: " + text);
  });
  // The row counts within the filtered list, so the name must come from cities_; the same number
  // in kCities may be another city.
  popup_->activated().connect([this, shown](int row, WFormWidget* target) {
    shown->setText("activated: " + cities_->stringList().at(static_cast<std::size_t>(row)) + " -> " +
                   target->valueText());
  });
  // Each call attaches one trigger, so the edit needs both for the list to open on typing and from
  // the icon.
  popup_->forEdit(edit, PopupTrigger::Editing);
  popup_->forEdit(edit, PopupTrigger::DropDownIcon);
  auto* visible = root()->addNew<WPushButton>("popup open?");
  visible->setObjectName("city-visible");
  visible->clicked().connect([this, shown] { shown->setText(popup_->isVisible() ? "open" : "closed"); });
}

void InputsTestApp::buildDates() {
  auto* from = root()->addNew<WDateEdit>();
  from->setObjectName("date-from");
  from->setFormat("dd/MM/yyyy");
  from->setReadOnly(true);
  from->setWidth(WLength(150));
  from->setDate(WDate(2020, 3, 5));
  // Two days before the date set above, so the calendar has days on both sides of the limit: 4
  // March can be picked, 2 March cannot.
  from->setBottom(WDate(2020, 3, 3));
  auto* typed = root()->addNew<WDateEdit>();
  typed->setObjectName("date-typed");
  typed->setFormat("d MMM yyyy");
  // A date edit in a box that cuts what overflows it: its calendar opens whole all the same.
  auto* clip = root()->addNew<WContainerWidget>();
  clip->setObjectName("date-clip");
  clip->resize(WLength(220), WLength(40));
  clip->setOverflow(Overflow::Hidden);
  auto* clipped = clip->addNew<WDateEdit>();
  clipped->setObjectName("date-clipped");
  clipped->setFormat("dd/MM/yyyy");
  clipped->setDate(WDate(2020, 3, 5));
  // The three edits share this line, and the prefix of the text tells which one changed last.
  auto* shown = report(root(), "date-report", "none");
  clipped->changed().connect(
      [clipped, shown] { shown->setText("clipped: " + clipped->date().toString("yyyy-MM-dd")); });
  // The "00:00" is literal text in the format, as a date has no time: 5 March reads "2020-03-05
  // 00:00".
  from->changed().connect([from, shown] { shown->setText("from: " + from->date().toString("yyyy-MM-dd 00:00")); });
  typed->changed().connect([typed, shown] {
    WDate date = typed->date();
    // Shows the parsed date in a fixed form beside the edit's own text, so a wrong reading of the
    // month name would stand out.
    shown->setText(date.isValid() ? "typed: " + date.toString("yyyy-MM-dd") + " = " + typed->text() : "typed: invalid");
  });
}

// A long handler that lets each step reach the browser.
void InputsTestApp::buildProgress() {
  auto* bar = root()->addNew<WProgressBar>();
  bar->setObjectName("bar");
  bar->setRange(0, 10);
  auto* run = root()->addNew<WPushButton>("run");
  run->setObjectName("bar-run");
  auto* shown = report(root(), "bar-report", "idle");
  bar->valueChanged().connect(
      [shown](double value) { shown->setText("value " + std::to_string(static_cast<int>(value))); });
  // Runs eleven steps, 0 to 10, of 120 ms each, about 1.3 seconds in one handler. Without
  // processEvents the browser would get nothing until the handler returned, and then just the
  // final state.
  run->clicked().connect([this, bar] {
    for (int step = 0; step <= 10; ++step) {
      bar->setValue(step);
      processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(120));
    }
  });
}

void InputsTestApp::buildUpload() {
  auto* upload = root()->addNew<WFileUpload>();
  upload->setObjectName("upload");
  upload->setMultiple(true);
  // The upload takes over ownership of the bar.
  upload->setProgressBar(std::make_unique<WProgressBar>());
  auto* send = root()->addNew<WPushButton>("send");
  send->setObjectName("upload-send");
  // Stays disabled until files have been chosen, which the changed handler below waits for.
  send->disable();
  auto* shown = report(root(), "upload-report", "none");
  upload->changed().connect([send, shown] {
    send->enable();
    shown->setText("chosen");
  });
  // This only starts the transfer; the outcome arrives later through fileTooLarge or uploaded.
  send->clicked().connect([upload] { upload->upload(); });
  auto* repaint = root()->addNew<WPushButton>("redraw");
  repaint->setObjectName("upload-redraw");
  // Switching a class on and off alters how the upload is drawn without touching the files chosen
  // in it.
  repaint->clicked().connect([upload] { upload->toggleStyleClass("redrawn", !upload->hasStyleClass("redrawn")); });
  upload->fileTooLarge().connect([this, shown](std::int64_t size) {
    shown->setText("too large: " + std::to_string(size) + " of " + std::to_string(maximumRequestSize()));
  });
  upload->uploaded().connect([upload, shown] {
    // One text file gives, for example, "files 1 | a.txt (text/plain) = hello in tmp". The name is
    // the one the browser sent, while the content is read from the spool file on the server.
    std::string text = "files " + std::to_string(upload->uploadedFiles().size());
    for (const auto& file : upload->uploadedFiles())
      text += " | " + file.clientFileName() + " (" + file.contentType() + ") = " + fileContent(file.spoolFileName()) +
              (insideTemporaryFolder(file.spoolFileName()) ? " in tmp" : " elsewhere");
    shown->setText(text);
  });
}

}  // namespace webui
