// What every route of the API answers with: JSON, and errors as {"error": "..."} in one line.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "board/http.h"

namespace board {

inline constexpr const char* sentAlreadyText = "a recording was sent for this game already";

inline void answer(http::response& res, int status, const nlohmann::json& body) {
    res.status = status;
    res.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    res.contentType = "application/json";
}

inline void fail(http::response& res, int status, const std::string& error) {
    answer(res, status, {{"error", error}});
}

}  // namespace board
