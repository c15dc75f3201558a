// The keys of the names this player claimed on world boards, kept in the player's data folder
// (board-names.json, readable by this user alone): for each board address, each name's key.
#pragma once

#include <string>

class nameKeys {
  public:
    explicit nameKeys(const std::string& dataFolder);
    const std::string& path() const { return file; }
    // The key of the name on the board at this address; empty when none is kept.
    std::string keyFor(const std::string& board, const std::string& name) const;
    // Keeps a key, replacing the file whole; false, with error set to one line, when it cannot.
    bool keep(const std::string& board, const std::string& name, const std::string& key,
              std::string& error) const;

  private:
    std::string file;
};
