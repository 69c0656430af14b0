// The session store: stored id and name, the cached record and its draft slots.
#include "game/net/login_manager.h"

#include <gtest/gtest.h>

#include "engine/core/preferences.h"
#include "game/net/net_settings.h"

namespace {

using game::LoginManager;

// Each test starts logged out, on an in-memory store, with the current web URL registered as the
// embedded server. The login state, the server settings and the event are static, so TearDown has
// to undo what a test changed.
class LoginManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::PlayerPrefs::UseInMemory();
        LoginManager::SetUserRecord(std::nullopt);
        // Playing on the embedded server: its login keeps the plain keys.
        LoginManager::SetEmbeddedServer(game::NetSettings::webBaseUrl);
        // Subscribed last, so nothing done earlier in SetUp can count in `changes`.
        changed = LoginManager::OnLoginChanged().Add([this] { ++changes; });
    }
    void TearDown() override {
        // The handler captures this fixture, which is destroyed after the test while the static
        // event lives on, so it must be removed here.
        LoginManager::OnLoginChanged().Remove(changed);
        LoginManager::SetEmbeddedServer("");
        game::NetSettings::Reset();
    }

    // The three drafts have different values, so a slot mapped to the wrong field shows up.
    static protocol::UserRecord Ann() {
        protocol::UserRecord r;
        r.id = "id-ann";
        r.username = "Ann";
        r.lastCheckedFeed = 42;
        r.draft = "d1";
        r.draft2 = "d2";
        r.draft3 = "d3";
        return r;
    }
    int changes = 0;
    engine::Event<>::Id changed = 0;
};

TEST_F(LoginManagerTest, LogInAndOutWriteTheStoreAndNotify) {
    EXPECT_FALSE(LoginManager::IsLoggedIn());
    LoginManager::LogIn(Ann());
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(LoginManager::IsLoggedIn());
    EXPECT_EQ(engine::PlayerPrefs::GetString("CURRENT_ID"), "id-ann");
    EXPECT_EQ(engine::PlayerPrefs::GetString("USERNAME"), "Ann");
    EXPECT_EQ(LoginManager::LastCheckedFeed(), 42);

    // Dropping the cached record leaves the stored id in place: the user still counts as logged
    // in, has no data, and the draft and feed time read as unset. No change is notified, so
    // `changes` stays at 1 until LogOut.
    LoginManager::ClearUserRecord();
    EXPECT_TRUE(LoginManager::IsLoggedIn());
    EXPECT_FALSE(LoginManager::HasUserData());
    EXPECT_EQ(LoginManager::GetDraftPaintingURL(1), std::nullopt);
    EXPECT_EQ(LoginManager::LastCheckedFeed(), 0);
    LoginManager::SetLastCheckedFeed(9);  // nothing without a record
    EXPECT_EQ(changes, 1);

    LoginManager::LogOut();
    EXPECT_FALSE(LoginManager::IsLoggedIn());
    EXPECT_EQ(LoginManager::Username(), "");
    EXPECT_EQ(changes, 2);

    engine::PlayerPrefs::SetString("CURRENT_ID", "   ");
    EXPECT_FALSE(LoginManager::IsLoggedIn()) << "an id of spaces is no login";
}

