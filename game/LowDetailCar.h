#pragma once
// LowDetailCars: cheap stand-ins for the cars' pictures where a car only shows small (the room
// mirror below its highest detail level). A car's picture costs a draw for every wheel nut, lamp,
// badge and body part; its stand-in draws the same meshes merged into one mesh per look (the
// material, the drawable's own textures and its fog): the body, its parts and the four wheels as
// they stand on it, a handful of draws in all.
//
// What changes while the car races stays the car's own: the stand-in draws with the car's own
// materials (its paint, as the car has it at any time), shows the car's lit lamps, glowing brake
// discs and particles as the very nodes the car shows, and its owner gives it the car root's
// transform every frame. The merged meshes are made once per model: a later car whose meshes,
// their places and their looks match an earlier car's shares that car's meshes.
//
// A stand-in holds two pictures: the near one of the meshes as they are modelled, and the far one
// of the same meshes welded on a grid of kFarCell (about two triangles per cell of the car's
// surface), for where a cell shows no wider than a pixel or two. A look that welds down to fewer
// than kFarMinTriangles triangles (the brake callipers, the wheel hubs, the lamps' lenses: a few
// cells of surface over the whole car, a pixel or two each where the far picture shows) is left
// out of the far picture: a draw costs far more than those pixels.
//
//     LowDetailCars cars;
//     RefPtr<LowDetailCar> standIn = RefPtr<LowDetailCar>::Adopt(cars.Make(*car->GetRootNode()));
//     ... each frame: standIn->SetLocalTransform(car->GetRootNode()->GetLocalTransform());
//                     standIn->ShowFar(distance > farDistance);
//
// What the stand-in holds still, as it stood when made: the wheels' spin, steering and suspension
// travel, the suspension arms and the pop-up lamps' housings. Main thread only, with the GL
// context current (the merged meshes make their buffers).

#include "core/RefPtr.h"
#include "render/Node.h"

#include <memory>
#include <vector>

class LowDetailCar : public Node {
public:
    static constexpr float kFarCell = 0.2f;   // m: the far picture's welding grid
    static constexpr int kFarMinTriangles = 16;   // a look with fewer is not in the far picture

    LowDetailCar();
    ~LowDetailCar() override;

    // The far picture in place of the near one, or back.
    void ShowFar(bool far);
    bool IsShowingFar() const { return pictures[1]->IsVisible(); }
    Node* GetPicture(bool far) const { return pictures[far ? 1 : 0].Get(); }

private:
    RefPtr<Node> pictures[2];   // near, far: the stand-in's first two children
};

class LowDetailCars {
public:
    LowDetailCars();
    ~LowDetailCars();
    LowDetailCars(const LowDetailCars&) = delete;
    LowDetailCars& operator=(const LowDetailCars&) = delete;

    // A stand-in for the car whose picture hangs under root (one reference for the caller).
    LowDetailCar* Make(Node& root);
    // How many sets of merged meshes were made (the cars of one model share one).
    int GetModelCount() const { return static_cast<int>(models.size()); }

private:
    struct Model;
    std::vector<std::unique_ptr<Model>> models;
};
