// KWin's portal (KDE 5.27) asks nothing before a screenshot and keeps no
// refusal for programs outside a sandbox: a capture never waits for a user
// there, whatever the permission store says.
#include "wayland/bureau_reel.hpp"

namespace quillax {
namespace {

using test::BureauReel;

TEST_F(BureauReel, KdeCaptureSansQuestion) {
  demarrer();
  for (const std::optional<std::string>& permission : {std::optional<std::string>(), std::optional<std::string>("no")}) {
    SCOPED_TRACE(permission.value_or("jamais demandée"));
    session->fixer_permission_capture(permission);
    auto r = capturer(1);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 201) << r->body;
  }
  EXPECT_EQ(appels_grim(), "");
}

// KWin serves wl-copy: the capture reaches the clipboard as a PNG.
TEST_F(BureauReel, KdePressePapiersParWlCopy) {
  session->fixer_permission_capture("yes");
  demarrer();
  auto r = capturer(1);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 201) << r->body;
  r = post("/api/captures/" + std::to_string(Json::parse(r->body)["id"].get<int>()) + "/presse-papiers");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(session->executer({"wl-paste", "--list-types"}), "image/png\n");
}

}  // namespace
}  // namespace quillax
