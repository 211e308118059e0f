/*
 * Carries one page from creation to teardown. The page token and browser key are read and changed
 * under identityMutex_, while the state is atomic and makes post() and runOrPost() refuse work
 * once the session is ending. confirm() takes it from Unconfirmed to Live; expire() marks it Dying
 * and queues teardown() on the strand, where the application is finalized and destroyed before the
 * state becomes Dead.
 */
#include "Session.h"

#include "FiberLocals.h"
#include "RandomToken.h"
#include "ResourceRegistry.h"
#include "WApplication.h"

namespace webui {
Session::Session(std::string browserKey, StrandPool& pool)
    : pageId_(randomToken()),
      token_(randomToken()),
      browserKey_(std::move(browserKey)),
      resources_(std::make_shared<ResourceRegistry>()),
      strand_(pool) {}

bool Session::runNested(const std::function<bool()>& done) {
  strand_.runUntil([&] { return isEnding() || done(); });
  return !isEnding() && done();
}

void Session::runQueued() {
  strand_.runQueued([this] { return isEnding(); });
}

Session::~Session() = default;

std::string Session::token() const {
  std::lock_guard lock(identityMutex_);
  return token_;
}

bool Session::ownedBy(std::string_view browserKey) const {
  std::lock_guard lock(identityMutex_);
  return equalInConstantTime(browserKey_, browserKey);
}

bool Session::tokenMatches(std::string_view token) const {
  std::lock_guard lock(identityMutex_);
  return equalInConstantTime(token_, token);
}

std::pair<std::string, std::string> Session::rotateIdentity() {
  std::lock_guard lock(identityMutex_);
  browserKey_ = randomToken();
  token_ = randomToken();
  return {browserKey_, token_};
}

bool Session::confirm() {
  State expected = State::Unconfirmed;
  if (state_.compare_exchange_strong(expected, State::Live)) {
    if (admission_) admission_->confirm();
    return true;
  }
  // A failed exchange writes the actual state into expected, so a second call on a Live page
  // returns true without confirming the admission again, and a Dying one returns false.
  return expected == State::Live;
}

bool Session::post(std::function<void()> work) { return !isEnding() && strand_.post(std::move(work)); }

bool Session::runOrPost(std::function<void()> work) { return !isEnding() && strand_.runOrPost(std::move(work)); }

void Session::construct(const std::function<std::unique_ptr<WApplication>()>& factory) {
  // Restored on both ways out, so that a construction started inside another gives the outer
  // session back.
  Session* previous = fiberLocals().constructing;
  fiberLocals().constructing = this;
  try {
    application_ = factory();
  } catch (...) {
    fiberLocals().constructing = previous;
    throw;
  }
  fiberLocals().constructing = previous;
}

Session* Session::underConstruction() { return fiberLocals().constructing; }

void Session::expire() {
  State state = state_.exchange(State::Dying);
  if (state == State::Dying || state == State::Dead) {
    state_ = state;
    return;
  }
  // Posted to the strand itself, since post() refuses work once the state is Dying; the captured
  // pointer keeps the session alive until teardown() has run.
  std::shared_ptr<Session> self = shared_from_this();
  if (!strand_.post([self] { self->teardown(); })) state_ = State::Dead;
}

void Session::teardown() {
  if (application_) {
    WApplication* app = application_.get();
    app->runWork([app] { app->finalize(); });
    application_.reset();
  }
  state_ = State::Dead;
  strand_.close();
  if (admission_) admission_->release();
  if (onDead_) onDead_(*this);
}

}  // namespace webui
