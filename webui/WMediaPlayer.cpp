/*
 * Writes an audio or video element with its sources and title, and controls playback from the
 * server. Changes to sources, poster or title repaint the widget, whereas play, pause and stop
 * keep no state here and only send a call to the browser.
 */
#include "WMediaPlayer.h"

#include "HtmlEscape.h"
#include "WApplication.h"

namespace webui {
namespace {

// With no default label, compilers can warn when a new encoding lacks a case; the final return
// covers values outside the enumeration.
const char* MimeTypeOf(MediaEncoding encoding) {
  switch (encoding) {
    case MediaEncoding::M4V:
      return "video/mp4";
    case MediaEncoding::WEBMV:
      return "video/webm";
    case MediaEncoding::OGV:
      return "video/ogg";
    case MediaEncoding::MP3:
      return "audio/mpeg";
    case MediaEncoding::OGA:
      return "audio/ogg";
  }
  return "application/octet-stream";
}

}  // namespace

WMediaPlayer::WMediaPlayer(MediaType type) : type_(type) {}

void WMediaPlayer::addSource(MediaEncoding encoding, const WLink& link) {
  sources_.push_back({encoding, link});
  repaint();
}

void WMediaPlayer::clearSources() {
  sources_.clear();
  repaint();
}

void WMediaPlayer::setPoster(const WLink& link) {
  poster_ = link;
  repaint();
}

void WMediaPlayer::setTitle(const std::string& title) {
  title_ = title;
  repaint();
}

void WMediaPlayer::Command(const char* action) {
  // play() calls the browser function "media.play" with this widget's id. Outside a session there
  // is no application and the call is dropped.
  if (WApplication* app = WApplication::instance()) app->callJavaScriptFunction("media." + std::string(action), {id()});
}

void WMediaPlayer::stop() { Command("stop"); }
void WMediaPlayer::play() { Command("play"); }
void WMediaPlayer::pause() { Command("pause"); }

void WMediaPlayer::render(std::string& out) const {
  openTag(out, "div");
  const bool video = type_ == MediaType::Video;
  out += video ? "<video" : "<audio";
  out += " class=\"webui-media\" controls preload=\"metadata\"";
  // HTML defines a poster for video only, so one set on an audio player is kept but not written.
  if (video && !poster_.url().empty()) out += " poster=\"" + escapeHtml(poster_.url()) + "\"";
  if (!title_.empty()) out += " title=\"" + escapeHtml(title_) + "\"";
  out += ">";
  // Browsers use the first source they can play, so the order of the addSource calls is the order
  // of preference.
  for (const Source& source : sources_)
    out += "<source src=\"" + escapeHtml(source.link.url()) + "\" type=\"" + MimeTypeOf(source.encoding) + "\">";
  out += video ? "</video>" : "</audio>";
  if (!title_.empty()) out += "<div class=\"webui-media-title\">" + escapeHtml(title_) + "</div>";
  out += "</div>";
}

}  // namespace webui
