// The lobby's address: the option wins over the build setting, and only an
// http or https address with a host is taken.
#include "app/shell/lobby_address.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

TEST(LobbyAddress, TheOptionWinsOverTheBuildSetting) {
  EXPECT_EQ(LobbyAddress("http://192.0.2.5:8080"), "http://192.0.2.5:8080");
  EXPECT_EQ(LobbyAddress(""), std::string(BuiltLobbyAddress()));
}

TEST(LobbyAddress, OnlyHttpOrHttpsAddressesWithAHostAreTaken) {
  struct TCase {
    const char* Address;
    bool Taken;
  };
  const TCase cases[] = {
      {"http://lobby.example:8080", true},
      {"https://lobby.example", true},
      {"http://", false},
      {"https://", false},
      {"ftp://lobby.example", false},
      {"lobby.example:8080", false},
      {"", false},
      {"HTTP://lobby.example", false},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(IsLobbyAddress(c.Address), c.Taken) << c.Address;
  }
}

}  // namespace
}  // namespace qx
