// The page's files: resolved to their real path and served only when that lies in the folder,
// so a link inside it that points elsewhere gives 404 like a file that is not there.
#include "board/pageFiles.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "board/common.h"

namespace board {
namespace {

namespace fs = std::filesystem;

constexpr const char* pagePath = "/play/";
// The page served by a board sees this on every file, and only then looks for the API: on a
// plain static host it asks nothing that would fail.
constexpr const char* boardHeader = "X-Zuvelo-Board";
// Where ./play builds the page, taken when no --page is given and it is there.
constexpr const char* builtPage = "build/web";

constexpr std::pair<const char*, const char*> pageTypes[] = {
    {".html", "text/html"},
    {".js", "text/javascript"},
    {".mjs", "text/javascript"},
    {".css", "text/css"},
    {".json", "application/json"},
    {".wasm", "application/wasm"},
    {".png", "image/png"},
    {".svg", "image/svg+xml"},
    {".ico", "image/x-icon"},
    {".ogg", "audio/ogg"},
    {".wav", "audio/wav"},
    {".mid", "audio/midi"},
    {".ttf", "font/ttf"},
    {".woff2", "font/woff2"},
    {".txt", "text/plain"},
    {".webmanifest", "application/manifest+json"},
    {".zrec", "application/octet-stream"},
};

std::string typeOf(const std::string& path) {
    const std::string extension = fs::path(path).extension().string();
    for (const auto& [known, type] : pageTypes) {
        if (extension == known) {
            return type;
        }
    }
    return "application/octet-stream";
}

bool inside(const fs::path& root, const fs::path& path) {
    const auto [r, p] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    return r == root.end() && p != path.end();
}

}  // namespace

std::optional<std::string> pageFile(const std::string& root, const std::string& below) {
    if (below.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    std::error_code failed;
    fs::path real = fs::canonical(fs::path(root) / fs::path(below).relative_path(), failed);
    if (!failed && fs::is_directory(real, failed)) {
        real = fs::canonical(real / "index.html", failed);
    }
    if (failed || !inside(root, real) || !fs::is_regular_file(real, failed)) {
        return std::nullopt;
    }
    return real.string();
}

void addPage(http::router& routes, std::string folder) {
    std::error_code failed;
    if (folder.empty() && fs::is_regular_file(std::string(builtPage) + "/index.html", failed)) {
        folder = builtPage;
    }
    if (folder.empty()) {
        return;
    }
    const fs::path root = fs::canonical(folder, failed);
    if (failed || !fs::is_directory(root, failed)) {
        logLine("no page is served: " + folder + " is not a folder");
        return;
    }
    routes.add("GET", std::string(pagePath) + "*",
               [root = root.string(), &routes](const http::request& req, http::response& res) {
                   const auto file = pageFile(root, req.path.substr(std::strlen(pagePath)));
                   if (!file) {
                       res = routes.refused(404);
                       return;
                   }
                   res.file = *file;
                   res.contentType = typeOf(*file);
                   res.header(boardHeader, "/api/");
               });
    routes.add("GET", "/play",
               [](const http::request&, http::response& res) { res.redirect(pagePath); });
    logLine("serving the page of " + folder + " at " + pagePath);
}

}  // namespace board
