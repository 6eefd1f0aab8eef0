#pragma once

#include <map>

#include "plateforme/raccourcis_globaux.hpp"

namespace quillax {

// Carbon hot keys (the one system-wide keyboard hook that needs no accessibility right),
// with Option+Command and the digit's virtual key code (kVK_ANSI_1…, by position).
class RaccourcisMac : public RaccourcisGlobaux {
 public:
  RaccourcisMac();
  ~RaccourcisMac() override;

  bool disponible() const override { return true; }
  bool enregistrer(int chiffre, std::function<void()> action) override;
  void toutRetirer() override;

  // Called by the Carbon handler with the pressed hot key's number.
  void declencher(unsigned numero) const;

 private:
  struct Enregistre {
    void* reference;
    QString identifiant;
  };

  TableRaccourcis table_;
  std::map<unsigned, Enregistre> parNumero_;
  unsigned prochain_ = 1;
  void* gestionnaire_ = nullptr;
};

}  // namespace quillax
