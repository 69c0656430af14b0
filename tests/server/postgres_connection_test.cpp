// A PostgreSQL connection parses each statement text once: later runs of the
// same text use the statement it prepared, also after a transaction that
// failed and was rolled back, and a text that failed to prepare is tried anew.
#include <gtest/gtest.h>

#include "server/postgres/postgres_storage.h"
#include "server_test_support.h"

namespace servertest {
namespace {

TEST(PostgresConnectionTest, EachStatementTextIsPreparedOnceAndOutlivesRollbacks) {
    TestPostgres* pg = TestPostgres::Get();
    if (!pg) GTEST_SKIP() << TestPostgres::Reason();
    auto c = server::OpenPostgresConnection(pg->NewDatabase());
    c->ExecuteScript("CREATE TABLE t (k TEXT PRIMARY KEY, v INTEGER)");
    const std::string insert = "INSERT INTO t (k, v) VALUES ($1, $2)";
    const std::string prepared = "SELECT count(*) FROM pg_prepared_statements";
    for (int i = 0; i < 5; ++i) c->Execute(insert, {"k" + std::to_string(i), int64_t{i}});
    EXPECT_EQ(c->Execute(prepared).rows.at(0).Int(0), 2) << "the insert and this count";

    // A failed transaction (a unique key, then a statement in the aborted
    // transaction) leaves the prepared statements usable.
    c->Begin();
    EXPECT_THROW(c->Execute(insert, {std::string("k0"), int64_t{9}}), server::SqlError);
    EXPECT_THROW(c->Execute("SELECT v FROM t WHERE k = $1", {std::string("k1")}), server::SqlError);
    c->Rollback();
    c->Execute(insert, {std::string("k9"), int64_t{9}});
    EXPECT_EQ(c->Execute("SELECT v FROM t WHERE k = $1", {std::string("k1")}).rows.at(0).Int(0), 1);
    EXPECT_EQ(c->Execute(prepared).rows.at(0).Int(0), 3);

    EXPECT_THROW(c->Execute("SELECT nope FROM t"), server::SqlError);
    c->ExecuteScript("ALTER TABLE t ADD COLUMN nope INTEGER");
    EXPECT_EQ(c->Execute("SELECT nope FROM t").rows.size(), 6u);
}

}  // namespace
}  // namespace servertest