TEST_F(LoginManagerTest, EachServerKeepsItsOwnLoginAndTheEmbeddedOneKeepsItsAcrossPorts) {
    // A login stored before logins were scoped is the embedded server's.
    engine::PlayerPrefs::SetString("CURRENT_ID", "id-old");
    engine::PlayerPrefs::SetString("USERNAME", "Old");
    LoginManager::SetEmbeddedServer("http://127.0.0.1:40001");
    // The root is registered without a trailing slash and used with one; both forms must name the
    // same server for the old plain-key login to be found.
    ASSERT_TRUE(game::NetSettings::UseServer("http://127.0.0.1:40001/"));
    EXPECT_EQ(LoginManager::CurrentID(), "id-old");

    struct Case { const char* server; const char* id; };
    // The third entry is the embedded server, so logging in there replaces id-old with
    // id-embedded.
    const Case servers[] = {{"https://a.example/", "id-a"}, {"https://b.example:8443/", "id-b"},
                            {"http://127.0.0.1:40001/", "id-embedded"}};
    // All three logins are made before any is read back. With one shared key, the second loop
    // would find id-embedded, the last one written, on every server.
    for (const Case& c : servers) {
        ASSERT_TRUE(game::NetSettings::UseServer(c.server));
        protocol::UserRecord r = Ann();
        r.id = c.id;
        LoginManager::LogIn(r);
    }
    for (const Case& c : servers) {
        ASSERT_TRUE(game::NetSettings::UseServer(c.server));
        EXPECT_EQ(LoginManager::CurrentID(), c.id) << c.server;
    }
    ASSERT_TRUE(game::NetSettings::UseServer("https://c.example/"));
    EXPECT_FALSE(LoginManager::IsLoggedIn()) << "a server never logged in on sees no id";
    // Ann is the stored name on the other servers, but here there is no login, so the name gives
    // no ownership.
    EXPECT_FALSE(LoginManager::PaintingIsOwnedByCurrentUser("Ann"));

    // The embedded server restarted on another port: the same server, the same login.
    LoginManager::SetEmbeddedServer("http://127.0.0.1:40777/");
    ASSERT_TRUE(game::NetSettings::UseServer("http://127.0.0.1:40777"));
    EXPECT_EQ(LoginManager::CurrentID(), "id-embedded");
    // Logging out there leaves the others' logins alone.
    LoginManager::LogOut();
    // The logout happened on the embedded server; coming back to this one must still find the id
    // stored in the first loop.
    ASSERT_TRUE(game::NetSettings::UseServer("https://a.example/"));
    EXPECT_EQ(LoginManager::CurrentID(), "id-a");
}

TEST_F(LoginManagerTest, DraftSlotsMapOntoTheRecord) {
    LoginManager::LogIn(Ann());
    EXPECT_EQ(LoginManager::GetDraftPaintingURL(2), "d2");
    EXPECT_EQ(LoginManager::GetDraftPaintingURL(3), "d3");
    // Slots 2 and 3 have fields of their own; the other numbers tried here, 0, 1 and 7, all land
    // in `draft`. Each turn overwrites the value of the one before and reads it back through the
    // same slot number.
    for (int slot : {0, 1, 7}) {
        LoginManager::SetDraftPaintingURL("new" + std::to_string(slot), slot);
        EXPECT_EQ(LoginManager::UserRecord()->draft, "new" + std::to_string(slot));
        EXPECT_EQ(LoginManager::GetDraftPaintingURL(slot), "new" + std::to_string(slot));
    }
    LoginManager::SetDraftPaintingID("p3", 3);
    // Slot 5 falls back to the first slot as well, which is why the id is read back through slot 1
    // below.
    LoginManager::SetDraftPaintingID("p1", 5);
    EXPECT_EQ(LoginManager::UserRecord()->draft3PaintingId, "p3");
    EXPECT_EQ(LoginManager::GetDraftPaintingID(1), "p1");
    // None of the writes above may spill into the second slot.
    EXPECT_EQ(LoginManager::UserRecord()->draft2, "d2");
}

TEST_F(LoginManagerTest, OwnershipNeedsLoginAndExactName) {
    // A stored name without a stored id is not a login, so ownership is refused even though the
    // names match.
    engine::PlayerPrefs::SetString("USERNAME", "Ann");
    EXPECT_FALSE(LoginManager::PaintingIsOwnedByCurrentUser("Ann")) << "logged out";
    LoginManager::LogIn(Ann());
    EXPECT_TRUE(LoginManager::PaintingIsOwnedByCurrentUser("Ann"));
    // The comparison is case-sensitive, and an empty name matches nobody.
    EXPECT_FALSE(LoginManager::PaintingIsOwnedByCurrentUser("ann"));
    EXPECT_FALSE(LoginManager::PaintingIsOwnedByCurrentUser(""));
}

}  // namespace
