#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>

#include "moteur/superviseur.hpp"
#include "support/attente.hpp"
#include "support/dossier_temporaire.hpp"
#include "support/horloge_simulee.hpp"
#include "support/moteur.hpp"

namespace quillax::test {

// A supervisor of the test's own: its client on a free port (the engine reads the same
// port from QUILLAX_PORT), one candidate folder, a data folder and a home of the test's own.
class Supervision : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(env_.donnees());
    std::filesystem::create_directories(candidat());
  }
  // The engine of the test goes first, so that none outlives it.
  void TearDown() override {
    if (!backend_) return;
    QPointer<QProcess> processus = backend_->processus();
    backend_->arreter();
    bientot([&] { return processus.isNull(); });
  }

  std::filesystem::path candidat() const { return racine_.chemin() / "candidat"; }
  void installer(const char* programme) const {
    std::filesystem::create_symlink(programme, candidat() / "quillax-backend");
  }
  Backend& backend(Horloge& horloge) {
    backend_ = std::make_unique<Backend>(
        api_, OptionsBackend{&horloge, [this] { return QStringList{QString::fromStdString(candidat().string())}; }});
    return *backend_;
  }
  Backend& backend() { return backend(horloge_); }

  // The log's texts, without their time.
  QStringList journal() const { return lignes(env_.donnees() / "app.log", true); }
  qsizetype compter(const QString& texte) const { return journal().count(texte); }
  // One line per launch of the stand-in: "pid tmpdir folder argument...".
  QStringList lancements() const { return lignes(env_.donnees() / "lancements.txt", false); }

  static bool bientot(const std::function<bool()>& condition, int limiteMs = 15000) {
    return QTest::qWaitFor(condition, limiteMs);
  }

  EnvironnementIsole env_;
  DossierTemporaire racine_;
  int port_ = port_libre();
  VariableTemporaire varPort_{"QUILLAX_PORT", std::to_string(port_)};
  ApiQuillax api_{QStringLiteral("http://127.0.0.1:%1").arg(port_)};
  HorlogeSimulee horloge_;
  std::unique_ptr<Backend> backend_;

 private:
  static QStringList lignes(const std::filesystem::path& chemin, bool sansHeure) {
    QFile fichier(QString::fromStdString(chemin.string()));
    if (!fichier.open(QIODevice::ReadOnly)) return {};
    QStringList resultat;
    for (const QString& ligne : QString::fromUtf8(fichier.readAll()).split('\n', Qt::SkipEmptyParts))
      resultat << (sansHeure ? ligne.mid(ligne.indexOf(QStringLiteral("  ")) + 2) : ligne);
    return resultat;
  }
};

}  // namespace quillax::test
