/*
 * Turns the contact pairs of a physics step into damage, jolts, sounds, replay flags and sparks.
 * HandleContacts first drops finished knocks, then matches each pair's entities to cars and runs
 * the effects in turn, reporting to the optional events object. The playing list carries over
 * between steps and keeps a pair from sounding twice at once. The flags are indexed like the
 * world's cars and gather until TakeFlags empties them, so RemoveRacer has to follow a car's
 * removal before the next step.
 */
#include "game/RaceContacts.h"

#include "car/Car.h"
#include "car/CarPhysicsParams.h"
#include "car/ClientSimulator.h"
#include "device/Sound.h"
#include "game/RaceWorld.h"
#include "platform/Physics.h"
#include "world/ContactReport.h"

#include <algorithm>
#include <utility>

namespace {

constexpr float kContactGravity = 9.80665f;          // m/s^2
constexpr float kJoltWeightRatio = 1.2f;      // a touch harder than this many times the car's weight jolts
constexpr float kJoltPerImpulse = 0.00001f;   // jolt strength per newton of the touch

}  // namespace

RaceContacts::~RaceContacts()
{
    Clear();
}

void RaceContacts::Clear()
{
    // The list owns its sounds, so each must be destroyed before the entries go.
    for (Knock& knock : playing)
        if (knock.sound)
            Sound::Destroy(knock.sound);
    playing.clear();
    flags.clear();
    knocks = 0;
}

void RaceContacts::PruneContactSounds()
{
    for (auto it = playing.begin(); it != playing.end();) {
        // A knock that never got a sound is dropped here too, so it blocks its pair only until the
        // next HandleContacts call.
        if (!it->sound || !Sound::IsPlaying(it->sound)) {
            if (it->sound)
                Sound::Destroy(it->sound);
            it = playing.erase(it);
        } else {
            ++it;
        }
    }
}

std::uint32_t RaceContacts::TakeFlags(int index)
{
    if (index < 0 || index >= int(flags.size()))
        return 0;
    const std::uint32_t value = flags[std::size_t(index)];
    // Reading clears the value, so each flag reaches one caller once; a second call before new
    // contacts gives 0.
    flags[std::size_t(index)] = 0;
    return value;
}

void RaceContacts::RemoveRacer(int index)
{
    if (index >= 0 && index < int(flags.size()))
        flags.erase(flags.begin() + index);
}

void RaceContacts::HandleContacts(const std::vector<ContactPairInfo>& pairs, const RaceWorld& world, int localSlot,
                          bool observer, RaceModeEvents* events, int viewSlot)
{
    PruneContactSounds();
    const int count = world.GetCarCount();
    // Resizing keeps the flags already gathered and zeroes the new ones. When the count shrinks it
    // cuts from the end, which is why RemoveRacer erases the leaver's own entry first.
    if (int(flags.size()) != count)
        flags.resize(std::size_t(count), 0u);
    for (const ContactPairInfo& contact : pairs) {
        int indexA = -1;
        int indexB = -1;
        // The loop runs to the end because both entities may be cars. Cars without an entity are
        // skipped, so a null entity in the pair matches none of them.
        for (int i = 0; i < count; ++i) {
            const Car* car = world.GetCar(i);
            const Entity* entity = car ? car->GetEntity() : nullptr;
            if (!entity)
                continue;
            if (entity == contact.entityA)
                indexA = i;
            if (entity == contact.entityB)
                indexB = i;
        }
        if (indexA < 0 && indexB < 0)
            continue;   // no car of the race in it
        // The index addresses the world's cars and the flags, while the slot is what localSlot,
        // viewSlot and the events are compared or called with; the two can differ.
        const int slotA = indexA >= 0 ? world.GetSlot(indexA) : -1;
        const int slotB = indexB >= 0 ? world.GetSlot(indexB) : -1;
        const auto massOf = [&world](int index) {
            const Car* car = index >= 0 ? world.GetCar(index) : nullptr;
            // The course, or a car without params, counts as 0, so the sums below hold just the
            // known car masses.
            return car && car->GetParams() ? car->GetParams()->GetMass() : 0.0f;
        };
        const bool local = localSlot >= 0 && (slotA == localSlot || slotB == localSlot);
        // Damage is tried for every pair the local car is in, not just on the first touch; an
        // observer takes none.
        if (local && !observer) {
            Car* mine = world.GetCar(slotA == localSlot ? indexA : indexB);
            ClientSimulator* simulator = mine ? mine->GetSimulator() : nullptr;
            const float lost = simulator ? simulator->ApplyCollisionDamage(contact, massOf(indexA) + massOf(indexB)) : 0.0f;
            if (lost != 0.0f && events)
                events->OnLocalDamage(lost);
        }
        if ((contact.events & kNotifyOnTouch) && viewSlot >= 0 && (slotA == viewSlot || slotB == viewSlot)) {
            const float mass = massOf(slotA == viewSlot ? indexA : indexB);
            // For a 1000 kg car the threshold is 1000 * 9.80665 * 1.2, about 11768 N. A touch of
            // 20000 N passes and jolts with strength 0.2.
            if (contact.normalForce > mass * kContactGravity * kJoltWeightRatio && events)
                events->OnViewedJolt(contact.normalForce * kJoltPerImpulse);
        }
        if (contact.events & kNotifyOnStartTouch) {
            // Ordering the two addresses makes A against B and B against A the same pair in the
            // search below.
            const Entity* a = std::min<const Entity*>(contact.entityA, contact.entityB);
            const Entity* b = std::max<const Entity*>(contact.entityA, contact.entityB);
            const bool sounding = std::any_of(playing.begin(), playing.end(),
                                              [a, b](const Knock& knock) { return knock.a == a && knock.b == b; });
            if (!sounding) {
                const int cars = (indexA >= 0 ? 1 : 0) + (indexB >= 0 ? 1 : 0);
                const ContactSound sound = ClassifyContact(cars, massOf(indexA) + massOf(indexB), contact.normalForce);
                if (indexA >= 0)
                    flags[std::size_t(indexA)] |= sound.flags;
                if (indexB >= 0)
                    flags[std::size_t(indexB)] |= sound.flags;
                if (local && !observer && events)
                    events->OnLocalCollision(sound.kind);
                Sound* played = Sound::CreateFromSpec(sound.sound);
                if (played) {
                    Sound::SetPosition(played, contact.point);
                    Sound::SetVolume(played, sound.volume);
                    Sound::Play(played);
                }
                // The pair is recorded even when no sound could be created, so a second start of
                // the same pair in this step is not counted again.
                playing.push_back(Knock{a, b, played});
                last = sound;
                ++knocks;
            }
            if (events) {
                if (slotA >= 0)
                    events->OnCarContact(slotA, contact.point);
                if (slotB >= 0)
                    events->OnCarContact(slotB, contact.point);
            }
        }
        // Each car shows its sparks where it touches.
        if (indexA >= 0)
            world.GetCar(indexA)->HandleContact(contact);
        // The second test keeps a car from handling the same contact twice when both sides are its
        // own entity.
        if (indexB >= 0 && indexB != indexA)
            world.GetCar(indexB)->HandleContact(contact);
    }
}
