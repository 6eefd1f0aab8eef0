/*
 * Makes random hexadecimal strings and compares two secrets without the timing showing where they
 * first differ, both through OpenSSL.
 */
#include "securite.hpp"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <stdexcept>
#include <vector>

namespace quillax {

std::string hex_aleatoire(std::size_t octets) {
  std::vector<unsigned char> brut(octets);
  // Any result but 1 means the buffer was not filled with random bytes, so this throws rather than
  // return a predictable string.
  if (RAND_bytes(brut.data(), static_cast<int>(brut.size())) != 1)
    throw std::runtime_error("Source aléatoire indisponible.");
  static constexpr char chiffres[] = "0123456789abcdef";
  std::string texte;
  texte.reserve(octets * 2);
  for (unsigned char o : brut) {
    // High half first: 0xa7 gives "a7", so 16 bytes make 32 characters.
    texte.push_back(chiffres[o >> 4]);
    texte.push_back(chiffres[o & 0x0f]);
  }
  return texte;
}

bool egal_temps_constant(std::string_view a, std::string_view b) {
  // Comparing fixed-size digests hides the lengths as well as the contents.
  unsigned char ea[SHA256_DIGEST_LENGTH];
  unsigned char eb[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(a.data()), a.size(), ea);
  SHA256(reinterpret_cast<const unsigned char*>(b.data()), b.size(), eb);
  return CRYPTO_memcmp(ea, eb, SHA256_DIGEST_LENGTH) == 0;
}

}  // namespace quillax
