#pragma once
// RaceContacts: the physics contacts of a race step as the race hears and records them. A new
// contact of a car with the course or with another car plays its knock (by the impulse against
// the cars' weight: PitService's ClassifyContact) once per pair of entities while that knock
// lasts, marks the cars' event flags for the replay, tells the owner when the local car was in
// it (the server hears of collisions), and shows each car's sparks.
//
//   RaceContacts contacts;
//   after each physics step: contacts.HandleContacts(env->GetContactPairs(), world, localSlot, observer, events);
//   recording a car: record.flags |= contacts.TakeFlags(index);
//
// Main thread only.

#include "core/Vector.h"
#include "game/PitService.h"

#include <cstdint>
#include <vector>

class Entity;
class RaceWorld;
class Sound;
struct ContactPairInfo;

// What the race's modes tell their owner: the session hears of collisions and used parts.
class RaceModeEvents {
public:
    virtual ~RaceModeEvents() = default;
    // A part of the local player's was used up in the race (the booster's first burn: type 36).
    virtual void OnPartUsed(int /*partType*/, int /*partId*/) {}
    // The local car hit the course (kind 0) or another car (kind 1).
    virtual void OnLocalCollision(int /*kind*/) {}
    // The local car lost durability (percent points) to a contact: the repair the player will pay.
    virtual void OnLocalDamage(float /*lost*/) {}
    // A hard touch of the viewed car: the wheel's jolt (the impulse scaled to the device's range).
    virtual void OnViewedJolt(float /*strength*/) {}
    // A car's contact after it (slot, world point): the jump contest's check.
    virtual void OnCarContact(int /*slot*/, const Vector3& /*at*/) {}
};

class RaceContacts {
public:
    RaceContacts() = default;
    ~RaceContacts();
    RaceContacts(const RaceContacts&) = delete;
    RaceContacts& operator=(const RaceContacts&) = delete;

    // Stops and forgets every knock and flag (a new race).
    void Clear();
    // One step's contact pairs. Pairs without a car of the race are skipped. The local car takes
    // its collision damage here; the viewed car's hard touches jolt the wheel.
    void HandleContacts(const std::vector<ContactPairInfo>& pairs, const RaceWorld& world, int localSlot, bool observer,
                RaceModeEvents* events, int viewSlot = -1);
    // The event flags racer index collected since the last call, then cleared.
    std::uint32_t TakeFlags(int index);
    // A racer left: the flags of those after it move down.
    void RemoveRacer(int index);
    // Knocks still playing (or waiting for their pair to end).
    int GetPlayingCount() const { return int(playing.size()); }
    // The last knock started: its sound key and volume (for tests and the debug list).
    const ContactSound& GetLastSound() const { return last; }
    int GetKnockCount() const { return knocks; }

private:
    struct Knock {
        const Entity* a;   // the pair, lower address first
        const Entity* b;
        Sound* sound;      // may be null without an audio device
    };
    // Removes the knocks whose sound has ended.
    void PruneContactSounds();

    std::vector<Knock> playing;
    std::vector<std::uint32_t> flags;
    ContactSound last;
    int knocks = 0;
};
