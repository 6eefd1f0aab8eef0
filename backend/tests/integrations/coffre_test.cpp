/*
 * Tests how a secret is stored, first with the system store backed by a file store, then with the
 * real Secret Service client when nothing answers. The first group uses two stores in memory and
 * checks which one holds the value after each call, since a read can move it. The second group
 * points the environment at a missing or silent bus and expects CoffreIndisponible from reading,
 * writing and erasing alike.
 */
#include <gtest/gtest.h>

#include <functional>

#include "integrations/secret_service_muet.hpp"
#include "integrations/session_dbus.hpp"
#include "services/coffre.hpp"
#include "services/coffre_secret.hpp"
#include "support/dossier_temporaire.hpp"

namespace quillax {
namespace {

using coffre::CoffreIndisponible;

// A store in memory that can be made to stop answering.
class CoffreMemoire final : public coffre::Coffre {
 public:
  // Like the two methods after it, checks first and acts after, so a store that is down throws and
  // keeps its value unchanged.
  std::optional<std::string> lire() override {
    verifier();
    return valeur;
  }
  void ecrire(const std::string& secret) override {
    verifier();
    valeur = secret;
  }
  void effacer() override {
    verifier();
    valeur.reset();
  }

  std::optional<std::string> valeur;
  bool repond = true;

