// The dispatcher on a session object of its own (no server), with a throwaway SQLite
// database and a stand-in controller for every screen slot.
#include "qmk_app.h"
#include "qmk_session_map.h"

#include <core/db/qmk_recordset.h>
#include <core/users/qmv_user.h>
#include <webui/WContainerWidget.h>
#include <webui/WTimer.h>

#include <TempFolder.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace {

// Reaches the core through VARN_ADMIN_PASSWORD and is used again by SignIn, so both must take it
// from here.
constexpr const char* kAdminPassword = "Adm1n-Secret!";

struct BuiltScreen {
  qmk_screen_slot slot;
  int argument;
};

// What the stand-in screens saw, and what they answer (nonzero: built).
struct ScreenLog {
  std::vector<BuiltScreen> built;
  std::array<int, static_cast<size_t>(qmk_screen_slot::count)> answers{};
};

// One log for the whole process, because the dispatcher creates the screens through factories and
// the tests hold no pointer to them. The fixture's constructor resets it, so nothing is carried
// over from one test to the next.
ScreenLog& Log() {
  static ScreenLog log;
  return log;
}

class StandInScreen : public qmk_screen {
 public:
  explicit StandInScreen(qmk_screen_slot slot) : slot_(slot) {}
  int BuildView(webui::WVBoxLayout*, int argument) override {
    Log().built.push_back({slot_, argument});
    return Log().answers[static_cast<size_t>(slot_)];
  }

 private:
  qmk_screen_slot slot_;
};

class Dispatcher : public ::testing::Test {
 protected:
  // The initialisers set the environment before the body creates the session, so the session finds
  // the throwaway database and folders. The screen factories are registered before it as well.
  Dispatcher()
      : data_("VARN_DATA_DIR", folder_.Path()),
        log_("VARN_LOG_DIR", folder_.Path() + "/log"),
        db_("VARN_DB", folder_.Path() + "/varn.db"),
        password_("VARN_ADMIN_PASSWORD", kAdminPassword),
        hashes_("VARN_PWHASH_LEVEL", "min") {
    Log() = ScreenLog();
    Log().answers.fill(1);
    for (size_t slot = 0; slot < static_cast<size_t>(qmk_screen_slot::count); ++slot)
      qmk_register_screen(static_cast<qmk_screen_slot>(slot),
                          [slot] { return std::make_unique<StandInScreen>(static_cast<qmk_screen_slot>(slot)); });
    app_.emplace(webui::WEnvironment());
  }
  ~Dispatcher() override {
    // The session goes first, while its folder, variables and factories still exist. The factories
    // are then taken back, since the registrations would otherwise outlast the fixture.
    app_.reset();
    for (size_t slot = 0; slot < static_cast<size_t>(qmk_screen_slot::count); ++slot)
      qmk_register_screen(static_cast<qmk_screen_slot>(slot), nullptr);
  }

  // "admin" exists already with the password from the environment; any other name is created here
  // first, so a test can use it only once. The user "ana" gets the password "ana-pass-1".
  void SignIn(const std::string& name, const std::string& type) {
    std::string password = kAdminPassword;
    if (name != "admin") {
      password = name + "-pass-1";
      qmv_user(app_->client()).create_user(name, name + "@example.test", name, password, type, 1);
    }
    std::string text;
    // A failed ASSERT in a helper leaves only the helper: the test itself goes on with nobody
    // signed in.
    ASSERT_TRUE(app_->user().qmv_CheckLogin(name, password, text));
  }

  // The slot and argument of the one screen the dispatch built, or none.
  std::optional<BuiltScreen> Open(const std::string& path) {
    // Cleared so that only this dispatch counts. The last screen built is returned, so when a
    // screen refuses and the dashboard follows, the caller gets the dashboard.
    Log().built.clear();
    app_->OpenCurrentApp(path, "");
    if (Log().built.empty()) return std::nullopt;
    return Log().built.back();
  }

  // The query must name its column n; the count comes back as text and is compared as such.
  std::string Count(const std::string& sql) {
    qmk_recordset rs(app_->client());
    rs.do_select(sql);
    return rs.get_val_string("n");
  }

  // The variables below take their paths from the folder, so it has to be declared before them; it
  // is then also destroyed after them.
  TempFolder folder_;
  ScopedEnv data_, log_, db_, password_, hashes_;
  std::optional<qmk_app> app_;
};

struct RouteCase {
  const char* path;
  // Empty when the path must build no screen; the argument is not looked at then.
  std::optional<qmk_screen_slot> slot;
  int argument;
};

// Opens the paths one after another in the same session, so each case runs on the state that the
// earlier ones left.
void ExpectRoutes(const std::vector<RouteCase>& cases,
                  const std::function<std::optional<BuiltScreen>(const std::string&)>& open) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const std::optional<BuiltScreen> built = open(c.path);
    // Has to stop on a mismatch, because the slot is dereferenced below whenever a screen was
    // built.
    ASSERT_EQ(built.has_value(), c.slot.has_value());
    if (!built) continue;
    EXPECT_EQ(built->slot, *c.slot);
    EXPECT_EQ(built->argument, c.argument);
  }
}

