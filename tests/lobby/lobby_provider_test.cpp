/*
 * Checks the lobby's records of players and games in memory, without a network. A player's gameId
 * ties the two together: creating or joining a game sets it, leaving or closing puts it back to 0,
 * and most of the rules depend on it. Calls answer a code, and the tests check that a refusal
 * leaves the records as they were. Ids start at 1000 in a fresh registry, so the tests name games
 * and players by the order in which they were added.
 */
#include "net/lobby/lobby_provider.h"

#include <gtest/gtest.h>

namespace {

class LobbyProvider : public ::testing::Test {
 protected:
  // Expects success, so it serves for names not yet taken; the refusals call AddPlayer directly.
  LobbyPlayer* Add(const std::string& name) {
    auto [code, player] = registry.AddPlayer(name, "10.0.0.1");
    EXPECT_EQ(code, kLobbyDone);
    return player;
  }
  Gameprovider registry;
  // Holds the registry's mutex for the whole test, as the calls below work on shared records.
  // Declared after the registry, it locks once that exists and unlocks before it is destroyed.
  MutexLock lock{registry.GetMutex()};
};

TEST_F(LobbyProvider, FirstIdsAre1000AndIdsAreNeverReused) {
  LobbyPlayer* sigrid = Add("Sigrid");
  EXPECT_EQ(sigrid->playerId, 1000u);
  EXPECT_EQ(sigrid->address, "10.0.0.1");
  EXPECT_EQ(sigrid->gameId, 0u);
  LobbyPlayer* olof = Add("Olof");
  EXPECT_EQ(olof->playerId, 1001u);

  EXPECT_EQ(registry.CreateGame(sigrid, "Uppsala", "standard", 8), kLobbyDone);
  // Games and players are numbered separately, so the first game is 1000 although player 1000
  // exists.
  EXPECT_EQ(sigrid->gameId, 1000u);
  const LobbyGame* game = registry.FindGame(1000);
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->host.playerId, sigrid->playerId);
  // The host record inside the game has the new game id too, not the 0 from before the call.
  EXPECT_EQ(game->host.gameId, 1000u);
  EXPECT_TRUE(game->players.Contains(sigrid));

  EXPECT_EQ(registry.CloseGame(sigrid), kLobbyDone);
  // Closing the game freed its name but not its number: the same name is accepted again, under
  // 1001.
  EXPECT_EQ(registry.CreateGame(sigrid, "Uppsala", "standard", 8), kLobbyDone);
  EXPECT_EQ(sigrid->gameId, 1001u);
  EXPECT_TRUE(registry.RemovePlayer(olof));
  // Id 1001 went with the first Olof and is not given out again, so an old id can't come to mean a
  // new player.
  EXPECT_EQ(Add("Olof")->playerId, 1002u);
}

TEST_F(LobbyProvider, NamesOfGamesAndPlayersAreUniqueByExactComparison) {
  LobbyPlayer* a = Add("Sigrid");
  LobbyPlayer* b = Add("Olof");
  EXPECT_EQ(registry.CreateGame(a, "Uppsala", "", 0), kLobbyDone);
  EXPECT_EQ(registry.CreateGame(b, "Uppsala", "", 0), kLobbyNameExists);
  EXPECT_EQ(b->gameId, 0u);
  // A different case makes a different name, for games here and for players below.
  EXPECT_EQ(registry.CreateGame(b, "uppsala", "", 0), kLobbyDone);
  EXPECT_EQ(registry.Games().size(), 2u);

  // A taken user name: 12 and no record.
  const auto [code, none] = registry.AddPlayer("Sigrid", "10.0.0.2");
  EXPECT_EQ(code, kLobbyNameTaken);
  EXPECT_EQ(none, nullptr);
  // The refused call added nothing: the count is still the two from the start.
  EXPECT_EQ(registry.Players().Size(), 2u);
  EXPECT_EQ(registry.AddPlayer("sigrid", "10.0.0.2").first, kLobbyDone);
  // The mirror's form: an id in use is refused too.
  EXPECT_EQ(registry.AddPlayer("Knut", "x", 1000).first, kLobbyNameTaken);
  EXPECT_EQ(registry.FindPlayer(1000), a);
}

