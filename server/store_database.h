// The social services' one SQLite database, opened by the store thread
// alone: WAL journal, synchronous=FULL (a commit the server acknowledged is
// on disk, a kill -9 or a power cut included), its schema brought up to date
// at start. Every statement is prepared from fixed text; values travel as
// bound parameters, never inside SQL.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace parvanta::server {

// Why the database cannot be used; the message names the file.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class StoreStatement {
public:
    StoreStatement(sqlite3* db, std::string_view sql);
    ~StoreStatement();
    StoreStatement(const StoreStatement&) = delete;
    StoreStatement& operator=(const StoreStatement&) = delete;

    // Parameters count from 1, as SQLite numbers them.
    StoreStatement& bind(int index, std::string_view text);
    StoreStatement& bind(int index, std::int64_t value);
    // True while a row is there to read; throws StoreError on a failure.
    bool step();
    // Runs the statement to its end and makes it ready for the next values.
    void run();
    void reset();
    std::int64_t integer(int column) const;
    std::string text(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

class StoreDatabase {
public:
    // Opens (creating it when missing) and migrates the database; throws
    // StoreError for a file that cannot be opened, is damaged or comes from
    // a newer server. A damaged or newer file is left as it is.
    explicit StoreDatabase(std::filesystem::path file);
    ~StoreDatabase();
    StoreDatabase(const StoreDatabase&) = delete;
    StoreDatabase& operator=(const StoreDatabase&) = delete;

    sqlite3* handle() const { return db_; }
    const std::filesystem::path& file() const { return file_; }
    // Fixed SQL text only (transactions, savepoints, schema scripts).
    void execute(const char* sql);
    int schemaVersion();

private:
    void checkReadable();
    void migrate();

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
};

}  // namespace parvanta::server
