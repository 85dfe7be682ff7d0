#pragma once
// SessionListeners: the game session's one listening scene and its fan-out to the domains that
// scene listens to.
//
// A scene is a SessionListener and implements the domain interfaces it cares about (connection,
// player and garage, lobby and room, race, chat and community, progress); the session tells each
// domain's events to that interface, and to an empty one of its own when the scene does not
// implement it. The domains are found once, when a listener is set, so an event costs one
// virtual call:
//
//     class GarageScene : public ClientScene, public GarageListener {
//         void OnRecv1062(std::uint8_t result, ...) override { ... }   // a car was bought
//     };
//     listeners.SetListener(&garageScene);
//     listeners.Garage().OnRecv1062(...);     // reaches the garage scene
//     listeners.Race().OnEndRace();           // reaches nobody
//
// One listener holds the role at a time. When it gives the role back, the null scene (the
// application's scene of last resort) listens again; before the application hands one over,
// and after it went away, nobody does (every domain's events reach the empty interfaces).
// Main thread only.

#include "game/session/CommunityListener.h"
#include "game/session/ConnectionListener.h"
#include "game/session/GarageListener.h"
#include "game/session/ProgressListener.h"
#include "game/session/RaceListener.h"
#include "game/session/RoomListener.h"

// What the session holds of a scene; the domain interfaces are found from it.
class SessionListener {
public:
    virtual ~SessionListener() = default;
};

class SessionListeners {
public:
    SessionListeners();
    SessionListeners(const SessionListeners&) = delete;
    SessionListeners& operator=(const SessionListeners&) = delete;

    // The listener when no other listens (not owned); null: nobody.
    void SetNullScene(SessionListener* scene);
    SessionListener* GetNullScene() const { return nullScene; }
    // scene listens from now on; null hands the role to the null scene.
    void SetListener(SessionListener* scene);
    // The null scene listens again when scene held the role; when scene is the null scene
    // itself, nobody is left for it. Otherwise nothing changes.
    void RemoveListener(SessionListener* scene);
    // The listening scene; null when nobody listens.
    SessionListener* GetListener() const { return listener; }

    // Each domain of the listener, or the empty interface when it does not listen to that one.
    ConnectionListener& Connection() const { return *connection; }
    GarageListener& Garage() const { return *garage; }
    RoomListener& Room() const { return *room; }
    RaceListener& Race() const { return *race; }
    CommunityListener& Community() const { return *community; }
    ProgressListener& Progress() const { return *progress; }

private:
    void Resolve();

    SessionListener* nullScene = nullptr;   // not owned
    SessionListener* listener = nullptr;    // not owned

    // The domains of listener, each pointing at the matching empty interface below when the
    // listener lacks it.
    ConnectionListener* connection;
    GarageListener* garage;
    RoomListener* room;
    RaceListener* race;
    CommunityListener* community;
    ProgressListener* progress;

    ConnectionListener noConnection;
    GarageListener noGarage;
    RoomListener noRoom;
    RaceListener noRace;
    CommunityListener noCommunity;
    ProgressListener noProgress;
};
