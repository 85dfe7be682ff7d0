#include "game/session/SessionListeners.h"

namespace {

// The listener's side of domain Listener, or fallback when it has none.
template <class Listener>
Listener* DomainOf(SessionListener* listener, Listener* fallback)
{
    auto* domain = dynamic_cast<Listener*>(listener);
    return domain ? domain : fallback;
}

}  // namespace

SessionListeners::SessionListeners()
{
    Resolve();
}

void SessionListeners::SetNullScene(SessionListener* scene)
{
    if (listener == nullScene)
        listener = scene;
    nullScene = scene;
    Resolve();
}

void SessionListeners::SetListener(SessionListener* scene)
{
    listener = scene ? scene : nullScene;
    Resolve();
}

void SessionListeners::RemoveListener(SessionListener* scene)
{
    if (!scene)
        return;
    if (listener == scene)
        listener = nullScene;
    if (nullScene == scene) {
        // The null scene itself goes away: nobody is left to hear what nobody else hears.
        if (listener == nullScene)
            listener = nullptr;
        nullScene = nullptr;
    }
    Resolve();
}

void SessionListeners::Resolve()
{
    connection = DomainOf(listener, &noConnection);
    garage = DomainOf(listener, &noGarage);
    room = DomainOf(listener, &noRoom);
    race = DomainOf(listener, &noRace);
    community = DomainOf(listener, &noCommunity);
    progress = DomainOf(listener, &noProgress);
}
