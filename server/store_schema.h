// The database's schema as a list of migrations: migration i brings the
// schema from version i to i + 1 (PRAGMA user_version). A database is never
// rebuilt: each start applies the migrations it lacks, in one transaction
// each, so a crash between two leaves a database some later start completes.
#pragma once

#include <span>

namespace parvanta::server {

struct StoreMigration {
    int toVersion;
    const char* script;  // ends by setting user_version to toVersion
};

std::span<const StoreMigration> storeMigrations();
int currentStoreVersion();

}  // namespace parvanta::server