 private:
  void verifier() const {
    if (!repond) throw CoffreIndisponible("stand-in muet");
  }
};

// Contents of both stores before or after a read; the file store always answers here.
struct Etat {
  bool systeme_repond;
  std::optional<std::string> systeme;
  std::optional<std::string> fichier;
};

TEST(CoffreAvecSecours, Lecture) {
  struct Cas {
    Etat avant;
    std::optional<std::string> lu;
    Etat apres;
  };
  // A value in the file wins whenever there is one. If the system store answers, the value moves
  // there and the file is emptied: "ancien" and "f" become "f" and nothing. During an outage
  // neither store changes, and without a file value the read gives nothing instead of throwing,
  // even though the system store holds "s".
  const Cas cas[] = {
      {{true, "s", std::nullopt}, "s", {true, "s", std::nullopt}},
      {{true, std::nullopt, std::nullopt}, std::nullopt, {true, std::nullopt, std::nullopt}},
      // Written during an outage: newer than what the system store holds.
      {{true, std::nullopt, "f"}, "f", {true, "f", std::nullopt}},
      {{true, "ancien", "f"}, "f", {true, "f", std::nullopt}},
      {{false, "s", "f"}, "f", {false, "s", "f"}},
      {{false, "s", std::nullopt}, std::nullopt, {false, "s", std::nullopt}},
  };
  for (std::size_t i = 0; i < std::size(cas); ++i) {
    const Cas& c = cas[i];
    CoffreMemoire systeme, fichier;
    systeme.valeur = c.avant.systeme;
    systeme.repond = c.avant.systeme_repond;
    fichier.valeur = c.avant.fichier;
    coffre::CoffreAvecSecours coffre(systeme, fichier);
    // Must come before the two checks below: this read is what moves the value.
    EXPECT_EQ(coffre.lire(), c.lu) << "cas " << i;
    EXPECT_EQ(systeme.valeur, c.apres.systeme) << "cas " << i;
    EXPECT_EQ(fichier.valeur, c.apres.fichier) << "cas " << i;
  }
}

TEST(CoffreAvecSecours, EcritureEtEffacement) {
  CoffreMemoire systeme, fichier;
  coffre::CoffreAvecSecours coffre(systeme, fichier);

  systeme.repond = false;
  // Does not throw: the value falls back to the file.
  coffre.ecrire("pendant la panne");
  EXPECT_EQ(fichier.valeur, "pendant la panne");
  EXPECT_EQ(systeme.valeur, std::nullopt);

  systeme.repond = true;
  coffre.ecrire("apres");
  EXPECT_EQ(systeme.valeur, "apres");
  // The file has to be emptied by this write. Left there, the older value would win the next read
  // and overwrite "apres".
  EXPECT_EQ(fichier.valeur, std::nullopt);
  EXPECT_EQ(coffre.lire(), "apres");

  // Erasing must clear both stores, or the next read would bring "reste" back into the system
  // store.
  fichier.valeur = "reste";
  coffre.effacer();
  EXPECT_EQ(systeme.valeur, std::nullopt);
  EXPECT_EQ(fichier.valeur, std::nullopt);

  systeme.valeur = "s";
  fichier.valeur = "f";
  systeme.repond = false;
  // The system store cannot be reached, yet erasing does not throw and the file is still cleared.
  coffre.effacer();
  EXPECT_EQ(fichier.valeur, std::nullopt);
}

TEST(CoffreAvecSecours, MigrationQuiEchoueGardeLeFichier) {
  // Answers the read, then fails the write: the file must stay.
  class LectureSeule final : public coffre::Coffre {
   public:
    std::optional<std::string> lire() override { return std::nullopt; }
    void ecrire(const std::string&) override { throw CoffreIndisponible("collection verrouillée"); }
    void effacer() override {}
  } systeme;
  CoffreMemoire fichier;
  fichier.valeur = "f";
  coffre::CoffreAvecSecours coffre(systeme, fichier);
  // The failed move stays hidden from the caller, who gets the value all the same.
  EXPECT_EQ(coffre.lire(), "f");
  EXPECT_EQ(fichier.valeur, "f");
}

TEST(CoffreSecret, SansBusDeSessionIndisponible) {
  test::DossierTemporaire execution;
  struct Cas {
    std::optional<std::string> adresse;
    std::optional<std::string> dossier_execution;
  };
  // In order: no variable at all, a runtime folder with no bus in it, an empty address, and an
  // address whose socket does not exist.
  const Cas cas[] = {
      {std::nullopt, std::nullopt},
      {std::nullopt, execution.chemin().string()},
      {"", execution.chemin().string()},
      {"unix:path=" + (execution.chemin() / "absent").string(), execution.chemin().string()},
  };
  for (const auto& c : cas) {
    const test::VariableTemporaire bus("DBUS_SESSION_BUS_ADDRESS", c.adresse);
    const test::VariableTemporaire dossier("XDG_RUNTIME_DIR", c.dossier_execution);
    coffre::CoffreSecret secret;
    EXPECT_THROW(secret.lire(), CoffreIndisponible) << c.adresse.value_or("(sans)");
    EXPECT_THROW(secret.ecrire("x"), CoffreIndisponible) << c.adresse.value_or("(sans)");
    EXPECT_THROW(secret.effacer(), CoffreIndisponible) << c.adresse.value_or("(sans)");
  }
}

TEST(CoffreSecret, SecretServiceQuiNeRepondPasIndisponibleAuBoutDuDelai) {
  const test::EnvironnementIsole isole;
  // This bus starts without a Secret Service, leaving the place to the silent one below.
  const test::SessionDbus session(false);
  const test::SecretServiceMuet muet(session.adresse());
  const test::VariableTemporaire bus("DBUS_SESSION_BUS_ADDRESS", session.adresse());
  coffre::CoffreSecret secret(std::chrono::milliseconds(300));
  // Our own limit ends the wait, long before the bus's own time-out would.
  const std::function<void()> appels[] = {[&] { secret.lire(); }, [&] { secret.ecrire("x"); },
                                          [&] { secret.effacer(); }};
  for (const auto& appel : appels) {
    try {
      appel();
      // Reached only if the call returns. It records a failure without throwing, so the remaining
      // calls are still tried.
      ADD_FAILURE() << "le Secret Service muet a répondu";
    } catch (const CoffreIndisponible& e) {
      EXPECT_STREQ(e.what(), "Secret Service indisponible: aucune réponse dans le délai");
    }
  }
}

}  // namespace
}  // namespace quillax
