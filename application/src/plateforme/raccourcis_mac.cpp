/*
 * Binds global digit shortcuts on macOS through Carbon hot keys. Carbon identifies a hot key by a
 * number, so a press travels from `surTouche` to `declencher`, which turns the number into the
 * table's identifier and runs the action. `parNumero_` and `table_` are filled and emptied
 * together.
 */
#include "plateforme/raccourcis_mac.hpp"

#include <Carbon/Carbon.h>

namespace quillax {

namespace {

constexpr OSType SIGNATURE = 'QLLX';

// kVK_ANSI_1 to kVK_ANSI_9, then kVK_ANSI_0: Apple's codes of the main row's digit keys.
UInt32 codeVirtuelChiffre(int chiffre) {
  // Indexed by the digit itself, with no bounds check: `enregistrer` has already refused what lies
  // outside 0 to 9.
  static constexpr UInt32 CODES[] = {kVK_ANSI_0, kVK_ANSI_1, kVK_ANSI_2, kVK_ANSI_3, kVK_ANSI_4,
                                     kVK_ANSI_5, kVK_ANSI_6, kVK_ANSI_7, kVK_ANSI_8, kVK_ANSI_9};
  return CODES[chiffre];
}

OSStatus surTouche(EventHandlerCallRef, EventRef evenement, void* donnees) {
  EventHotKeyID touche{};
  if (GetEventParameter(evenement, kEventParamDirectObject, typeEventHotKeyID, nullptr, sizeof touche, nullptr,
                        &touche) != noErr ||
      touche.signature != SIGNATURE)
    return eventNotHandledErr;
  static_cast<const RaccourcisMac*>(donnees)->declencher(touche.id);
  return noErr;
}

}  // namespace

RaccourcisMac::RaccourcisMac() {
  const EventTypeSpec type{kEventClassKeyboard, kEventHotKeyPressed};
  EventHandlerRef gestionnaire = nullptr;
  // Carbon keeps `this` as a bare pointer until the handler is removed in the destructor. If
  // installation fails, `gestionnaire_` stays unset and `enregistrer` refuses every digit.
  if (InstallApplicationEventHandler(&surTouche, 1, &type, this, &gestionnaire) == noErr) gestionnaire_ = gestionnaire;
}

RaccourcisMac::~RaccourcisMac() {
  toutRetirer();
  if (gestionnaire_) RemoveEventHandler(static_cast<EventHandlerRef>(gestionnaire_));
}

bool RaccourcisMac::enregistrer(int chiffre, std::function<void()> action) {
  if (!gestionnaire_ || chiffre < 0 || chiffre > 9) return false;
  // The number is used up even when registration fails. After a refusal of number 4, the next
  // attempt takes 5; gaps do no harm, since numbers are just looked up.
  const unsigned numero = prochain_++;
  EventHotKeyRef reference = nullptr;
  const EventHotKeyID touche{SIGNATURE, numero};
  if (RegisterEventHotKey(codeVirtuelChiffre(chiffre), optionKey | cmdKey, touche, GetApplicationEventTarget(), 0,
                          &reference) != noErr)
    return false;
  // Stored once the system has accepted the key, so a refused one leaves no action behind.
  parNumero_[numero] = {reference, table_.ajouter(std::move(action))};
  return true;
}

void RaccourcisMac::toutRetirer() {
  // The system must release the keys before the map is cleared, because the map holds the sole
  // references to them.
  for (const auto& [numero, enregistre] : parNumero_)
    UnregisterEventHotKey(static_cast<EventHotKeyRef>(enregistre.reference));
  parNumero_.clear();
  table_.vider();
}

void RaccourcisMac::declencher(unsigned numero) const {
  const auto trouve = parNumero_.find(numero);
  // A press for a number no longer in the map is dropped.
  if (trouve != parNumero_.end()) table_.declencher(trouve->second.identifiant);
}

}  // namespace quillax