TEST_F(LobbyProvider, AGameOfTwoIsFullAtTheThirdJoinAndNoLimitNeverFills) {
  LobbyPlayer* host = Add("Host");
  LobbyPlayer* second = Add("Second");
  LobbyPlayer* third = Add("Third");
  ASSERT_EQ(registry.CreateGame(host, "Pair", "", 2), kLobbyDone);
  // The host takes one of the two places, so this join fills the game and the next one is refused.
  EXPECT_EQ(registry.JoinGame(1000, second), kLobbyDone);
  EXPECT_EQ(second->gameId, 1000u);
  EXPECT_EQ(registry.JoinGame(1000, third), kLobbyFull);
  EXPECT_EQ(third->gameId, 0u);

  LobbyPlayer* open = Add("Open");
  // A maximum of 0 means no limit.
  ASSERT_EQ(registry.CreateGame(open, "Open", "", 0), kLobbyDone);
  EXPECT_EQ(registry.JoinGame(1001, third), kLobbyDone);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(registry.JoinGame(1001, Add("P" + std::to_string(i))), kLobbyDone);
  }
  // The host, Third and the twenty from the loop.
  EXPECT_EQ(registry.FindGame(1001)->players.Size(), 22u);

  // The constructor's number limits how many games may exist at once, and going over it gives the
  // same code as a full game.
  Gameprovider limited(1);
  MutexLock hold(limited.GetMutex());
  LobbyPlayer* x = limited.AddPlayer("X", "").second;
  LobbyPlayer* y = limited.AddPlayer("Y", "").second;
  EXPECT_EQ(limited.CreateGame(x, "One", "", 0), kLobbyDone);
  EXPECT_EQ(limited.CreateGame(y, "Two", "", 0), kLobbyFull);
}

TEST_F(LobbyProvider, RefusalsAnswerTheirCodes) {
  LobbyPlayer* host = Add("Host");
  LobbyPlayer* other = Add("Other");
  LobbyPlayer* idle = Add("Idle");
  ASSERT_EQ(registry.CreateGame(host, "Game", "", 0), kLobbyDone);
  ASSERT_EQ(registry.CreateGame(other, "Other game", "", 0), kLobbyDone);

  EXPECT_EQ(registry.JoinGame(1000, other), kLobbyAlreadyInGame);  // the host of another game
  EXPECT_EQ(registry.CreateGame(host, "Second", "", 0), kLobbyAlreadyInGame);
  EXPECT_EQ(registry.JoinGame(1000, idle), kLobbyDone);
  EXPECT_EQ(registry.JoinGame(1000, idle), kLobbyAlreadyInGame);
  // Closing a game one has merely joined gives kLobbyNotHost; after leaving it the same call gives
  // kLobbyNoSuchGame, because the player is then in no game.
  EXPECT_EQ(registry.CloseGame(idle), kLobbyNotHost);
  EXPECT_EQ(registry.CheckHost(idle), kLobbyNotHost);
  EXPECT_EQ(registry.CheckHost(host), kLobbyDone);
  EXPECT_EQ(registry.LeaveGame(idle), kLobbyDone);
  EXPECT_EQ(registry.CloseGame(idle), kLobbyNoSuchGame);
  EXPECT_EQ(registry.LeaveGame(idle), kLobbyNoSuchGame);
  EXPECT_EQ(registry.JoinGame(999, idle), kLobbyNoSuchGame);
  // Game id 0 is what a player in no game carries, so it is refused as a missing argument and not
  // looked up like 999.
  EXPECT_EQ(registry.JoinGame(0, idle), kLobbyNoPlayer);
  EXPECT_EQ(registry.JoinGame(1000, nullptr), kLobbyNoPlayer);
  EXPECT_EQ(registry.CreateGame(nullptr, "None", "", 0), kLobbyNoPlayer);
  EXPECT_EQ(registry.LeaveGame(nullptr), kLobbyNoPlayer);
  EXPECT_EQ(registry.CloseGame(nullptr), kLobbyNoPlayer);
  EXPECT_EQ(registry.CheckHost(nullptr), kLobbyNoPlayer);
  EXPECT_FALSE(registry.RemovePlayer(nullptr));

  LobbyGame* game = registry.FindGame(1000);
  // Called on the game itself, the removal tells a game that lacks this player from one that has
  // no players at all.
  EXPECT_EQ(game->RemovePlayer(idle), kLobbyNotInGame);
  LobbyGame empty;
  EXPECT_EQ(empty.RemovePlayer(idle), kLobbyNoPlayers);

  // The mirror's form refuses a game under id 0 or an id in use.
  EXPECT_EQ(registry.CreateGame(idle, "Zero", "", 0, 0), kLobbyNoPlayer);
  EXPECT_EQ(registry.CreateGame(idle, "Again", "", 0, 1000), kLobbyNameExists);
  EXPECT_EQ(idle->gameId, 0u);
  // A free id given by the caller is taken as it stands instead of the next number.
  EXPECT_EQ(registry.CreateGame(idle, "Given", "", 0, 5000), kLobbyDone);
  EXPECT_EQ(idle->gameId, 5000u);
}

