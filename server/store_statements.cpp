/*
 * Prepares the fixed SQL of the social services against one open database, one member per
 * statement. The conflict clauses settle what a repeated write does: a nick or score is replaced,
 * a usage count grows (5 stored, 3 added, 8 kept), and a friendship that clashes with a stored row
 * is ignored, leaving its first since_ms.
 */
#include "store_statements.h"

namespace parvanta::server {

// SQLite resolves table and column names while preparing, so the schema must be in place first.
// Friendship rows are matched in order: removing (3, 7) does not touch a row stored as (7, 3).
StoreStatements::StoreStatements(const StoreDatabase& db)
    : saveNick(db.handle(),
               "INSERT INTO users (user_id, nick) VALUES (?1, ?2) ON CONFLICT (user_id) DO UPDATE SET nick = ?2"),
      addFriendship(db.handle(), "INSERT OR IGNORE INTO friendships (user_a, user_b, since_ms) VALUES (?1, ?2, ?3)"),
      removeFriendship(db.handle(), "DELETE FROM friendships WHERE user_a = ?1 AND user_b = ?2"),
      allNicks(db.handle(), "SELECT user_id, nick FROM users"),
      allFriendships(db.handle(), "SELECT user_a, user_b FROM friendships"),
      addUsage(db.handle(),
               "INSERT INTO usage_counts (day, name, count) VALUES (?1, ?2, ?3)"
               " ON CONFLICT (day, name) DO UPDATE SET count = count + ?3"),
      usageDays(db.handle(), "SELECT DISTINCT day FROM usage_counts ORDER BY day"),
      usageOn(db.handle(), "SELECT name, count FROM usage_counts WHERE day = ?1 ORDER BY name"),
      saveScore(db.handle(),
                "INSERT INTO scores (user_id, score, updated_ms) VALUES (?1, ?2, ?3)"
                " ON CONFLICT (user_id) DO UPDATE SET score = ?2, updated_ms = ?3"),
      allScores(db.handle(), "SELECT user_id, score FROM scores") {}

}  // namespace parvanta::server
