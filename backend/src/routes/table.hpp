#pragma once

#include "base/json.hpp"
#include "http/service.hpp"

namespace quillax::app {

// The check that runs before every request: true when it refused the request.
bool verifier_jeton(const httplib::Request& requete, httplib::Response& reponse);

// GET /api/sante, answered without the token.
Json sante();

// The token check and the whole route table.
void installer(Service& service);

}  // namespace quillax::app
