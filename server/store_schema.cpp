/*
 * Holds the schema as a list of SQL scripts, each of which ends by setting user_version to its own
 * number. The order must ascend, and a schema change belongs in a new last entry: a database
 * already at a version skips that script, so edits to it would not reach it.
 */
#include "store_schema.h"

namespace parvanta::server {

namespace {

// Friend pairs are kept once, the smaller id first.
constexpr StoreMigration kMigrations[] = {
    {1,
     "CREATE TABLE users (user_id TEXT PRIMARY KEY, nick TEXT NOT NULL) WITHOUT ROWID;"
     "CREATE TABLE friendships (user_a TEXT NOT NULL, user_b TEXT NOT NULL, since_ms INTEGER NOT NULL,"
     " PRIMARY KEY (user_a, user_b), CHECK (user_a < user_b)) WITHOUT ROWID;"
     "CREATE INDEX friendships_by_b ON friendships (user_b);"
     "PRAGMA user_version = 1;"},
    {2,
     "CREATE TABLE usage_counts (day TEXT NOT NULL, name TEXT NOT NULL, count INTEGER NOT NULL,"
     " PRIMARY KEY (day, name)) WITHOUT ROWID;"
     "PRAGMA user_version = 2;"},
    {3,
     "CREATE TABLE scores (user_id TEXT PRIMARY KEY, score INTEGER NOT NULL, updated_ms INTEGER NOT NULL) WITHOUT ROWID;"
     "PRAGMA user_version = 3;"},
};

}  // namespace

std::span<const StoreMigration> storeMigrations() { return kMigrations; }

// Reads the last entry, here 3.
int currentStoreVersion() { return kMigrations[std::size(kMigrations) - 1].toVersion; }

}  // namespace parvanta::server
