// A bot: its body, models and state.
#pragma once
#include <string>

#include "shell/timers.h"

namespace platform {
class DummyCube;
class ActorProxy;
class Node;
}  // namespace platform

struct T_Player_smd_Proxy {
  std::string Name;
  float Health = 0;
  platform::DummyCube* Body = nullptr;
  platform::ActorProxy* Model = nullptr;
  platform::ActorProxy* FarModel = nullptr;
  platform::Node* WeaponModel = nullptr;
  T_Period_Timer DetailTimer;
};
