#pragma once

#include <cstdint>

#include "json.hpp"
#include "service.hpp"

namespace quillax::app {

// The check that runs before every request: true when it refused the request.
bool verifier_jeton(const httplib::Request& requete, httplib::Response& reponse);

// Tolerant whole number for counts, delays, identifiers and qualities.
std::int64_t _entier(const Json& valeur, std::int64_t defaut);

// GET /api/sante, answered without the token.
Json sante();

// The token check and the whole route table.
void installer(Service& service);

int principal(int argc, char** argv);

}  // namespace quillax::app
