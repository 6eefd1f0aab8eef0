/*
 * Pins down the base64 pair used by the image routes. A table checks what the strict decoder
 * accepts, an empty optional standing for a refusal, and a round trip through encoder_base64
 * covers the 256 byte values.
 */
#include <gtest/gtest.h>

#include "base/base64.hpp"

namespace quillax {
namespace {

TEST(Base64, DecodeLeTexteStrict) {
  struct Cas {
    const char* texte;
    std::optional<std::string> attendu;
  };
  const Cas cas[] = {
      {"", std::string()},
      {"QQ==", std::string("A")},
      {"QUI=", std::string("AB")},
      {"QUJD", std::string("ABC")},
      {"QUJDRA==", std::string("ABCD")},
      {"+/+/", std::string("\xfb\xff\xbf")},
      {"QUJD\nRA==", std::nullopt},  // line break inside
      {"QUJD RA==", std::nullopt},
      {"QQ", std::nullopt},          // last group incomplete
      {"QQ=", std::nullopt},
      {"QUJDRA", std::nullopt},
      {"QQ==QQ==", std::nullopt},    // something after the padding
      {"QQ=A", std::nullopt},
      {"Q===", std::nullopt},
      {"====", std::nullopt},
      {"-_-_", std::nullopt},        // URL-safe alphabet is not the standard one
      {"QUJD\xc3\xa9", std::nullopt},
  };
  for (const auto& c : cas) EXPECT_EQ(decoder_base64_strict(c.texte), c.attendu) << c.texte;
}

TEST(Base64, AllerRetourSurTousLesOctets) {
  std::string octets;
  for (int i = 0; i < 256; ++i) octets.push_back(static_cast<char>(i));
  // The sizes cover the padding cases: 3 and 255 bytes fill whole groups of three, 2 leaves two
  // over (one =), 1, 4 and 256 leave one over (two =), and 0 gives an empty text.
  for (std::size_t n : {0u, 1u, 2u, 3u, 4u, 255u, 256u}) {
    const std::string morceau = octets.substr(0, n);
    EXPECT_EQ(decoder_base64_strict(encoder_base64(morceau)), morceau) << n;
  }
  EXPECT_EQ(encoder_base64("ABCD"), "QUJDRA==");
}

}  // namespace
}  // namespace quillax
