#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "base/base64.hpp"
#include "services/grandes_images.hpp"
#include "services/images.hpp"
#include "support/bibliotheque.hpp"
#include "support/prise_brute.hpp"

namespace quillax {
namespace {

// A burst of large imports takes no more memory at its peak than a few of
// them: they run at most two at a time.
TEST(GrandesImages, ImportsSimultanesBornes) {
  // Large blocks mapped on their own, given back when freed: the peak then
  // shows what was in use at once, not what the allocator kept.
  test::OptionsMoteur options;
  options.environnement = {{"MALLOC_MMAP_THRESHOLD_", "1048576"}};
  test::MoteurAuthentifie moteur(std::move(options));
  const Json corps{{"image", encoder_base64(images::encoder_png(test::unie(4000, 2500, 0x336699ff, 3)))}};
  const pid_t pid = moteur.moteur().pid();
  const std::size_t depart = test::memoire_max_kio(pid);
  ASSERT_EQ(moteur.post("/api/captures/importer", corps)->status, 201);
  const std::size_t une = test::memoire_max_kio(pid) - depart;

  std::vector<std::thread> envois;
  std::vector<int> statuts(6);
  for (std::size_t i = 0; i < statuts.size(); ++i)
    envois.emplace_back([&, i] {
      auto client = moteur.client();
      auto r = client.Post("/api/captures/importer", corps.dump(), "application/json");
      statuts[i] = r ? r->status : 0;
    });
  for (auto& e : envois) e.join();
  for (int statut : statuts) EXPECT_EQ(statut, 201);
  EXPECT_LT(test::memoire_max_kio(pid) - depart, 3 * une) << "une import: " << une << " Kio";
}

}  // namespace
}  // namespace quillax
