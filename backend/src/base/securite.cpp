/*
 * Provides random identifiers and a comparison for secret texts, all on top of OpenSSL. Both
 * identifier functions draw bytes from octets_aleatoires and write them with en_hex, so a failing
 * random source throws rather than yielding a predictable value.
 */
#include "base/securite.hpp"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <stdexcept>
#include <vector>

namespace quillax {

namespace {

std::vector<unsigned char> octets_aleatoires(std::size_t n) {
  std::vector<unsigned char> brut(n);
  if (RAND_bytes(brut.data(), static_cast<int>(brut.size())) != 1)
    throw std::runtime_error("Source aléatoire indisponible.");
  return brut;
}

std::string en_hex(const std::vector<unsigned char>& brut) {
  static constexpr char chiffres[] = "0123456789abcdef";
  std::string texte;
  texte.reserve(brut.size() * 2);
  for (unsigned char o : brut) {
    texte.push_back(chiffres[o >> 4]);
    texte.push_back(chiffres[o & 0x0f]);
  }
  return texte;
}

}  // namespace

std::string hex_aleatoire(std::size_t octets) { return en_hex(octets_aleatoires(octets)); }

std::string uuid_hex() {
  auto brut = octets_aleatoires(16);
  // The masks keep the random low bits and force the high ones, so hex character 13 is "4" and
  // character 17 is one of 8, 9, a or b.
  brut[6] = static_cast<unsigned char>((brut[6] & 0x0f) | 0x40);  // version 4
  brut[8] = static_cast<unsigned char>((brut[8] & 0x3f) | 0x80);  // RFC 4122 variant
  return en_hex(brut);
}

bool egal_temps_constant(std::string_view a, std::string_view b) {
  // Comparing fixed-size digests hides the lengths as well as the contents.
  unsigned char ea[SHA256_DIGEST_LENGTH];
  unsigned char eb[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(a.data()), a.size(), ea);
  SHA256(reinterpret_cast<const unsigned char*>(b.data()), b.size(), eb);
  // CRYPTO_memcmp goes through all the bytes, where memcmp may stop at the first difference.
  return CRYPTO_memcmp(ea, eb, SHA256_DIGEST_LENGTH) == 0;
}

}  // namespace quillax
