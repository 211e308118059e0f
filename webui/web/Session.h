#pragma once
// One open page: its public page id, its secret page token, the browser key that owns
// it, its state, its strand and its application. Everything of the application runs on
// the strand; the identity fields are read by HTTP threads under a short lock.

#include "AdmissionControl.h"
#include "Strand.h"
#include "StrandPool.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace webui {

class ResourceRegistry;
class WApplication;

class Session : public std::enable_shared_from_this<Session> {
 public:
  enum class State { Unconfirmed, Live, Dying, Dead };

  explicit Session(std::string browserKey, StrandPool& pool = StrandPool::shared());
  ~Session();

  const std::string& pageId() const { return pageId_; }
  std::string token() const;
  bool ownedBy(std::string_view browserKey) const;
  bool tokenMatches(std::string_view token) const;
  // New browser key and page token; the old ones are refused from now on.
  std::pair<std::string, std::string> rotateIdentity();

  State state() const { return state_; }
  // The first event makes an unconfirmed page live; false when it is already going.
  bool confirm();
  // The page's place in the admission counts; the teardown releases it, the object stays
  // until the session is destroyed (an HTTP thread may still confirm it meanwhile).
  void setAdmission(std::unique_ptr<AdmissionControl::Ticket> ticket) { admission_ = std::move(ticket); }

  // Queues work on the strand; false when the session is going or gone.
  bool post(std::function<void()> work);
  // Runs work at once on the calling thread when the strand is free, else queues it
  // (Strand::runOrPost); false when the session is going or gone.
  bool runOrPost(std::function<void()> work);
  // Builds the application in the strand's work (call from strand work only).
  void construct(const std::function<std::unique_ptr<WApplication>()>& factory);
  WApplication* application() const { return application_.get(); }
  // Tears the application down on the strand (once), then calls the dead handler.
  void expire();
  void onDead(std::function<void(Session&)> handler) { onDead_ = std::move(handler); }

  bool isEnding() const {
    State state = state_;
    return state == State::Dying || state == State::Dead;
  }
  Strand* strand() { return &strand_; }
  // A nested loop on the strand: true when done() came, false when the session ends first.
  bool runNested(const std::function<bool()>& done);
  // Runs the work queued now, stopping when the session starts to end.
  void runQueued();
  const std::shared_ptr<ResourceRegistry>& resources() const { return resources_; }
  // Whether the application has updates enabled, for the push route on HTTP threads.
  void setPushWanted(bool wanted) { pushWanted_ = wanted; }
  bool pushWanted() const { return pushWanted_; }

  // The session whose application the caller is constructing (per strand, else per thread).
  static Session* underConstruction();

 private:
  void teardown();

  const std::string pageId_;
  mutable std::mutex identityMutex_;
  std::string token_;
  std::string browserKey_;
  std::atomic<State> state_{State::Unconfirmed};
  std::unique_ptr<WApplication> application_;
  std::function<void(Session&)> onDead_;
  std::shared_ptr<ResourceRegistry> resources_;
  std::atomic<bool> pushWanted_{false};
  std::unique_ptr<AdmissionControl::Ticket> admission_;
  Strand strand_;  // last member: its work ends before the rest goes
};

}  // namespace webui
