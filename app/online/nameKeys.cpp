// The name keys' file: JSON, written beside itself and moved into place, so a crash leaves the
// old keys or the new, never half of them. A file that cannot be read counts as holding none.
#include "app/online/nameKeys.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::json;

// "http://host:8080/" and "http://host:8080" are one board.
std::string boardKey(std::string address) {
    while (!address.empty() && address.back() == '/') {
        address.pop_back();
    }
    return address;
}

// A missing file reads as empty text, which fails to parse without throwing. That, malformed text,
// or a top-level array all give an empty object.
json readKeys(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    json keys = json::parse(text, nullptr, false);
    return keys.is_object() ? keys : json::object();
}

}  // namespace

// An empty dataFolder leaves file empty; keyFor then finds nothing and keep fails.
nameKeys::nameKeys(const std::string& dataFolder)
    : file(dataFolder.empty() ? "" : dataFolder + "/board-names.json") {}

std::string nameKeys::keyFor(const std::string& board, const std::string& name) const {
    if (file.empty()) {
        return "";
    }
    // The file is read afresh on every lookup, so keys that keep wrote in the meantime are seen.
    const json keys = readKeys(file);
    const auto names = keys.find(boardKey(board));
    if (names == keys.end() || !names->is_object()) {
        return "";
    }
    const auto key = names->find(name);
    return key != names->end() && key->is_string() ? key->get<std::string>() : "";
}

bool nameKeys::keep(const std::string& board, const std::string& name, const std::string& key,
                    std::string& error) const {
    if (file.empty()) {
        error = "neither XDG_DATA_HOME nor HOME says where to keep the name's key";
        return false;
    }
    json keys = readKeys(file);
    // An entry for the board that is not an object is replaced, dropping whatever it held.
    if (!keys[boardKey(board)].is_object()) {
        keys[boardKey(board)] = json::object();
    }
    keys[boardKey(board)][name] = key;
    // The replace handler turns invalid UTF-8 in a name or key into replacement characters instead
    // of letting dump throw.
    const std::string text = keys.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ignored);
    const std::string temporary = file + ".new";
    // The file is created readable and writable by the owner only; O_TRUNC clears a leftover
    // ".new" from an earlier failed write.
    const int fd =
        open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
    const bool written =
        fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const bool closed = fd >= 0 && close(fd) == 0;
    // The rename is what makes the new keys visible. On any failure the temporary is removed and
    // the old file stays as it was.
    if (!written || !closed || std::rename(temporary.c_str(), file.c_str()) != 0) {
        std::remove(temporary.c_str());
        error = "cannot write the name's key to " + file;
        return false;
    }
    return true;
}
