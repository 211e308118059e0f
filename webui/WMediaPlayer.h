#pragma once
// A media player, as Wt's WMediaPlayer for video: an HTML5 video with the browser's own
// controls, its sources, a poster image and a title shown beneath it.

#include "WInteractWidget.h"
#include "WLink.h"

#include <vector>

namespace webui {

enum class MediaType { Audio, Video };
// The encodings a source may have; each names the MIME type the browser is told.
enum class MediaEncoding { M4V, WEBMV, OGV, MP3, OGA };

class WMediaPlayer : public WInteractWidget {
 public:
  explicit WMediaPlayer(MediaType type = MediaType::Video);

  void addSource(MediaEncoding encoding, const WLink& link);
  void clearSources();
  void setPoster(const WLink& link);
  const WLink& poster() const { return poster_; }
  void setTitle(const std::string& title);
  const std::string& title() const { return title_; }
  // Pauses the playing and goes back to the start.
  void stop();
  void play();
  void pause();

  void render(std::string& out) const override;

 private:
  struct Source {
    MediaEncoding encoding;
    WLink link;
  };
  void Command(const char* action);

  MediaType type_;
  std::vector<Source> sources_;
  WLink poster_;
  std::string title_;
};

}  // namespace webui
