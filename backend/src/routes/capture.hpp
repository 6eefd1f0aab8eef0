#pragma once

#include <httplib.h>

#include <exception>

#include "capture/core.hpp"
#include "http/service.hpp"

namespace quillax::routes {

// Permission, displays, windows and the window preview.
void installer_capture(Service& service, capture::Noyau& noyau);

// Answers a refused (403, `autorisation` false), missing (404) or failed (409)
// capture; any other failure is thrown again for the generic error reply.
void _reponse_erreur_capture(std::exception_ptr echec, httplib::Response& reponse);

}  // namespace quillax::routes
