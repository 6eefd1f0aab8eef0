#include "plateformes/mac/coffre_trousseau.hpp"

#import <Foundation/Foundation.h>
#import <Security/Security.h>

namespace quillax::coffre {

namespace {

NSMutableDictionary* requete() {
  return [@{
    (__bridge id)kSecClass : (__bridge id)kSecClassGenericPassword,
    (__bridge id)kSecAttrService : @"Quillax",
    (__bridge id)kSecAttrAccount : @"cirrano_jeton",
  } mutableCopy];
}

// Thrown outside the autorelease pools, which an exception would not drain.
void verifier(OSStatus statut) {
  if (statut != errSecSuccess) throw CoffreIndisponible("Trousseau indisponible: code " + std::to_string(statut));
}

}  // namespace

std::optional<std::string> CoffreTrousseau::lire() {
  OSStatus statut = errSecSuccess;
  std::optional<std::string> secret;
  @autoreleasepool {
    NSMutableDictionary* demande = requete();
    demande[(__bridge id)kSecReturnData] = @YES;
    demande[(__bridge id)kSecMatchLimit] = (__bridge id)kSecMatchLimitOne;
    CFTypeRef trouve = nullptr;
    statut = SecItemCopyMatching((__bridge CFDictionaryRef)demande, &trouve);
    if (statut == errSecSuccess) {
      NSData* donnees = CFBridgingRelease(trouve);
      if ([donnees isKindOfClass:[NSData class]] && donnees.length > 0)
        secret = std::string(static_cast<const char*>(donnees.bytes), donnees.length);
    }
  }
  if (statut == errSecItemNotFound) return std::nullopt;
  verifier(statut);
  return secret;
}

void CoffreTrousseau::ecrire(const std::string& secret) {
  OSStatus statut = errSecSuccess;
  @autoreleasepool {
    NSData* donnees = [NSData dataWithBytes:secret.data() length:secret.size()];
    statut = SecItemUpdate((__bridge CFDictionaryRef)requete(),
                           (__bridge CFDictionaryRef) @{(__bridge id)kSecValueData : donnees});
    if (statut == errSecItemNotFound) {
      NSMutableDictionary* ajout = requete();
      ajout[(__bridge id)kSecValueData] = donnees;
      statut = SecItemAdd((__bridge CFDictionaryRef)ajout, nullptr);
    }
  }
  verifier(statut);
}

void CoffreTrousseau::effacer() {
  OSStatus statut = errSecSuccess;
  @autoreleasepool {
    statut = SecItemDelete((__bridge CFDictionaryRef)requete());
  }
  if (statut != errSecItemNotFound) verifier(statut);
}

Coffre& coffre_du_systeme() {
  static CoffreTrousseau systeme;
  return systeme;
}

}  // namespace quillax::coffre
