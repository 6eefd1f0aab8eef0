#pragma once

#include "base/json.hpp"
#include "capture/core.hpp"
#include "http/service.hpp"

namespace quillax::app {

// The check that runs before every request: true when it refused the request.
bool verifier_jeton(const httplib::Request& requete, httplib::Response& reponse);

// GET /api/sante, answered without the token.
Json sante();

// The token check and the whole route table, working with the given capture core.
void installer(Service& service, capture::Noyau& noyau);

}  // namespace quillax::app
