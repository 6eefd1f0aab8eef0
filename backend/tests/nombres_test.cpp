#include <gtest/gtest.h>

#include "app.hpp"
#include "corps.hpp"

namespace quillax {
namespace {

struct CasEntier {
  Json valeur;
  std::int64_t attendu;
};

TEST(Entier, LitTexteEtNombresEnTronquantVersZero) {
  const CasEntier cas[] = {
      {"3", 3},      {3.9, 3},         {"-2.5", -2},   {"1e2", 100}, {" 7 ", 7},
      {-3.9, -3},    {42, 42},         {".5", 0},      {"+4", 4},    {"9223372036854775807", INT64_MAX},
  };
  for (const auto& c : cas) EXPECT_EQ(app::_entier(c.valeur, -1), c.attendu) << c.valeur.dump();
}

TEST(Entier, DonneLeDefautPourCeQuiNeSeLitPas) {
  const Json cas[] = {"",    "mot",  Json::array({1}), nullptr, true, "0x10", "inf",
                      "nan", "1e400", "1 2",           Json::object(), 1e300};
  for (const auto& valeur : cas) EXPECT_EQ(app::_entier(valeur, 17), 17) << valeur.dump();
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
