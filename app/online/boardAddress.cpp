// Reading a board's address: enough of it to tell this machine from another, and plain http from
// https. libcurl reads the address again for the request; this only decides a warning.
#include "app/online/boardAddress.h"

#include <algorithm>
#include <cctype>

namespace {

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

constexpr const char* plainScheme = "http://";

bool dottedLoopback(const std::string& host) {
    int parts = 0;
    std::size_t at = 0;
    // The loop runs while at <= size so a final empty part is still read; when no dot follows, the
    // part runs to the end of the text.
    while (at <= host.size()) {
        const std::size_t dot = std::min(host.find('.', at), host.size());
        const std::string part = host.substr(at, dot - at);
        if (part.empty() || part.size() > 3 ||
            !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
            std::stoi(part) > 255 || (parts == 0 && part != "127")) {
            return false;
        }
        ++parts;
        at = dot + 1;
    }
    return parts == 4;
}

}  // namespace

std::string hostOf(const std::string& url) {
    const std::size_t scheme = url.find("://");
    if (scheme == std::string::npos) {
        return "";
    }
    const std::size_t start = scheme + 3;
    const std::size_t end = std::min(url.find_first_of("/?#", start), url.size());
    std::string authority = url.substr(start, end - start);
    if (const std::size_t user = authority.rfind('@'); user != std::string::npos) {
        authority.erase(0, user + 1);
    }
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        return close == std::string::npos ? "" : lowered(authority.substr(1, close - 1));
    }
    return lowered(authority.substr(0, authority.find(':')));
}

bool isLoopbackHost(const std::string& host) {
    return host == "localhost" || host == "::1" || dottedLoopback(host);
}

std::string plainHttpWarning(const std::string& url) {
    if (!lowered(url).starts_with(plainScheme) || isLoopbackHost(hostOf(url))) {
        return "";
    }
    return "warning: the board at " + url +
           " is plain http:// on another machine: the recording and the name cross the network "
           "unencrypted, for anyone on the way to read or change";
}
