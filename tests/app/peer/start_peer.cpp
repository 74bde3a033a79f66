// The client machine of the two-machine start test: the whole program in a data folder of
// its own joins the host on 127.0.0.1:PORT through the client set-up screen, asks for the
// first country nobody holds, and when its start dialog shows writes "dialog" to OUT; it confirms the
// dialog once the file GO exists, and writes "counting" when its clock starts ("early"
// first if the clock counted before its own confirmation).
//
//   start_peer PORT OUT GO
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "frontend/screens/client_setup.h"
#include "frontend/setup/country_choice.h"
#include "net/session/network.h"
#include "net/session/session.h"
#include "tests/app/program_run.h"
#include "world/session/game_session.h"

namespace {

// Another player of the table holds the country.
bool Held(int country) {
  for (int i = 0; i < g_Session->PlayerCount() && i < CSession::kMaxPlayers; ++i)
    if (i != g_Session->OwnIndex() && g_Session->players[static_cast<std::size_t>(i)].country == country) return true;
  return false;
}

int Run(int port, const std::string& out, const std::string& go) {
  std::ofstream report(out);
  auto say = [&](const char* line) { report << line << "\n" << std::flush; };
  app_test::ProgramRun run;
  if (!run.Start("Child")) return 3;
  const int code = [&] {
    if (!g_Network->InitConnection(CSession::kKindTcpIp, CSession::kModeInitialise,
                                   ("127.0.0.1:" + std::to_string(port)).c_str()))
      return 4;
    if (!run.RunUntil(
            [] {
              g_Network->SetSessionCount(0);
              g_Network->EnumSessions();
              return g_Network->GetSessionCount() > 0;
            },
            30))
      return 5;
    if (g_Network->JoinSession("Child", 0) != 0) return 6;
    g_FrontEnd->ShowScreen(5);
    // The set-up: the first free shield whenever the player has none.
    const bool inGame = run.RunUntil(
        [&] {
          auto* screen = dynamic_cast<CClientSetupScreen*>(app_test::ProgramRun::Screen());
          const SessionPlayer* own = g_Session->OwnPlayer();
          if (screen != nullptr && screen->Choice() != nullptr && own != nullptr && own->country == -1 &&
              screen->Choice()->SelectedIndex() == -1) {
            CCountryChoice& choice = *screen->Choice();
            for (int i = 0; i < choice.ShieldCount(); ++i) {
              if (choice.Shield(i)->IsDisabled() || Held(choice.Shield(i)->CountryId())) continue;
              run.ClickButton(*choice.Shield(i));
              break;
            }
          }
          return app_test::ProgramRun::StartDialog() != nullptr;
        },
        90);
    if (!inGame) return 7;
    say("dialog");
    bool early = false;
    const bool told = run.RunUntil(
        [&] {
          early = early || app_test::ProgramRun::ClockCounts();
          return std::filesystem::exists(go);
        },
        60);
    if (early) say("early");
    if (!told) return 8;
    run.ConfirmStartDialog();
    if (!run.RunUntil([] { return app_test::ProgramRun::ClockCounts(); }, 30)) return 9;
    say("counting");
    // What is still to go out reaches the host.
    for (int i = 0; i < 50; ++i) run.Pass();
    return 0;
  }();
  run.Finish();
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: start_peer PORT OUT GO\n");
    return 2;
  }
  return Run(std::atoi(argv[1]), argv[2], argv[3]);
}
