// Every test program of the game's floors runs with the game host connected,
// as the game's start connects it: a lower floor's call up reaches the
// commands as it does in play.
#include <gtest/gtest.h>

#include "commands/commands.h"

namespace {

class ConnectedHost : public ::testing::Environment {
 public:
  void SetUp() override { ConnectGameHost(); }
};

const auto* const kHost = ::testing::AddGlobalTestEnvironment(new ConnectedHost);

}  // namespace
