// Bursts of grenades and explosive pellets: area damage, the burst sound,
// smoke and debris; the sparks and ricochet sounds of wall hits.
// The calls the bullet ring makes into this code are declared in bullet_pool.h.
#pragma once
#include <string_view>

#include <glm/vec3.hpp>

#include "shots/bullet_pool.h"

namespace platform {
class Node;
class ParticleManager;
}  // namespace platform

// Sparks and debris fly in a ring of their own, so that they never take over
// a slot that holds a live shot (an unburst grenade among them). They are
// never hit-tested; UpdateBlasts flies them.
extern T_Nucleus_Bullets DebrisPool;

// How one kind of shot bursts.
struct T_Burst_Kind {
  int Kind;
  double SlowSpeed;      // it bursts once its speed is at or below this (or its life is spent)
  double Radius;         // area damage reaches this far
  double Divisor;        // a bot at distance d loses (Radius - d) / Divisor x Damage
  double SmokeFrom;      // the blast clock value from which its smoke shows
  float SmokeScale;      // effect scale of the smoke source
};
// The row for a shot kind, or null for kinds that never burst.
const T_Burst_Kind* BurstKind(int kind);

constexpr double BURST_SECONDS = 1.0;          // length of a burst's smoke and debris
constexpr double HERO_BLAST_SHARE = 1.0 / 3.0;  // the hero's share, as for a direct hit

// Health a bot loses to a burst of this kind and damage at this distance.
double BlastDamage(const T_Burst_Kind& kind, double damage, double distance);
// Three draws of (Random(10) - Random(10)) / 10, for X, Y and Z in turn:
// the scatter of debris and sparks.
glm::vec3 RandomScatter();

void UpdateBlasts(T_Nucleus_Bullets& pool, platform::Node* debrisParent, platform::ParticleManager* smoke,
                  platform::ParticleManager* debris, float dt);
