#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quillax::test {

// A fresh folder removed at the end of the test.
class DossierTemporaire {
 public:
  DossierTemporaire();
  ~DossierTemporaire();
  DossierTemporaire(const DossierTemporaire&) = delete;
  DossierTemporaire& operator=(const DossierTemporaire&) = delete;
  const std::filesystem::path& chemin() const { return chemin_; }

 private:
  std::filesystem::path chemin_;
};

// Sets (or unsets, with nullopt) an environment variable and restores it afterwards.
class VariableTemporaire {
 public:
  VariableTemporaire(std::string nom, const std::optional<std::string>& valeur);
  ~VariableTemporaire();
  VariableTemporaire(const VariableTemporaire&) = delete;
  VariableTemporaire& operator=(const VariableTemporaire&) = delete;

 private:
  std::string nom_;
  std::optional<std::string> avant_;
};

// A data folder and a home folder of the test's own: nothing reaches the user's folders.
class EnvironnementIsole {
 public:
  EnvironnementIsole();
  const std::filesystem::path& donnees() const { return donnees_; }
  const std::filesystem::path& maison() const { return racine_.chemin(); }

 private:
  DossierTemporaire racine_;
  std::filesystem::path donnees_;
  VariableTemporaire var_donnees_;
  VariableTemporaire var_maison_;
  // No session bus: secrets go to the test's own file, never to the user's keyring.
  VariableTemporaire var_bus_{"DBUS_SESSION_BUS_ADDRESS", std::nullopt};
};

}  // namespace quillax::test
