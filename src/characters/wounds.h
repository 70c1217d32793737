// What shots do to the characters. The shots themselves know only scene
// objects; these calls give their hits and bursts to the bots and the hero.
#pragma once
#include <span>
#include <string_view>

#include <glm/vec3.hpp>

#include "base/level_rays.h"
#include "shots/blasts.h"
#include "shots/bullet_pool.h"

struct T_Game_World;
struct T_Player_smd_Proxy;

// Direct hits on one bot.
void HitBot(T_Nucleus_Bullets& pool, T_Player_smd_Proxy& bot, double frameTime,
            std::span<const T_Level_Mesh> level = {});

// Deals a burst's area damage around a point to every bot in range, dead or
// alive, and to the hero unless the burst is his own (owner: the shot's);
// the hero dies at health 0. A wall between the burst and a body shields it.
void DealBlastDamage(T_Game_World& world, const T_Burst_Kind& kind, double damage, const glm::vec3& at,
                     std::string_view owner);
