#pragma once

#include <QAbstractNativeEventFilter>
#include <map>

#include "plateforme/raccourcis_globaux.hpp"

namespace quillax {

// Thread hot keys of the interface thread; WM_HOTKEY comes back through the toolkit's
// native event filter.
class RaccourcisWindows : public RaccourcisGlobaux, public QAbstractNativeEventFilter {
 public:
  RaccourcisWindows();
  ~RaccourcisWindows() override;

  bool disponible() const override { return true; }
  bool enregistrer(int chiffre, std::function<void()> action) override;
  void toutRetirer() override;

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* resultat) override;

 private:
  TableRaccourcis table_;
  std::map<int, QString> parIdentifiant_;
};

}  // namespace quillax