TEST_F(Dispatcher, OtherUsersReachOnlyTheScreensOpenToEveryone) {
  SignIn("ana", "operator");
  using S = qmk_screen_slot;
  // The three batch creation paths share one screen and differ only in the argument: 0, 1 for
  // preclass and 2 for posclass.
  ExpectRoutes(
      {
          {"/", S::dashboard, 0},
          {"/Dashboard", S::dashboard, 0},
          {"/Batches", S::batch_list, 0},
          {"/DocumentsView", S::document_list, 0},
          {"/create_batch", S::batch_creation, 0},
          {"/preclass_batch", S::batch_creation, 1},
          {"/posclass_batch", S::batch_creation, 2},
          {"/WorkGroups", std::nullopt, 0},
          {"/Jobs", std::nullopt, 0},
          {"/environment", std::nullopt, 0},
          {"/sysmonitor", std::nullopt, 0},
          {"/DataTemplates", std::nullopt, 0},
          {"/Entities", std::nullopt, 0},
          {"/reports", std::nullopt, 0},
          {"/reports2", std::nullopt, 0},
          {"/administration", std::nullopt, 0},
          {"/foo", std::nullopt, 0},
          // Not from this machine: a path like any unknown one.
          {"/closeserver", std::nullopt, 0},
      },
      [this](const std::string& path) { return Open(path); });
  // Still 1 although the last path built no screen, so this value alone does not tell whether one
  // was built.
  EXPECT_EQ(app_->screen_open, 1);
}

TEST_F(Dispatcher, AdministratorsReachTheirScreens) {
  SignIn("admin", "admin");
  using S = qmk_screen_slot;
  // The same nine paths build nothing for the operator in the test above, so the two tests
  // together show that the type of user decides.
  ExpectRoutes(
      {
          {"/WorkGroups", S::workgroups, 0},
          {"/Jobs", S::jobs, 0},
          {"/environment", S::environment, 0},
          {"/sysmonitor", S::user_activity, 0},
          {"/DataTemplates", S::data_templates, 0},
          {"/Entities", S::entities, 0},
          {"/reports", S::reports, 0},
          {"/reports2", S::reports_saved_views, 0},
          {"/administration", S::administration, 0},
      },
      [this](const std::string& path) { return Open(path); });
}

// The live-session row itself needs a page id, which only a served page has (browser tests).
TEST_F(Dispatcher, TheSessionIsRegisteredOnceOnItsFirstScreen) {
  SignIn("admin", "admin");
  // Signing in alone neither registers the session nor starts its timer; the first screen opened
  // does both.
  EXPECT_FALSE(qmk_session_map::instance().Contains(app_->sessionId()));
  EXPECT_FALSE(app_->session_timer->isActive());
  Open("/");
  const auto registered = qmk_session_map::instance().Find(app_->sessionId());
  ASSERT_TRUE(registered.has_value());
  Open("/Batches");
  Open("/foo");
  // The equal time shows that the record of the first screen was kept through another screen and
  // an unknown path.
  EXPECT_EQ(qmk_session_map::instance().Find(app_->sessionId())->registered, registered->registered);
  EXPECT_TRUE(app_->session_timer->isActive());
  // The core's records name the signed-in user.
  EXPECT_EQ(app_->current_user_id(), app_->user().id());
  app_.reset();
  EXPECT_FALSE(qmk_session_map::instance().Contains(""));
}

// A failed row update unregisters the session and dispatches again: it must come back
// registered with its timer running, or its row would go stale.
TEST_F(Dispatcher, AnUnregisteredSessionIsRegisteredAgainWithItsTimer) {
  SignIn("admin", "admin");
  Open("/");
  // Called directly in place of the failed row update. It takes away both the record and the
  // running timer, and the next dispatch has to bring back both.
  app_->UnregisterSession();
  EXPECT_FALSE(qmk_session_map::instance().Contains(app_->sessionId()));
  EXPECT_FALSE(app_->session_timer->isActive());
  Open("/Batches");
  EXPECT_TRUE(qmk_session_map::instance().Contains(app_->sessionId()));
  EXPECT_TRUE(app_->session_timer->isActive());
}

TEST_F(Dispatcher, AScreenThatRefusesSendsTheSessionHome) {
  SignIn("ana", "operator");
  Log().answers[static_cast<size_t>(qmk_screen_slot::batch_creation)] = 0;
  // Open would return only the last screen, while this test looks at both builds: the one that
  // refuses and the dashboard after it.
  app_->OpenCurrentApp("/create_batch", "");
  ASSERT_EQ(Log().built.size(), 2u);
  EXPECT_EQ(Log().built.back().slot, qmk_screen_slot::dashboard);
  EXPECT_EQ(app_->internalPath(), "/");
  // The refused screen must not stay behind in its slot.
  EXPECT_EQ(app_->screens[static_cast<size_t>(qmk_screen_slot::batch_creation)], nullptr);
}

