// Reads the fields of a multipart/form-data body (RFC 7578), the form the
// game posts. Only the boundary, each part's name and its value are read;
// file names, part types and anything before the first boundary are ignored.
#pragma once

#include <string_view>

#include "lobby_form.h"

namespace qxlobby {

// The boundary of a multipart/form-data Content-Type, or "" for any other type.
std::string_view FormBoundary(std::string_view content_type);

// The fields of `body` cut by `boundary`. A body that is not well formed
// gives the fields read before the fault: a request without a field is
// answered as one without a request word.
TLobbyForm ReadMultipartForm(std::string_view body, std::string_view boundary);

}  // namespace qxlobby
