/*
 * Wraps one SQLite connection and its prepared statements, turning SQLite error codes into
 * StoreError. Opening runs in a fixed order: the file is checked before the journal mode or the
 * schema may write to it, then the missing migrations run. Statements borrow the connection and
 * must be destroyed before it.
 */
#include "store_database.h"

#include <sqlite3.h>

#include <system_error>

#include "log.h"
#include "store_schema.h"

namespace parvanta::server {

namespace {

// sqlite3_errmsg tells of the connection's latest call, so this must run before another call on
// `db`.
std::string describe(sqlite3* db, int code) {
    return std::string(sqlite3_errstr(code)) + (db ? std::string(": ") + sqlite3_errmsg(db) : std::string());
}

}  // namespace

StoreStatement::StoreStatement(sqlite3* db, std::string_view sql) : db_(db) {
    // The null tail argument means that only the first statement in `sql` is compiled and anything
    // after it is ignored.
    const int code = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                        &statement_, nullptr);
    if (code != SQLITE_OK) throw StoreError("cannot prepare a statement: " + describe(db, code));
}

StoreStatement::~StoreStatement() { sqlite3_finalize(statement_); }

StoreStatement& StoreStatement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go away before
    // step().
    const int code = sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    if (code != SQLITE_OK) throw StoreError("cannot bind a value: " + describe(db_, code));
    return *this;
}

StoreStatement& StoreStatement::bind(int index, std::int64_t value) {
    const int code = sqlite3_bind_int64(statement_, index, value);
    if (code != SQLITE_OK) throw StoreError("cannot bind a value: " + describe(db_, code));
    return *this;
}

bool StoreStatement::step() {
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    const std::string why = describe(db_, code);
    sqlite3_reset(statement_);
    throw StoreError("statement failed: " + why);
}

void StoreStatement::run() {
    // Rows are discarded. When step() throws, the statement has been reset but its bindings
    // remain.
    while (step()) {
    }
    reset();
}

void StoreStatement::reset() {
    sqlite3_reset(statement_);
    // sqlite3_reset keeps the bound values; clearing them makes a parameter left unbound next time
    // NULL rather than the previous value.
    sqlite3_clear_bindings(statement_);
}

std::int64_t StoreStatement::integer(int column) const { return sqlite3_column_int64(statement_, column); }

std::string StoreStatement::text(int column) const {
    // The text is fetched before its length, because fetching may convert the value and change its
    // byte count. A NULL column reads as an empty string.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))) : std::string();
}

StoreDatabase::StoreDatabase(std::filesystem::path file) : file_(std::move(file)) {
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    if (ec) throw StoreError("cannot create the data folder " + file_.parent_path().string() + ": " + ec.message());
    // NOMUTEX turns off SQLite's own locking of the connection, so two threads must never use it
    // at once.
    const int code = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                     nullptr);
    if (code != SQLITE_OK) {
        const std::string why = describe(db_, code);
        // SQLite usually hands back a handle even when opening fails, and it must still be closed,
        // after its message is read.
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError("cannot open the database " + file_.string() + ": " + why);
    }
    try {
        sqlite3_busy_timeout(db_, 5000);  // a backup (sqlite3 .backup) may hold it a moment
        checkReadable();
        execute("PRAGMA journal_mode = WAL");
        execute("PRAGMA synchronous = FULL");
        migrate();
    } catch (...) {
        // The destructor does not run when the constructor throws, so the connection is closed
        // here.
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

// sqlite3_close refuses while a statement is still unfinalized, which would leave the connection
// open.
StoreDatabase::~StoreDatabase() { sqlite3_close(db_); }

void StoreDatabase::execute(const char* sql) {
    char* message = nullptr;
    const int code = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    if (code == SQLITE_OK) return;
    const std::string why = std::string(sqlite3_errstr(code)) + (message ? std::string(": ") + message : std::string());
    sqlite3_free(message);
    throw StoreError("database " + file_.string() + ": " + why);
}

// A newly created database reports 0, so every migration applies to it.
int StoreDatabase::schemaVersion() {
    StoreStatement version(db_, "PRAGMA user_version");
    version.step();
    return static_cast<int>(version.integer(0));
}

// Before anything is written: a file that is not a database, or a database
// with damaged pages, stops the server with its name, untouched.
void StoreDatabase::checkReadable() {
    try {
        StoreStatement check(db_, "PRAGMA quick_check");
        std::string first;
        if (check.step()) first = check.text(0);
        // A sound database gives the single row "ok"; otherwise the first row describes a problem.
        // This throw and those of the statement itself end in the catch below, which adds the
        // file's name.
        if (first != "ok") throw StoreError(first);
    } catch (const StoreError& e) {
        throw StoreError("the database " + file_.string() + " is damaged or is not a Parvanta database (" + e.what() +
                         "); it was left as it is: restore a backup or move it away");
    }
    const int version = schemaVersion();
    if (version > currentStoreVersion())
        throw StoreError("the database " + file_.string() + " has schema version " + std::to_string(version) +
                         ", newer than this server's " + std::to_string(currentStoreVersion()) +
                         "; it was left as it is: run a newer server");
}

// Each step has its own transaction, and its script sets user_version inside it. From version 1,
// steps 2 and 3 run; if 3 fails, the file stays at 2 and the next start resumes with 3.
void StoreDatabase::migrate() {
    const int from = schemaVersion();
    for (const StoreMigration& step : storeMigrations()) {
        if (step.toVersion <= from) continue;
        execute("BEGIN IMMEDIATE");
        try {
            execute(step.script);
            execute("COMMIT");
        } catch (...) {
            // The result is ignored so that the first error is the one rethrown; SQLite may
            // already have rolled back by itself.
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        LogLine(LogLevel::Info, "store_migrated").kv("file", file_.string()).kv("version", step.toVersion);
    }
}

}  // namespace parvanta::server
