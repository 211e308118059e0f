#include <webserver/jobcfg/qmk_jobcfg_users.h>

#include <gtest/gtest.h>

namespace {

// Adding names the role with a leading "/"; removing does not, and the user's entry names the job.
TEST(qmk_jobcfg_usersTest, ActivityDescriptionsOfAddingAndRemovingRoles) {
  EXPECT_EQ(qmk_jobcfg_users::AddedText("template_cfg", "bruno"), "/rol:template_cfg/username:bruno");
  EXPECT_EQ(qmk_jobcfg_users::RemovedJobText("index", "carla"), "rol:index/username:carla");
  EXPECT_EQ(qmk_jobcfg_users::RemovedUserText("0f1e2d3c-aaaa-4bbb-8ccc-111122223333", "index", "carla"),
            "job:0f1e2d3c-aaaa-4bbb-8ccc-111122223333/rol:index/username:carla");
  EXPECT_EQ(qmk_jobcfg_users::AddedText("approval", "o'brien <x>"), "/rol:approval/username:o'brien <x>");
}

}  // namespace
