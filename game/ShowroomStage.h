#pragma once
// ShowroomStage: cars and figures that stand on a scene's world to be looked at, not driven: the
// garage's and the login's car, the car widget, the preview's lift and race-room seats, the
// podium and the car icons. A shown car is loaded from its data onto a dynamic entity of its own
// with gravity off, so it stays wherever its owner places it; a figure is aligned to a locator of
// the stage and carried by an entity of its own.
//
//     SceneEnv* env = ShowroomStage::CreateWorld(true);   // lit, with shadows
//     ShowroomStage stage(env);
//     ShowroomStage::Failure why;
//     Car* car = stage.PutCar(data.installed, ShowroomLook{false, true, true, true}, &why);
//     if (!car && why == ShowroomStage::kNotLoaded) LogError(...);
//     ...
//     stage.TakeCarOff(car);   // entity removed, car deleted, pointer null
//
// Main thread only.

struct CarDataSet;
class AnimationManager;
class Car;
class SceneEnv;
class Staff;
struct Locator;

// How a shown car looks and sounds.
struct ShowroomLook {
    bool mipmaps = false;      // a full mipmap chain on the car texture (a close, large picture)
    bool shadow = false;       // casts the stage's stencil shadow
    bool hideDriver = false;   // the driver figure stays out of the car
    bool silent = false;       // no engine or ambient sound
};

class ShowroomStage {
public:
    enum Failure { kNone = 0, kNotLoaded, kNoEntity };

    explicit ShowroomStage(SceneEnv* env) : env(env) {}

    // A world of its own for a stage, lit by the showroom's one light from above front right;
    // shadows casts the stage's stencil shadows. Null when no world can be made (no render
    // device); the caller destroys it (SceneEnv::Destroy).
    static SceneEnv* CreateWorld(bool shadows);

    // The car built from data on a new entity; null when it cannot be loaded or the world makes
    // no entity (why says which, the caller words the log line). The owner places it and deletes
    // it through TakeCarOff.
    Car* PutCar(const CarDataSet& data, const ShowroomLook& look, Failure* why = nullptr) const;
    // The same, standing exactly at the origin facing +y: the garage's and the login's car, whose
    // scenes turn the stage around it.
    Car* PutCarAtOrigin(const CarDataSet& data, const ShowroomLook& look, Failure* why = nullptr) const;
    // Takes the car off its entity, removes the entity and deletes the car; null does nothing.
    void TakeCarOff(Car*& car) const;

    // A figure of type ("driver", "raceQueen", "engineer") and id with its motion set, its "root"
    // locator on place, on a new entity; null (logged where the figure lacks its locator) when it
    // cannot stand there. The caller holds the one reference returned.
    Staff* PutFigure(AnimationManager* animations, const char* type, int id, const char* set,
                     const Locator& place) const;
    // Takes the figure off its entity, removes the entity and stops its motion; the caller still
    // holds its reference.
    void TakeFigureOff(Staff& figure) const;

private:
    SceneEnv* env;
};