TEST_F(LobbyProvider, ALeavingHostGets5AndClosingHisGameFreesItsPlayers) {
  LobbyPlayer* host = Add("Host");
  LobbyPlayer* guest = Add("Guest");
  ASSERT_EQ(registry.CreateGame(host, "Game", "", 0), kLobbyDone);
  ASSERT_EQ(registry.JoinGame(1000, guest), kLobbyDone);
  // The host can't simply leave, since his game would stay behind without him. The refusal changes
  // nothing, and the caller has to close the game instead.
  EXPECT_EQ(registry.LeaveGame(host), kLobbyPlayerHosts);
  EXPECT_EQ(host->gameId, 1000u);
  EXPECT_EQ(registry.FindGame(1000)->players.Size(), 2u);

  // What the serving side does for the leaving host.
  EXPECT_EQ(registry.CloseGame(host), kLobbyDone);
  EXPECT_EQ(host->gameId, 0u);
  // The guest made no call of his own: closing goes through the game's players and resets their
  // gameId, so none of them keeps the id of a game that is gone.
  EXPECT_EQ(guest->gameId, 0u);
  EXPECT_EQ(registry.FindGame(1000), nullptr);
}

TEST_F(LobbyProvider, APlayerWhoLeavesTheLobbyLeavesHisGameFirst) {
  LobbyPlayer* host = Add("Host");
  LobbyPlayer* guest = Add("Guest");
  LobbyPlayer* late = Add("Late");
  ASSERT_EQ(registry.CreateGame(host, "Game", "", 0), kLobbyDone);
  ASSERT_EQ(registry.JoinGame(1000, guest), kLobbyDone);
  ASSERT_EQ(registry.JoinGame(1000, late), kLobbyDone);

  EXPECT_TRUE(registry.RemovePlayer(guest));
  // Looked up by id, as the guest pointer must not be used once the player is removed. Host, Guest
  // and Late are 1000, 1001 and 1002.
  EXPECT_EQ(registry.FindPlayer(1001), nullptr);
  EXPECT_EQ(registry.FindGame(1000)->players.Size(), 2u);
  EXPECT_EQ(registry.FindGame(1000)->players.Find(1001), nullptr);

  // The host's game closes with him.
  EXPECT_TRUE(registry.RemovePlayer(host));
  EXPECT_EQ(registry.FindGame(1000), nullptr);
  // Late stays in the lobby but is free to join or create a game again.
  EXPECT_EQ(late->gameId, 0u);
  EXPECT_EQ(registry.Players().Size(), 1u);

  // A record that was never added to this registry is refused, even though the pointer itself is
  // good.
  LobbyPlayer stranger;
  EXPECT_FALSE(registry.RemovePlayer(&stranger));
}

}  // namespace
