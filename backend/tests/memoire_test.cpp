#include "memoire.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace quillax {
namespace {

std::vector<std::uint8_t> rempli(std::size_t octets) {
  std::vector<std::uint8_t> tampon = tampon_repris(octets);
  tampon.insert(tampon.end(), octets, 7);
  return tampon;
}

// The buffer is shared by the whole process: each case starts with one larger than any
// before it, so that the one kept is of a size the case knows.
TEST(TamponRepris, LeTamponRenduSertAuSuivantQuandIlSuffit) {
  const struct {
    std::size_t rendu;
    std::size_t demande;
    bool repris;
  } cas[] = {
      {1 << 20, 1 << 20, true},
      {2 << 20, 1 << 20, true},
      {3 << 20, (3 << 20) + 1, false},
  };
  for (const auto& c : cas) {
    std::vector<std::uint8_t> premier = rempli(c.rendu);
    const std::uint8_t* memoire = premier.data();
    rendre_tampon(std::move(premier));
    const std::vector<std::uint8_t> suivant = tampon_repris(c.demande);
    // Empty, for a grab to append to, and never reallocated while it does.
    EXPECT_TRUE(suivant.empty()) << c.demande;
    EXPECT_GE(suivant.capacity(), c.demande) << c.demande;
    EXPECT_EQ(suivant.data() == memoire, c.repris) << c.demande;
  }
}

// Two grabs at once get two buffers; of those handed back, the larger stays, for a smaller
// grab too, and serves once only.
TEST(TamponRepris, LePlusGrandDesRendusResteEtNeSertQuUneFois) {
  std::vector<std::uint8_t> grand = rempli(8 << 20);
  EXPECT_NE(tampon_repris(8 << 20).data(), grand.data()) << "a buffer in use is not handed out";
  std::vector<std::uint8_t> petit = rempli(1 << 20);
  const std::uint8_t* memoire = grand.data();
  std::thread([grand = std::move(grand)]() mutable { rendre_tampon(std::move(grand)); }).join();
  rendre_tampon(std::move(petit));
  const std::vector<std::uint8_t> repris = tampon_repris(1 << 20);
  EXPECT_EQ(repris.data(), memoire);
  EXPECT_NE(tampon_repris(1 << 20).data(), memoire) << "handed out once only";
}

}  // namespace
}  // namespace quillax
