/*
 * Pins down how text and JSON values become 64-bit integers and how a request body becomes a JSON
 * object. The integer tests pass a default that differs from each expected value read, so a
 * refusal cannot be mistaken for a result. The body tests separate three outcomes: an object
 * returned as is, an empty or false value replaced by an empty object, and other values rejected
 * with an exception.
 */
#include <gtest/gtest.h>

#include "base/nombres.hpp"
#include "http/corps.hpp"

namespace quillax {
namespace {

struct CasEntier {
  Json valeur;
  std::int64_t attendu;
};

TEST(Entier, LitTexteEtNombresEnTronquantVersZero) {
  // -3.9 gives -3 where rounding down would give -4, and ".5" gives 0, a value read, not the
  // default -1.
  const CasEntier cas[] = {
      {"3", 3},      {3.9, 3},         {"-2.5", -2},   {"1e2", 100}, {" 7 ", 7},
      {-3.9, -3},    {42, 42},         {".5", 0},      {"+4", 4},    {"9223372036854775807", INT64_MAX},
  };
  for (const auto& c : cas) EXPECT_EQ(_entier(c.valeur, -1), c.attendu) << c.valeur.dump();
}

TEST(Entier, DonneLeDefautPourCeQuiNeSeLitPas) {
  // 1e300 is a valid double far above the int64 range, so it yields the default instead of a
  // clamped value. Likewise true does not count as 1, nor "0x10" as 16.
  const Json cas[] = {"",    "mot",  Json::array({1}), nullptr, true, "0x10", "inf",
                      "nan", "1e400", "1 2",           Json::object(), 1e300};
  for (const auto& valeur : cas) EXPECT_EQ(_entier(valeur, 17), 17) << valeur.dump();
}

// Texts far longer than any stack would allow a matcher that recurses per character.
TEST(Entier, TextesTresLongsLusSansRecursion) {
  const std::string chiffres(200'000, '7');
  EXPECT_EQ(_entier(chiffres, 17), 17);
  EXPECT_EQ(_entier("-" + chiffres, 17), 17);
  EXPECT_EQ(_entier(std::string(200'000, '0') + "42", 17), 42);
  EXPECT_EQ(_entier("0." + chiffres, 17), 0);
  // The exponent cancels the 200,000 zeros exactly, leaving 1, though the digits before it fit
  // neither an int64 nor a double.
  EXPECT_EQ(_entier("1" + std::string(200'000, '0') + "e-200000", 17), 1);
  EXPECT_EQ(_entier(chiffres + "x", 17), 17);
  EXPECT_TRUE(est_entier("+" + chiffres));
  // est_entier refuses a trailing point, which lire_decimal accepts in "3.".
  EXPECT_FALSE(est_entier(chiffres + "."));
  EXPECT_FALSE(lire_decimal("1e" + chiffres + "e"));
}

TEST(Entier, FormesDecimalesReconnues) {
  struct Cas {
    const char* texte;
    bool lu;
  };
  const Cas cas[] = {{"3", true},   {"3.", true},  {".5", true},  {"-2.5e+3", true}, {"1E2", true},
                     {".", false},  {"+", false},  {"e5", false}, {"1e", false},     {"1e+", false},
                     {"1.2.3", false}, {"--1", false}, {"1 2", false}, {"", false}};
  for (const auto& c : cas) EXPECT_EQ(lire_decimal(c.texte).has_value(), c.lu) << c.texte;
}

// Nesting beyond the limit makes the body invalid, which counts as empty.
TEST(Corps, ImbricationProfondeRefusee) {
  const auto imbrique = [](std::size_t niveaux) {
    // The outer object counts as one level, so 3 gives {"a":[[]]}. The count is unsigned: 0 would
    // wrap around, so callers pass at least 1.
    return R"({"a":)" + std::string(niveaux - 1, '[') + std::string(niveaux - 1, ']') + "}";
  };
  EXPECT_EQ(lire_corps(imbrique(100'000)), Json::object());
  // The limit is inclusive: one level more is refused, exactly the limit is read.
  EXPECT_EQ(lire_corps(imbrique(PROFONDEUR_MAX_JSON + 1)), Json::object());
  EXPECT_TRUE(lire_corps(imbrique(PROFONDEUR_MAX_JSON)).contains("a"));
  // Brackets inside texts are not nesting.
  const std::string texte = R"({"a":")" + std::string(1000, '[') + R"(\"["})";
  // The escaped quote must not end the text for the depth count, and comes back unescaped.
  EXPECT_EQ(lire_corps(texte)["a"], std::string(1000, '[') + "\"[");
}

TEST(Corps, ValeursVidesOuFaussesDonnentUnObjetVide) {
  const char* cas[] = {"", "   ", "{pas du json", "null", "false", "0", "0.0", "\"\"", "[]", "{}"};
  for (const char* brut : cas) EXPECT_EQ(lire_corps(brut), Json::object()) << brut;
}

TEST(Corps, ObjetRenduTelQuel) {
  EXPECT_EQ(lire_corps(R"({"delai": 3, "mode": "plein"})"), (Json{{"delai", 3}, {"mode", "plein"}}));
}

TEST(Corps, AutresValeursNonObjetsRefusees) {
  const char* cas[] = {"[1]", "\"texte\"", "5", "-1", "true"};
  for (const char* brut : cas) EXPECT_THROW(lire_corps(brut), std::invalid_argument) << brut;
}

}  // namespace
}  // namespace quillax
