// Chooses the store from the --database value, and the names of the game states both stores
// keep in their tables.
#include <array>

#include "board/store.h"

namespace board {
namespace {

constexpr std::array<const char*, 5> stateNames = {"issued", "checking", "accepted", "refused",
                                                   "removed"};

}  // namespace

const char* stateName(gameState state) {
    return stateNames[static_cast<std::size_t>(state)];
}

std::optional<gameState> stateNamed(const std::string& name) {
    for (std::size_t i = 0; i < stateNames.size(); ++i) {
        if (name == stateNames[i]) {
            return static_cast<gameState>(i);
        }
    }
    return std::nullopt;
}

std::unique_ptr<boardStore> openStore(const std::string& database) {
    if (database.starts_with("sqlite:")) {
        const std::string path = database.substr(7);
        if (path.empty()) {
            throw storeError("sqlite: needs the database file's path (sqlite:PATH)");
        }
        return openSqliteStore(path);
    }
    if (database.starts_with("postgresql://") || database.starts_with("postgres://")) {
        return openPostgresStore(database);
    }
    throw storeError("the database must be sqlite:PATH or postgresql://...");
}

}  // namespace board