TEST_F(Dispatcher, TheWorkspaceOpensInItsModeAndOnlyThen) {
  SignIn("eva", "editor");
  // No mode: the dashboard, under its own path.
  EXPECT_EQ(Open("/IndexView")->slot, qmk_screen_slot::dashboard);
  EXPECT_EQ(app_->internalPath(), "/Dashboard");

  // An unknown mode builds nothing and leaves screen_open at 0, unlike having no mode, which leads
  // to the dashboard. The two known modes open the same screen with argument 0 or 1.
  const struct {
    const char* mode;
    std::optional<int> argument;
  } cases[] = {{"data_entry", 0}, {"template_config", 1}, {"something_else", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    app_->workspace_mode = c.mode;
    const std::optional<BuiltScreen> built = Open("/IndexView");
    ASSERT_EQ(built.has_value(), c.argument.has_value());
    if (built) {
      EXPECT_EQ(built->argument, *c.argument);
    }
    EXPECT_EQ(app_->screen_open, c.argument ? 1 : 0);
  }

  // A workspace that cannot open leaves an empty page, not even the header.
  app_->workspace_mode = "data_entry";
  // Unlike a refusal by batch creation, this one does not send the session home: no dashboard is
  // built in its place.
  Log().answers[static_cast<size_t>(qmk_screen_slot::workspace)] = 0;
  Open("/IndexView");
  EXPECT_EQ(app_->screens[static_cast<size_t>(qmk_screen_slot::workspace)], nullptr);
  EXPECT_TRUE(app_->root()->children().empty());
  EXPECT_EQ(app_->screen_open, 0);
}

TEST_F(Dispatcher, AnActionLinkSessionEndsOnAnyOtherPath) {
  SignIn("ana", "operator");
  // The fields are set by hand here, in place of following a link. They must be set before the
  // first path is opened.
  app_->origin_marker = "fromimaplink";
  app_->confined_path = "/IndexView";
  app_->workspace_mode = "data_entry";
  EXPECT_EQ(Open("/IndexView")->slot, qmk_screen_slot::workspace);
  // The redirect path is an exception to the rule in the test's name: it builds no screen, yet the
  // user stays signed in and the session registered.
  EXPECT_FALSE(Open("/internalredirect").has_value());
  EXPECT_TRUE(app_->user().IsValid());
  EXPECT_TRUE(qmk_session_map::instance().Contains(app_->sessionId()));

  EXPECT_FALSE(Open("/Dashboard").has_value());
  EXPECT_FALSE(app_->user().IsValid());
  EXPECT_EQ(app_->internalPath(), "/bye");
  // Exactly one row: ending the session must record the logout, and must not record it twice.
  EXPECT_EQ(Count("SELECT count(*) AS n FROM qmv_user_activity WHERE activity = 'UserLogout'"), "1");
  // The ended session is no longer registered: its live row goes with it.
  EXPECT_FALSE(qmk_session_map::instance().Contains(app_->sessionId()));
}

TEST_F(Dispatcher, NobodySignedInGetsTheLoginFormInsteadOfAScreen) {
  EXPECT_FALSE(Open("/Dashboard").has_value());
  // The login form does not come from a screen slot, so neither the log nor screen_open shows it.
  EXPECT_EQ(app_->screen_open, 0);
  EXPECT_EQ(Count("SELECT count(*) AS n FROM qmv_session_man"), "0");
}

}  // namespace

namespace {

TEST_F(Dispatcher, ACloudUserGetsTheWelcomePageUntilItIsComplete) {
  SignIn("carla", "cloud");
  EXPECT_EQ(Open("/Batches")->slot, qmk_screen_slot::cloud_welcome);
  // The welcome page builds its own page and the session is not registered for it.
  EXPECT_FALSE(qmk_session_map::instance().Contains(app_->sessionId()));
  // The same path is opened before and after this line, so the saved parameter is the only thing
  // that can change the screen.
  app_->user().save_param("cloud_welcome_complete", "1");
  EXPECT_EQ(Open("/Batches")->slot, qmk_screen_slot::batch_list);
}

TEST_F(Dispatcher, TheInternalRedirectOpensItsTargetWhenItsTimerFires) {
  SignIn("ana", "operator");
  app_->OpenCurrentApp("/internalredirect", "/preclass_batch");
  // The dispatch itself builds nothing; it only leaves the target for the timer's handler.
  EXPECT_TRUE(Log().built.empty());
  ASSERT_NE(app_->redirect_timer, nullptr);
  EXPECT_TRUE(app_->redirect_timer->isActive());
  EXPECT_EQ(app_->redirect_timer->interval(), std::chrono::milliseconds(1500));
  // Called directly, so the test does not wait 1.5 seconds and needs no server to fire the timer.
  app_->handle_redirect_timeout();
  ASSERT_EQ(Log().built.size(), 1u);
  EXPECT_EQ(Log().built.back().slot, qmk_screen_slot::batch_creation);
  // The argument 1 belongs to "/preclass_batch", which shows that the target is dispatched like a
  // path opened directly.
  EXPECT_EQ(Log().built.back().argument, 1);
  // The handler has to stop the timer, or the target could be opened again at the next interval.
  EXPECT_FALSE(app_->redirect_timer->isActive());
}

}  // namespace
